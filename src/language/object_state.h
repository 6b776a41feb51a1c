// Slots 3 to 8: the procedures that change an object's condition, flags and
// screen, and the player's screen, and bring the picture up to date at once.
#pragma once

#include <cstdint>

#include "database/database.h"
#include "language/procedures.h"

ProcResult in_p_setc(const ArgBlock& args);    // object, condition
ProcResult in_p_andf(const ArgBlock& args);    // object, mask: FLG &= mask
ProcResult in_p_orf(const ArgBlock& args);     // object, mask: FLG |= mask
ProcResult in_p_xorf(const ArgBlock& args);    // object, mask: FLG ^= mask
ProcResult in_p_goscr(const ArgBlock& args);   // screen, -1 for the current one; always STOP
ProcResult in_p_setscr(const ArgBlock& args);  // object, screen: SCR only, nothing drawn

// The end of a failed screen change: its fatal message. OK returns.
void check_screen_change(BlockRead r);
