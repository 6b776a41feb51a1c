/*
 * Reads whole picture files into temporary blocks. Both public functions go through kind_of and
 * read_gfx, so a check reads the same number of bytes as the later showing. They differ in what
 * follows: load_gfx draws or ends the process, while check_gfx_files frees each block and reports
 * the first failure in a Fault.
 */
#include "display/gfx.h"

#include "display/fatal.h"
#include "display/picture.h"
#include "platform/platform.h"

namespace {

// The size of each kind of file, as items of item bytes, and its messages.
struct GfxKind {
  // The block is item * items bytes, but the result of file_read is compared with items alone.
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

// Everything but the title and the final screen counts as an end message, so a GameFile that is no
// picture would be read with the wrong size.
const GfxKind& kind_of(format::GameFile file) {
  if (file == format::GF_TITLE) return TITLE;
  if (file == format::GF_FINAL) return FINAL;
  return END_MESSAGE;
}

enum class GfxRead { OK, NO_MEMORY, NO_FILE, SHORT };

// On OK the picture is the caller's to free; on any other result there is none.
GfxRead read_gfx(const GfxKind& kind, format::GameFile file, uint8_t*& picture) {
  // Memory is taken before the file is opened, so when both would fail the result is NO_MEMORY.
  picture = static_cast<uint8_t*>(mem_alloc(kind.item * kind.items));
  if (!picture) return GfxRead::NO_MEMORY;
  GfxRead result = GfxRead::OK;
  PlatformFile* f = file_open(format::GAME_FILE_NAMES[file]);
  if (!f) {
    result = GfxRead::NO_FILE;
  } else {
    // Only a short count fails; a file longer than its kind is accepted and the rest of it is not
    // read.
    if (file_read(picture, kind.item, kind.items, f) < kind.items) result = GfxRead::SHORT;
    file_close(f);
  }
  // Failure must leave null and not a freed address, because check_gfx_files hands the pointer to
  // mem_free whatever the result.
  if (result != GfxRead::OK) {
    mem_free(picture);
    picture = nullptr;
  }
  return result;
}

}  // namespace

void load_gfx(format::GameFile file) {
  const GfxKind& kind = kind_of(file);
  uint8_t* picture = nullptr;
  switch (read_gfx(kind, file, picture)) {
    case GfxRead::OK:
      break;
    case GfxRead::NO_MEMORY:
      // fatal_error does not return, so no case runs into the next and the drawing below has a
      // full picture.
      fatal_error(kind.no_memory);
    case GfxRead::NO_FILE:
      fatal_error(kind.no_file);
    case GfxRead::SHORT:
      fatal_error(kind.short_file);
  }
  draw_picture(format::ByteView{picture, kind.item * kind.items});
  mem_free(picture);
}

bool check_gfx_files(Fault& fault) {
  // Nothing is skipped between GF_TITLE and the end of the enum, so a file that is not a picture
  // must be numbered before GF_TITLE.
  for (unsigned i = format::GF_TITLE; i < format::GAME_FILE_COUNT; ++i) {
    const auto file = format::GameFile(i);
    const GfxKind& kind = kind_of(file);
    uint8_t* picture = nullptr;
    const GfxRead r = read_gfx(kind, file, picture);
    // Freed before the result is looked at, so that the early returns leak nothing.
    mem_free(picture);
    const char* name = format::GAME_FILE_NAMES[file];
    if (r == GfxRead::NO_MEMORY) return fail_with(fault, "%s: no memory to read it\n", name);
    if (r == GfxRead::NO_FILE) return fail_with(fault, "%s: cannot be opened\n", name);
    if (r == GfxRead::SHORT)
      return fail_with(fault, "%s: holds fewer than the %lu bytes read\n", name,
                       static_cast<unsigned long>(kind.item * kind.items));
  }
  return true;
}
