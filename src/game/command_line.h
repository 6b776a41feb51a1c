// The one-row command editor and its history of 20 lines, which are
// session.command_line (base/state.h).
#pragma once

#include <cstdint>

#include "base/state.h"
#include "language/language.h"

inline char* current_line() { return session.command_line.history[session.command_line.current_slot]; }

// Prints line from the left edge of the text cursor's row, then blanks
// spaces (none when blanks <= 0).
void redraw_command_line(const char* line, int16_t blanks);
// What the game loop redraws with after each key: the leftovers up to
// high_water, but never past the end of the row.
int16_t redraw_blanks();

void start_game_command_line();  // the start of each game
void type_char(char c);
void edit_backspace();
void edit_delete();
void toggle_insert();
void cursor_home();
void cursor_end();
void cursor_left();
void cursor_right();
void history_up();
void history_down();
CommandEnd finish_line();  // Enter: what the line came to
