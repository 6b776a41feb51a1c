// The demo in a real window: its title, its first room after START GAME,
// a command, the inventory and a confirmed exit.
#include <gtest/gtest.h>

#include "demo/demo_support.h"
#include "e2e/demo_in_window.h"

using namespace demo_test;

namespace {

TEST(DemoWindow, StartsPlaysAndLeavesInARealWindow) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";

  TempDir tmp;
  e2e::Desktop desktop(demo_dir, tmp.path());
  ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
  // The demo names the window after itself.
  ASSERT_TRUE(desktop.find_window("The Keep of Veldrask")) << "no window titled The Keep of Veldrask\n"
                                                           << desktop.log();
  EXPECT_EQ(e2e::play_title_to_exit(desktop, tmp.path()), 0) << desktop.log();
}

}  // namespace
