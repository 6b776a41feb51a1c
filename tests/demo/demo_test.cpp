// The demo game as a player and an author meet it: won with its walkthrough,
// lost and retried, checked, and decompiled and rebuilt.
#include <gtest/gtest.h>

#include "demo_support.h"

using namespace demo_test;

namespace {

std::string replay(const fs::path& keys, const fs::path& snaps) {
  return quoted(bin_dir / "veldrask-replay") + " --dir " + quoted(demo_dir) + " --keys " + quoted(keys) +
         " --snap-dir " + quoted(snaps);
}

std::string kit() { return quoted(bin_dir / "veldrask-kit"); }

const char* const game_files[] = {"GAME.DAT", "CHAR.DAT", "begin.gfx", "END.gfx", "end1.gfx",
                                  "end2.gfx", "end3.gfx", "end4.gfx",  "end5.gfx"};

TEST(Demo, WalkthroughWinsTheGameAndLeaves) {
  TempDir snaps;
  Result r = run(replay(source_dir / "games/demo/walkthrough.keys", snaps.path()));
  ASSERT_EQ(r.status, 0) << r.output;

  std::vector<uint8_t> screen = read_snapshot(snaps.path() / "final.png");
  ASSERT_EQ(screen.size(), 64000u);
  Letters letters(demo_dir / "CHAR.DAT");
  ASSERT_TRUE(letters.loaded());
  EXPECT_EQ(letters.line(screen, 0), "*GREAT*, you finally persuaded the");
  EXPECT_EQ(letters.line(screen, 13), "'SPIRIT' to show you the way out");
  EXPECT_EQ(letters.line(screen, 39), " YOU ARE FREE AT LAST");
  // the final picture stands below the text
  int lit = 0;
  for (int i = 60 * 320; i < 150 * 320; ++i) lit += screen[i] != 0;
  EXPECT_GT(lit, 20000);
}

// Down the dark steps without a light: the end-message box. Retry runs the
// command again, which now brings the player back alive; the second fall is
// given up with Forget it, and the title comes back.
TEST(Demo, FallingInTheDarkOffersRetry) {
  TempDir tmp;
  write_file(tmp.path() / "death.keys", R"(
    Enter
    "pull stone" Enter "take key" Enter "unlock door with key" Enter "go door" Enter
    "go east" Enter
    "go down steps" Enter
    snap box
    Enter                 # Retry
    snap retried
    "go down steps" Enter
    Down Enter            # Forget it
    snap title
    F10 "y"
  )");
  Result r = run(replay(tmp.path() / "death.keys", tmp.path()));
  ASSERT_EQ(r.status, 0) << r.output;
  Letters letters(demo_dir / "CHAR.DAT");

  std::vector<uint8_t> box = read_snapshot(tmp.path() / "box.png");
  ASSERT_EQ(box.size(), 64000u);
  EXPECT_EQ(letters.line(box, 128, 81).substr(0, 8), "*  Retry");
  EXPECT_EQ(letters.line(box, 141, 81).substr(0, 12), "   Forget it");

  std::vector<uint8_t> retried = read_snapshot(tmp.path() / "retried.png");
  ASSERT_EQ(retried.size(), 64000u);
  std::string text = letters.text_window(retried);
  EXPECT_NE(text.find("...and then you stand at the top of the steps again"), std::string::npos) << text;
  // the box has gone and the chapel is back
  EXPECT_EQ(letters.line(retried, 128, 81).find("Retry"), std::string::npos);

  std::vector<uint8_t> title = read_snapshot(tmp.path() / "title.png");
  ASSERT_EQ(title.size(), 64000u);
  EXPECT_EQ(letters.line(title, 135), "*   START GAME");
}

TEST(Demo, CheckFindsNothingToReport) {
  Result r = run(kit() + " check " + quoted(demo_dir));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
}

TEST(Demo, DumpThenBuildGivesTheSameFiles) {
  TempDir tmp;
  Result dump = run(kit() + " dump " + quoted(demo_dir) + " -o " + quoted(tmp.path() / "src"));
  ASSERT_EQ(dump.status, 0) << dump.output;
  Result build =
      run(kit() + " build " + quoted(tmp.path() / "src/game.vgs") + " -o " + quoted(tmp.path() / "out"));
  ASSERT_EQ(build.status, 0) << build.output;
  for (const char* name : game_files) {
    const std::string original = read_file(demo_dir / name);
    ASSERT_FALSE(original.empty()) << name;
    EXPECT_TRUE(original == read_file(tmp.path() / "out" / name)) << name << " differs";
  }
}

}  // namespace
