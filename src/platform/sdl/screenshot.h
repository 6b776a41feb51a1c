// Screenshots of the desktop player: the game's own 320x200 picture as an
// indexed PNG, and the window as it looks, side by side in the player's
// pictures folder. No SDL here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sdl_screenshot {

// The user's pictures folder (on Linux the one xdg-user-dir names for
// PICTURES), else screenshots/ in the program's data folder
// ($XDG_DATA_HOME/veldrask). Empty when the system names neither.
std::string pictures_folder();

struct Saved {
  std::string picture, window;  // the two files written; empty on failure
  std::string problem;
};

// Writes veldrask-YYYYMMDD-HHMMSS.png (the picture through the DAC) and
// ...-window.png (w x h pixels of 0x00RRGGBB, as on the screen) into folder,
// creating it when needed; a number is added when the second is taken.
Saved save(const std::string& folder, const uint8_t* picture, const uint8_t dac[768],
           const std::vector<uint32_t>& window, int w, int h);

}  // namespace sdl_screenshot
