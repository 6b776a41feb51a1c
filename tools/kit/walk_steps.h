// The walks over a game (reading it, the checker's findings, the map and
// coverage) count every step they take here: a count, unlike a time, tells
// a test how the work grows with the game, on any machine.
#pragma once

#include <cstddef>

namespace kit {

extern size_t walk_steps;

}  // namespace kit
