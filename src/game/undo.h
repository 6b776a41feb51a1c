// The way back through a game and the autosave: the state the key loop is
// in after each command, kept in undo_history (base/state.h) and written to
// the autosave, from which a game resumes after the window or the page was
// closed.
#pragma once

#include <cstddef>

// The state before the first command, of a new game or of one just loaded;
// the way back through the game before it is forgotten.
void start_history();
// After a command that left the game in the key loop.
void remember_command();
// Back to the state after the command before the last; a beep when no
// command of this game is left to take back.
void undo_command();
// The end of a game: its states are forgotten (their memory stays for the next).
void release_history();
// The memory the states kept now take, in bytes.
size_t history_bytes();
