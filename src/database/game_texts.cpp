// GAME.TXT in memory: the parsed record and its rows in one block, read
// once for each game.
#include <cstdio>

#include "database/database.h"

namespace {

// The engine stops at the first rule a file breaks.
bool keep_first(void* context, unsigned line, const char* message) {
  // The context is the TextsError that load_game_texts hands to the reader beside this callback.
  TextsError& error = *static_cast<TextsError*>(context);
  error.line = line;
  std::snprintf(error.message, sizeof error.message, "%s", message);
  return false;
}

}  // namespace

TextsLoad load_game_texts(TextsError& error) {
  // Clearing the pointer along with the block means that every early return below leaves no texts,
  // not a pointer to freed memory.
  mem_free(database.texts);
  database.texts = nullptr;
  uint8_t* raw = nullptr;
  size_t size = 0;
  const char* refused = nullptr;
  switch (read_optional_file(format::TEXT_FILE_NAME, format::MAX_TEXT_FILE_BYTES, raw, size, refused)) {
    case OptionalFile::ABSENT:
      return TextsLoad::OK;
    case OptionalFile::REFUSED:
      error.line = 0;
      std::snprintf(error.message, sizeof error.message, "%s", refused);
      return TextsLoad::REFUSED;
    // Running out of memory, here or below, leaves error unwritten, so its message means nothing
    // then.
    case OptionalFile::NO_MEMORY:
      return TextsLoad::NO_MEMORY;
    case OptionalFile::READ:
      break;
  }
  const size_t arena = format::text_arena_bytes(size);
  auto* texts = static_cast<format::GameTexts*>(mem_alloc(sizeof(format::GameTexts) + arena));
  if (!texts) {
    mem_free(raw);
    return TextsLoad::NO_MEMORY;
  }
  // The rows start right behind the record, so one mem_free of texts releases both.
  char* rows = reinterpret_cast<char*>(texts + 1);
  const bool ok = format::read_game_texts(format::ByteView{raw, size}, database.game_header.SCR_NO, *texts,
                                          rows, arena, keep_first, &error);
  // The file's bytes go whether or not parsing succeeded; nothing kept in texts may point into
  // them.
  mem_free(raw);
  if (!ok) {
    mem_free(texts);
    return TextsLoad::BROKEN;
  }
  database.texts = texts;
  return TextsLoad::OK;
}
