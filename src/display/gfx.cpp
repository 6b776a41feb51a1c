/*
 * Shows one picture file from start to end: kind_of picks the size and the messages, load_gfx
 * reads the file into a temporary block, and draw_picture gets a view of it. fatal_error does not
 * return, so each step can rely on the one before, and whatever is held must be released ahead of
 * that call.
 */
#include "display/gfx.h"

#include "display/fatal.h"
#include "display/picture.h"
#include "platform/platform.h"

namespace {

// The size of each kind of file, as items of item bytes, and its messages.
struct GfxKind {
  // The read is checked in items, not bytes, so both numbers must suit the file's kind.
  size_t item, items;
  const char* no_memory;
  const char* no_file;
  const char* short_file;
};

constexpr GfxKind TITLE{format::TITLE_GFX_ITEM, format::TITLE_GFX_ITEMS,
                        "Error allocating memory for intro screen...Exiting\n",
                        "Error opening intro file...Exiting\n", "Error reading intro file...Exiting\n"};
constexpr GfxKind FINAL{
    format::TITLE_GFX_ITEM, format::TITLE_GFX_ITEMS, "Error allocating memory for final screen...Exiting\n",
    "Error opening final screen file...Exiting\n", "Error reading intro file...Exiting\n"};
constexpr GfxKind END_MESSAGE{
    1, format::ENDMSG_GFX_BYTES, "Error allocating memory for intro screen...Exiting\n",
    "Error opening end message file...Exiting\n", "Error reading end message file...Exiting\n"};

const GfxKind& kind_of(format::GameFile file) {
  if (file == format::GF_TITLE) return TITLE;
  if (file == format::GF_FINAL) return FINAL;
  // Every other file number ends up here, so load_gfx must be called for picture files only.
  return END_MESSAGE;
}

}  // namespace

void load_gfx(format::GameFile file) {
  const GfxKind& kind = kind_of(file);
  const size_t bytes = kind.item * kind.items;
  auto* picture = static_cast<uint8_t*>(mem_alloc(bytes));
  if (!picture) fatal_error(kind.no_memory);
  PlatformFile* f = file_open(format::GAME_FILE_NAMES[file]);
  if (!f) {
    mem_free(picture);
    fatal_error(kind.no_file);
  }
  const size_t items = file_read(picture, kind.item, kind.items, f);
  // Closed before the count is tested, so the short-file exit leaves no file open.
  file_close(f);
  if (items < kind.items) {
    mem_free(picture);
    fatal_error(kind.short_file);
  }
  // The view spans exactly the block, which must live until drawing is done.
  draw_picture(format::ByteView{picture, bytes});
  mem_free(picture);
}
