// The demo played in a real window from its title to a confirmed exit, the
// same for every build of the player: the title shows, START GAME fades in
// the first room, a command is typed, the inventory opens and closes, and
// F10 Y leaves. Judged by how bright the window is, so that new art does
// not break it.
#pragma once

#include <gtest/gtest.h>

#include "e2e/x_window.h"

namespace e2e {

// How bright the window was on the title and in the first room.
struct Started {
  double title, cell;
};

// From the title to the first room on a desktop whose window has been
// found; scratch takes the screenshots.
inline Started start_game(Desktop& desktop, const fs::path& scratch) {
  // the title: the keep under the moon and the menu
  Started seen{};
  seen.title = desktop.shot_until(scratch / "title.png", [](double b) { return b > 4; });
  // START GAME: the title fades out and the cell fades in, lighter than the
  // night sky of the title
  desktop.keys("key Return");
  seen.cell = desktop.shot_until(scratch / "cell.png", [&](double b) { return b > seen.title * 1.3; });
  return seen;
}

// Plays the demo on a desktop whose window has been found; scratch takes the
// screenshots. The player's exit status, or -1 when it did not end.
inline int play_title_to_exit(Desktop& desktop, const fs::path& scratch) {
  const auto [title, cell] = start_game(desktop, scratch);
  EXPECT_GT(title, 4) << "the title screen stays black";
  EXPECT_GT(cell, title * 1.3) << "the first screen did not appear (brightness " << cell << ")";

  // The keys wait in the window's queue until the game reads them, however
  // long the reply, the box or the confirmation takes to appear.
  desktop.keys("type --delay 40 'look around'");
  desktop.keys("key Return");
  desktop.keys("key F5");      // the inventory...
  desktop.keys("key Escape");  // ...closes on any key
  desktop.keys("key F10");     // leave: the exit confirmation
  desktop.keys("key y");
  return desktop.wait_exit();
}

}  // namespace e2e
