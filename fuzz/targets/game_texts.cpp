// GAME.TXT's reader on the fuzzer's bytes (the first byte gives the number
// of screens, the rest is the file). A file it takes must hold only what
// the engine can show, and read the same again once the kit has written it
// out in its own order.
#include "format/game_texts.h"

#include <cstring>

#include "texts.h"

namespace {

void require(bool ok) {
  if (!ok) __builtin_trap();
}

// Every row inside the arena, closed, and within its place's limits.
void check_rows(const format::GameTexts& t, const format::Rows& rows, format::TextFit fit, size_t arena) {
  require(rows.count <= fit.rows);
  for (unsigned i = 0; i < rows.count; ++i) {
    const char* row = format::text_row(t, rows, i);
    require(row >= t.arena && size_t(row - t.arena) < arena);
    const char* end = static_cast<const char*>(std::memchr(row, 0, arena - size_t(row - t.arena)));
    require(end != nullptr);
    unsigned letters = 0;
    for (const char* c = row; c < end; ++c) letters += *c != format::LINE_MARK;
    require(letters <= fit.columns);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint16_t screens = uint16_t(1 + data[0] % 16);
  const kit::Bytes file(data + 1, data + size);
  static format::GameTexts texts;
  std::vector<char> arena(format::text_arena_bytes(file.size()));
  if (!format::read_game_texts(format::ByteView{file.data(), file.size()}, screens, texts, arena.data(),
                               arena.size(), nullptr, nullptr))
    return 0;
  for (unsigned k = 0; k < format::TEXT_KINDS; ++k)
    check_rows(texts, texts.text[k], format::TEXT_FITS[k], arena.size());
  for (unsigned k = 0; k < format::REPLY_KINDS; ++k)
    for (unsigned i = 0; i < texts.replies[k]; ++i)
      check_rows(texts, texts.reply[k][i], format::WINDOW_TEXT_FIT, arena.size());
  for (unsigned i = 0; i < texts.screen_texts; ++i) {
    require(texts.screen_text[i].screen < screens);
    check_rows(texts, texts.screen_text[i].rows, format::WINDOW_TEXT_FIT, arena.size());
  }

  kit::Diagnostics diags;
  kit::Texts read, again;
  require(kit::read_texts(file, screens, format::TEXT_FILE_NAME, diags, read));
  const std::string written = kit::texts_file(read);
  require(kit::read_texts(kit::Bytes(written.begin(), written.end()), screens, format::TEXT_FILE_NAME, diags,
                          again));
  require(kit::texts_file(again) == written);
  return 0;
}
