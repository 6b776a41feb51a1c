// Slots 20, 39 and 41 to 43: texts, the white flash, pauses, the end-message
// box (Retry restarts the command's list, Forget it ends the game) and the
// final screen, which always ends the game.
#pragma once

#include <cstdint>

#include "language/procedures.h"

ProcResult in_p_print(const ArgBlock& args);    // the text and its 0
ProcResult in_p_flash(const ArgBlock& args);    // no arguments
ProcResult in_p_delay(const ArgBlock& args);    // milliseconds (16 bits)
ProcResult in_p_endmsg(const ArgBlock& args);   // no arguments; Retry RESTART, Forget it GAME_OVER
ProcResult in_p_victory(const ArgBlock& args);  // no arguments; always GAME_OVER
