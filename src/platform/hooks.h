// Two moments every backend reports to whatever drives the game from above:
// the game is about to wait for a key or for time to pass, and a key has come
// (for the game, or one that the backend keeps for itself). The program sets them (the text stream's
// listeners use them to finish a line before the player must answer it, and to stop speaking when the player
// types); the engine never does. Unset, they cost a test each.
#pragma once

#include <cstdint>

namespace platform_hooks {

using Waiting = void (*)();
using KeyCame = void (*)(uint16_t code);
// The process is about to end with code (exit_process). A program that plays
// several games in one process (the shelf) throws from here to go on after
// the game; unset, the process ends.
using Leaving = void (*)(int code);

extern Waiting waiting;
extern KeyCame key_came;
extern Leaving leaving;

inline void before_waiting() {
  if (waiting != nullptr) waiting();
}

inline void after_key(uint16_t code) {
  if (key_came != nullptr) key_came(code);
}

inline void before_leaving(int code) {
  if (leaving != nullptr) leaving(code);
}

}  // namespace platform_hooks
