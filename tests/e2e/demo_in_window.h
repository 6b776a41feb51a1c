// The demo played in a real window from its title to a confirmed exit, the
// same for every build of the player: the title shows, START GAME fades in
// the first room, a command is typed, the inventory opens and closes, and
// F10 Y leaves. Judged by how bright the window is, so that new art does
// not break it.
#pragma once

#include <gtest/gtest.h>

#include <thread>

#include "e2e/x_window.h"

namespace e2e {

// Plays the demo on a desktop whose window has been found; scratch takes the
// screenshots. The player's exit status, or -1 when it did not end.
inline int play_title_to_exit(Desktop& desktop, const fs::path& scratch) {
  // the title: the keep under the moon and the menu
  double title = desktop.shot_until(
      scratch / "title.png", [](double b) { return b > 4; }, 60s);
  EXPECT_GT(title, 4) << "the title screen stays black";

  // START GAME: the title fades out and the cell fades in, lighter than the
  // night sky of the title
  desktop.keys("key Return");
  double cell = desktop.shot_until(
      scratch / "cell.png", [&](double b) { return b > title * 1.3; }, 60s);
  EXPECT_GT(cell, title * 1.3) << "the first screen did not appear (brightness " << cell << ")";

  desktop.keys("type --delay 40 'look around'");
  desktop.keys("key Return");
  desktop.keys("key F5");  // the inventory...
  std::this_thread::sleep_for(300ms);
  desktop.keys("key Escape");  // ...closes on any key
  std::this_thread::sleep_for(300ms);
  desktop.keys("key F10");  // leave: the exit confirmation
  std::this_thread::sleep_for(300ms);
  desktop.keys("key y");
  return desktop.wait_exit();
}

}  // namespace e2e
