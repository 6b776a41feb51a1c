// The one-row command editor and its history of 20 lines.
#pragma once

#include <cstdint>

constexpr int HISTORY_SLOTS = 20;
constexpr int SLOT_BYTES = 60;
// The row holds 40 letters; a line typed in overwrite mode may reach 39, one
// typed in insert mode 38, and the parser's trailing space makes a stored
// line at most 40.
constexpr int16_t ROW_COLUMNS = 40;
constexpr int16_t LAST_TYPING_COLUMN = 38;
constexpr int16_t INSERT_LINE_LIMIT = 38;

struct CommandLine {
  char history[HISTORY_SLOTS][SLOT_BYTES];
  int16_t current_slot;
  int16_t cursor_column;
  int16_t line_length;
  int16_t high_water;
  int16_t recall_slot;  // -1: not browsing
  bool history_wrapped;
  bool insert_mode;  // starts false: typing overwrites
};

extern CommandLine command_line;  // lives for the whole process

inline char* current_line() { return command_line.history[command_line.current_slot]; }

// Prints line from the left edge of the text cursor's row, then blanks
// spaces (none when blanks <= 0).
void redraw_command_line(const char* line, int16_t blanks);
// What the game loop redraws with after each key: the leftovers up to
// high_water, but never past the end of the row.
int16_t redraw_blanks();

void reset_command_line();       // the state of process start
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
int16_t finish_line();  // Enter: the dispatcher's result
