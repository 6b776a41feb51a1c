// The command language: the typed line becomes a sentence, the sentence a
// command of an object, the command a list of internal functions.
#pragma once

// What a typed line came to, for the key loop.
enum class CommandEnd { PLAY_ON, GAME_OVER };

// Normalises line in place (the buffer needs one spare byte) and runs what it
// asks for.
CommandEnd dispatch_command(char* line);
