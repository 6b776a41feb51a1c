// The desktop player without a game to play: the shelf of the player's games
// (ui/shelf.h), which plays the one chosen and comes back when the player
// leaves it.
#pragma once

#include <string>

// Never returns: F10 on the shelf ends the process. added: a game file put
// on the shelf by --add, which is chosen and played at once; empty for none.
[[noreturn]] void run_shelf(const std::string& added);
