// GAME.TXT in memory: the parsed record and its rows in one block, read
// once for each game.
#include <cstdio>

#include "database/database.h"

namespace {

// The engine stops at the first rule a file breaks.
bool keep_first(void* context, unsigned line, const char* message) {
  TextsError& error = *static_cast<TextsError*>(context);
  error.line = line;
  std::snprintf(error.message, sizeof error.message, "%s", message);
  return false;
}

}  // namespace

TextsLoad load_game_texts(TextsError& error) {
  mem_free(database.texts);
  database.texts = nullptr;
  const char* refused = nullptr;
  PlatformFile* file = file_open(format::TEXT_FILE_NAME, &refused);
  if (!file && refused) {
    error.line = 0;
    std::snprintf(error.message, sizeof error.message, "%s", refused);
    return TextsLoad::REFUSED;
  }
  if (!file) return TextsLoad::OK;
  // One byte more than a file may hold tells a file that is too large.
  const size_t limit = format::MAX_TEXT_FILE_BYTES + 1;
  uint8_t* raw = static_cast<uint8_t*>(mem_alloc(limit));
  if (!raw) {
    file_close(file);
    return TextsLoad::NO_MEMORY;
  }
  const size_t size = file_read(raw, 1, limit, file);
  file_close(file);
  const size_t arena = format::text_arena_bytes(size);
  auto* texts = static_cast<format::GameTexts*>(mem_alloc(sizeof(format::GameTexts) + arena));
  if (!texts) {
    mem_free(raw);
    return TextsLoad::NO_MEMORY;
  }
  char* rows = reinterpret_cast<char*>(texts + 1);
  const bool ok = format::read_game_texts(format::ByteView{raw, size}, database.game_header.SCR_NO, *texts,
                                          rows, arena, keep_first, &error);
  mem_free(raw);
  if (!ok) {
    mem_free(texts);
    return TextsLoad::BROKEN;
  }
  database.texts = texts;
  return TextsLoad::OK;
}
