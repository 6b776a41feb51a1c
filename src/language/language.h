// The command language: the typed line becomes a sentence, the sentence a
// command of an object, the command a list of internal functions.
#pragma once

#include <cstdint>

// Normalises line in place (the buffer needs one spare byte) and runs what it
// asks for. 2 means the game is over; other values are ignored by the caller.
int16_t dispatch_command(char* line);
