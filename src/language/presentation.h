// Slots 20, 39 and 41 to 43: texts, the white flash, pauses, the end-message
// box (Retry restarts the command's list, Forget it ends the game) and the
// final screen, which always ends the game.
#pragma once

#include <cstdint>

#include "language/procedures.h"

int16_t in_p_print(const ArgBlock& args);    // the text and its 0
int16_t in_p_flash(const ArgBlock& args);    // no arguments
int16_t in_p_delay(const ArgBlock& args);    // milliseconds (16 bits)
int16_t in_p_endmsg(const ArgBlock& args);   // no arguments; 1 Retry, 2 Forget it
int16_t in_p_victory(const ArgBlock& args);  // no arguments; always 2
