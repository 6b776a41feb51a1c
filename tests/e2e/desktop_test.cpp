// The desktop program in a real window and veldrask-replay on the same keys:
// each of the replay's snapshots is what the window must come to show before
// the next key is sent, so the two backends are held to one behaviour.
#include "e2e/x_window.h"
#include "scenario/scenario.h"

using namespace scenario;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The window's picture at 320x200: each pixel sampled at its centre in the
// scaled window (the window opens at a whole multiple of 320x240).
Image unscaled(const Image& shot) {
  Image out;
  if (shot.empty()) return out;
  out.width = 320;
  out.height = 200;
  out.rgb.resize(3 * 64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int sx = (2 * x + 1) * shot.width / 640, sy = (2 * y + 1) * shot.height / 400;
      for (int c = 0; c < 3; ++c)
        out.rgb[size_t(3 * (y * 320 + x) + c)] = shot.rgb[size_t(3 * (sy * shot.width + sx) + c)];
    }
  return out;
}

int differing(const Image& a, const Image& b) {
  if (a.empty() || b.empty()) return 64000;
  int n = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) n += a.dac_colour(x, y) != b.dac_colour(x, y);
  return n;
}

// Polls the window until it shows expected; the number of pixels that still
// differ at the limit.
int wait_for(e2e::Desktop& desktop, const fs::path& shot, const Image& expected) {
  int differ = 64000;
  const auto limit = std::chrono::steady_clock::now() + e2e::LIMIT;
  while (std::chrono::steady_clock::now() < limit) {
    if (desktop.shot(shot)) {
      differ = differing(unscaled(read_png(shot)), expected);
      if (differ == 0) break;
    }
    std::this_thread::sleep_for(250ms);
  }
  return differ;
}

}  // namespace

TEST(Desktop, TheSameKeysInAWindowEndWithAConfirmedExit) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";

  Game game("screens");
  Player player(game);
  // The keys, each group followed by the snapshot the window must match.
  struct Step {
    const char* xdotool;  // what to send before the screen is compared
    const char* replay;
  } steps[] = {
      {nullptr, "snap title"},
      {"key Return", "Enter snap room"},
      {"type --delay 80 'look key'", "\"look key\" snap typed"},
      {"key Return", "Enter snap reply"},
      {"key F5", "F5 snap inventory"},
      {"key Escape", "Esc snap closed"},
      {"key F10", "F10 snap confirm"},
      {"type y", "\"y\""},
  };
  std::string keys;
  for (const Step& s : steps) keys += std::string(s.replay) + "\n";
  const Replay r = player.play(keys);
  ASSERT_EQ(r.status, 0) << r.err;

  TempDir scratch;
  e2e::Desktop desktop(game.dir(), scratch.path());
  ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window()) << desktop.log();
  for (const Step& s : steps) {
    if (s.xdotool) {
      ASSERT_EQ(desktop.keys(s.xdotool), 0) << s.xdotool << "\n" << desktop.log();
    }
    const std::string replay = s.replay;
    const size_t snap = replay.find("snap ");
    if (snap == std::string::npos) continue;
    const std::string name = replay.substr(snap + 5);
    EXPECT_EQ(wait_for(desktop, scratch.path() / "shot.png", r.snap(name)), 0)
        << "pixels that differ from the replay's " << name;
  }
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}
