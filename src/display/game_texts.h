// The game's own words (database.texts, from GAME.TXT) for the places that
// print a text: each asks here first and prints the engine's own text when
// the game sets none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/state.h"
#include "format/game_texts.h"

// Null when the game leaves the text to the engine.
const format::Rows* own_text(format::SingleText kind);
// One entry of the group, picked by random_word as the engine picks one of
// its own; null when the game has none, and then no random word is drawn.
const format::Rows* own_reply(format::ReplyGroup kind);
// What is printed on arriving at the screen; null for none.
const format::Rows* own_screen_text(int16_t screen);
// The words of the end picture picture (format::GF_END1 ..); null for none.
const format::Rows* own_end_text(format::GameFile picture);

// The screen's name for the player: the first words of its entry text, up
// to the first mark of . , ; : ! ?, the row's end or a letter outside ' '
// to '~', and never more than size - 1 letters (cut at a word), else
// "screen N".
constexpr size_t SCREEN_NAME_BYTES = 32;
void screen_name(int16_t screen, char* out, size_t size);

// Row i (from 0) of rows.
const char* own_row(const format::Rows& rows, unsigned i);
// The rows as pointers, for the boxes that print a list of rows; at most
// max of them. Returns how many.
int own_rows(const format::Rows& rows, const char** out, int max);

// Prints the rows at the text cursor, each followed by a line break. A row
// that quotes the typed line shows line there without its trailing space.
void print_own_rows(const format::Rows& rows, const char* line = "");
