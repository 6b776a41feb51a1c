// The demo in a real window: veldrask under Xvfb, keys sent with xdotool,
// the window looked at with ImageMagick's import. Skipped where those
// programs are missing (scripts/install-deps installs them).
#include <gtest/gtest.h>

#include "window_harness.h"

using namespace demo_test;

namespace {

TEST(DemoWindow, StartsPlaysAndLeavesInARealWindow) {
  if (!have("Xvfb") || !have("xdotool") || !have("import")) {
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing (scripts/install-deps installs them)";
  }
  TempDir tmp;
  // Under the address sanitizer, the X11 and D-Bus libraries that SDL loads
  // leave allocations behind at exit that the engine does not own; the
  // headless tests check the engine's own memory.
  const char* asan = getenv("ASAN_OPTIONS");
  Child::Env env = {{"SDL_VIDEODRIVER", "x11"},
                    {"SDL_AUDIODRIVER", "dummy"},
                    {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}};
  XServer x(tmp.path() / "xvfb.log");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  std::string log;
  int status =
      play_title_to_exit(x.display(), {(bin_dir / "veldrask").string()}, demo_dir, env, tmp.path(), log);
  EXPECT_EQ(status, 0) << log;
}

}  // namespace
