// The program's main routine: start a game, run the key loop, start over.
#pragma once

#include <cstdint>

#include "display/fatal.h"

[[noreturn]] void game_loop();

// The pieces of game_loop, in the order it runs them.
// restarted: the game before ended by the player's RESTART, which the new
// game's start says (unless the title loads a save, which says its own).
void start_game(
    bool restarted = false);  // database, title, screen 0, empty line; ends the process on failure
// The part of start_game after the files are loaded: the window's title, the
// title screen (which takes reloads, see below), screen 0 and the empty line.
void present_game(bool restarted = false);
// The key loop; returns when a command has ended the game, or the player
// asked to start again.
enum class PlayEnd { GAME_OVER, RESTART };
PlayEnd play_game();
void end_game();  // clears the screen and gives back what the game held

// One key through the key table, then the redraw of the command line,
// unless the key ended the game. SAVE .. QUIT are what the player asked of
// the engine rather than the game (a pop-up's choice, or a line of the
// engine's words): the key loop does it, and keeps no state for it.
enum class KeyResult { NO_LINE, LINE_ENTERED, GAME_OVER, SAVE, LOAD, UNDO, RESTART, QUIT };
KeyResult handle_key(uint16_t code);

// The keys that keep a game, which only the key loop knows: F2 and F7 save,
// F3 and F8 load, F9 and Ctrl+Z undo. What the key asks for (SAVE, LOAD,
// UNDO), or NO_LINE for any other key.
KeyResult keeping_key(uint16_t code);

// ---- what the engine did beside the game ------------------------------------
// A load, an undo or a new start is said in one line of the text window, in
// square brackets as the game's letters allow, where the command line stood:
// story text, so that every listener of the text stream (the transcript,
// speech, the page, the terminal) hears it as the player sees it. After a
// load or an undo the line says where the player now is: the screen's entry
// text follows when the game has one, else the line names the screen. Only
// words the engine holds are used, never a command of the game, which could
// change the game's state.
enum class Told { WITH_PLACE, ALONE };
void tell_player(const char* what, Told how);
// A save put back by the load box: slot is its file (database/save_files.h).
void tell_loaded(int slot);
// The game was started again from its title, the one before kept.
void tell_started_again();

// ---- live reload (platform.h, take_reloads) ----------------------------------
// Reads the game's files now in place into a database of their own, checks
// every block and picture of them as loading it would, and only once all of
// them passed lets go of the old one (its tables, blocks, screen and undo
// history; the screen is not cleared). False, the game as it was, and the
// file and its fault in one line, when any did not.
bool swap_in_new_files(Fault& fault);
// key::RELOAD in the key loop: the state is taken as a save, the new files
// come in, and the save is put back at once when it fits them (same screens
// and objects), with a fresh way back; else the new game starts from its
// title. Tells the platform which of these happened.
void reload_in_key_loop();
