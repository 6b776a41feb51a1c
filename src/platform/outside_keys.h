// Keys that belong to the player's program, not to the game: the sound, a
// screenshot, how the picture fills the window. The backends take them out
// of the key stream before the game reads it, so a game never sees them.
//
// Each is a key that every game only answers with the wrong-key beep,
// wherever it reads keys (the command line, the menus, a conversation, the
// end box), that no browser keeps for itself, and that no other feature of
// the program uses. They are matched on the finished key code, so they
// follow the keyboard layout as typing does.
#pragma once

#include <cstdint>

namespace outside_keys {

// The browser page knows them by these numbers, which contracts.js hands it.
enum Action {
  NONE = 0,
  SOUND_ON_OFF = 1,  // Alt+M
  VOLUME_DOWN = 2,   // Alt+-
  VOLUME_UP = 3,     // Alt+=
  SCREENSHOT = 4,    // Alt+P
  SCALING = 5,       // Alt+S: whole steps or filling the window (the desktop only)
};

Action action_for(uint16_t key_code);

// The loudness steps of VOLUME_DOWN and VOLUME_UP, in per cent.
constexpr int VOLUME_STEP = 10;
int volume_after(Action action, int percent);

}  // namespace outside_keys
