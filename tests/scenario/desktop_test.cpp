// The desktop program in a real window: the same keys go through
// veldrask-replay first; each of its snapshots is what the window must come
// to show before the next key is sent, so the two backends are held to one
// behaviour. Skipped where the tools are missing.
#include "scenario/desktop.h"

using namespace scenario;

TEST(Desktop, TheSameKeysInAWindowEndWithAConfirmedExit) {
  for (const char* tool : {"xvfb-run", "xdotool", "import"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";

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
  Desktop desktop(game.dir(), scratch.path());
  ASSERT_TRUE(desktop.ready()) << "xvfb-run did not start veldrask\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window()) << desktop.log();
  for (const Step& s : steps) {
    if (s.xdotool) {
      ASSERT_EQ(desktop.x(std::string("xdotool ") + s.xdotool), 0) << s.xdotool << "\n" << desktop.log();
    }
    const std::string replay = s.replay;
    const size_t snap = replay.find("snap ");
    if (snap == std::string::npos) continue;
    const std::string name = replay.substr(snap + 5);
    EXPECT_EQ(desktop.wait_for(r.snap(name)), 0) << "pixels that differ from the replay's " << name;
  }
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}
