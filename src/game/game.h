// The program's main routine: start a game, run the key loop, start over.
#pragma once

#include <cstdint>

[[noreturn]] void game_loop();

// The pieces of game_loop, in the order it runs them.
void start_game();  // database, title, screen 0, empty line; ends the process on failure
void play_game();   // the key loop; returns when a command has ended the game
void end_game();    // clears the screen and gives back what the game held

// One key through the key table, then the redraw of the command line.
// Returns 2 when the key ended the game (and nothing was redrawn), else 0.
int16_t handle_key(uint16_t code);
