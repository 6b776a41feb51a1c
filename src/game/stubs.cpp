// Placeholders until the game loop lands; delete each as it is implemented.
#include "game/beep.h"
#include "game/command_line.h"
#include "game/game.h"
#include "platform/platform.h"

int16_t beep_recency, consecutive_beeps;
uint16_t random_word() { return 0; }
void beep_wrong_key() {}
void beep_edit_limit() {}
void print_nag() {}
CommandLine command_line;
void insert_char_at(char*, char) {}
void delete_char_at(char*) {}
void redraw_command_line(const char*, int16_t) {}
void reset_command_line() {}
void start_game_command_line() {}
void type_char(char) {}
void edit_backspace() {}
void edit_delete() {}
void toggle_insert() {}
void cursor_home() {}
void cursor_end() {}
void cursor_left() {}
void cursor_right() {}
void history_up() {}
void history_down() {}
// The 0 differs from the 2 that handle_key takes for a finished game, so Enter here ends nothing.
int16_t finish_line() { return 0; }
// Declared [[noreturn]] in game.h, so control must not reach the closing brace: the process leaves
// with status 0 instead.
void game_loop() { exit_process(0); }
