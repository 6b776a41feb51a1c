// The one-row command editor and its history of 20 lines.
#pragma once

#include <cstdint>

constexpr int HISTORY_SLOTS = 20;
constexpr int SLOT_BYTES = 60;

struct CommandLine {
  char history[HISTORY_SLOTS][SLOT_BYTES];
  int16_t current_slot;
  int16_t cursor_column;
  int16_t line_length;
  int16_t high_water;
  int16_t recall_slot;
  bool history_wrapped;
  bool insert_mode;
};

extern CommandLine command_line;  // lives for the whole process

void insert_char_at(char* position, char c);
void delete_char_at(char* position);
void redraw_command_line(const char* line, int16_t blanks);

void reset_command_line();       // process start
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
