// The demo in a real window: its title, its first room after START GAME,
// a command, the inventory and a confirmed exit, judged by how bright the
// window is, so that new art does not break the test.
#include <gtest/gtest.h>

#include "demo/demo_support.h"
#include "e2e/x_window.h"

using namespace demo_test;
using namespace std::chrono_literals;

namespace {

TEST(DemoWindow, StartsPlaysAndLeavesInARealWindow) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";

  TempDir tmp;
  e2e::Desktop desktop(demo_dir, tmp.path());
  ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window()) << "no window titled Veldrask\n" << desktop.log();

  // the title: the keep under the moon and the menu
  double title = desktop.shot_until(
      tmp.path() / "title.png", [](double b) { return b > 4; }, 60s);
  EXPECT_GT(title, 4) << "the title screen stays black";

  // START GAME: the title fades out and the cell fades in, lighter than the
  // night sky of the title
  desktop.keys("key Return");
  double cell = desktop.shot_until(
      tmp.path() / "cell.png", [&](double b) { return b > title * 1.3; }, 60s);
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
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}

}  // namespace
