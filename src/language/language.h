// The command language: the typed line becomes a sentence, the sentence a
// command of an object, the command a list of internal functions.
#pragma once

// What a typed line came to, for the key loop: a command of the game that
// played on or ended the game, or what the player asked of the engine
// instead (the words of engine_word, or a key the game's own words stand
// for), which the key loop does once the line has entered the history. Such
// a line is no command of the game: the key loop keeps no state for it.
enum class CommandEnd { PLAY_ON, GAME_OVER, SAVE, LOAD, UNDO, RESTART, QUIT };

// Normalises line in place (the buffer needs one spare byte) and runs what it
// asks for.
CommandEnd dispatch_command(char* line);
