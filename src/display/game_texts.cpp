/*
 * Finds the game's own texts in database.texts and turns them into strings or printed rows. The
 * lookups test for a missing database, and a null from them tells the caller to use the engine's
 * words. The row helpers below make no such test, so they may only be given rows that a lookup
 * returned.
 */
#include "display/game_texts.h"

#include <cstdio>
#include <cstring>

#include "base/random.h"
#include "display/text.h"

const format::Rows* own_text(format::SingleText kind) {
  if (!database.texts || database.texts->text[kind].count == 0) return nullptr;
  return &database.texts->text[kind];
}

const format::Rows* own_reply(format::ReplyGroup kind) {
  if (!database.texts || database.texts->replies[kind] == 0) return nullptr;
  // The count was tested above, so the modulo never divides by zero.
  return &database.texts->reply[kind][random_word() % database.texts->replies[kind]];
}

const format::Rows* own_screen_text(int16_t screen) {
  // No screen is numbered below 0.
  if (!database.texts || screen < 0) return nullptr;
  return format::screen_text(*database.texts, uint16_t(screen));
}

const format::Rows* own_end_text(format::GameFile picture) {
  // A picture below GF_END1 wraps round to a huge unsigned value, so the one upper bound below
  // rejects both sides.
  const unsigned at = unsigned(picture) - format::GF_END1;
  if (!database.texts || at >= format::END_MESSAGE_PICTURES || database.texts->end_text[at].count == 0)
    return nullptr;
  return &database.texts->end_text[at];
}

void screen_name(int16_t screen, char* out, size_t size) {
  if (size == 0) return;
  const format::Rows* entry = own_screen_text(screen);
  const char* text = entry && entry->count > 0 ? own_row(*entry, 0) : "";
  size_t end = 0;
  // Plain letters only: a save keeps the name, and the lists print it.
  auto in_name = [](char c) { return c >= ' ' && c <= '~' && std::strchr(".,;:!?", c) == nullptr; };
  while (in_name(text[end])) ++end;
  // With size 8, "Dark cave entrance" starts at end 7, inside "cave", and steps back to the space
  // at 4, giving "Dark". A first word that does not fit goes back to 0 and gets the numbered name.
  if (end >= size) {
    // Cut at the last whole word that fits.
    end = size - 1;
    while (end > 0 && text[end] != ' ') --end;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  if (end == 0) {
    std::snprintf(out, size, "screen %d", int(screen));
    return;
  }
  std::memcpy(out, text, end);
  out[end] = 0;
}

const char* own_row(const format::Rows& rows, unsigned i) {
  return format::text_row(*database.texts, rows, i);
}

int own_rows(const format::Rows& rows, const char** out, int max) {
  int n = 0;
  for (; n < max && n < rows.count; ++n) out[n] = own_row(rows, unsigned(n));
  return n;
}

void print_own_rows(const format::Rows& rows, const char* line) {
  size_t line_length = std::strlen(line);
  if (line_length > 0 && line[line_length - 1] == ' ') --line_length;
  for (unsigned i = 0; i < rows.count; ++i) {
    // Each row goes out in one piece, the typed line put in its place.
    char text[256];
    // Letters stop at 253, which leaves exactly the three bytes for the line feed, the carriage
    // return and the closing 0.
    size_t n = 0;
    for (const char* c = own_row(rows, i); *c != 0; ++c) {
      if (*c != format::LINE_MARK) {
        if (n < sizeof text - 3) text[n++] = *c;
        continue;
      }
      for (size_t k = 0; k < line_length && n < sizeof text - 3; ++k) text[n++] = line[k];
    }
    text[n++] = '\n';
    text[n++] = '\r';
    text[n] = 0;
    print_text(text);
  }
}
