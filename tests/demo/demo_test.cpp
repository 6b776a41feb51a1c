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

std::string kit_program() { return quoted(bin_dir / "veldrask-kit"); }

const char* const game_files[] = {"GAME.DAT", "CHAR.DAT", "begin.gfx", "END.gfx",  "end1.gfx",
                                  "end2.gfx", "end3.gfx", "end4.gfx",  "end5.gfx", "GAME.TXT"};

TEST(Demo, WalkthroughWinsTheGameAndLeaves) {
  TempDir snaps;
  Result r = run(replay(source_dir / "games/demo/walkthrough.keys", snaps.path()));
  ASSERT_EQ(r.status, 0) << r.output;

  std::vector<uint8_t> screen = read_snapshot(snaps.path() / "final.png");
  ASSERT_EQ(screen.size(), 64000u);
  Letters letters(demo_dir / "CHAR.DAT");
  ASSERT_TRUE(letters.loaded());
  EXPECT_EQ(letters.line(screen, 0), "Grey dawn over the moor. Behind you the");
  EXPECT_EQ(letters.line(screen, 13), "beacon of Veldrask burns again.");
  EXPECT_EQ(letters.line(screen, 39), "        YOU ARE FREE AT LAST");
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

// The demo's own key scripts, run the way an author runs them, and how much
// of the game they reach; games/demo/README.md says why the rest cannot run.
TEST(Demo, ItsKeyScriptsPassAndReachNineTenthsOfItsBranches) {
  TempDir runs;
  Result tests = run("cd " + quoted(source_dir) + " && " + kit_program() + " test games/demo --game " +
                     quoted(demo_dir) + " --coverage " + quoted(runs.path()));
  ASSERT_EQ(tests.status, 0) << tests.output;
  EXPECT_NE(tests.output.find(" passed, 0 failed\n"), std::string::npos) << tests.output;

  Result report = run(kit_program() + " coverage " + quoted(demo_dir) + " " + quoted(runs.path()));
  ASSERT_EQ(report.status, 0) << report.output;
  unsigned reached = 0, all = 0;
  const size_t at = report.output.find("Branches and answers: ");
  ASSERT_NE(at, std::string::npos) << report.output;
  ASSERT_EQ(std::sscanf(report.output.c_str() + at, "Branches and answers: %u of %u", &reached, &all), 2);
  EXPECT_GE(10 * reached, 9 * all) << report.output;
}

// What a new player types first: the game opens with its premise, and the
// habits of other games work.
TEST(Demo, ANewPlayersFirstHabitsWork) {
  TempDir tmp;
  write_file(tmp.path() / "habits.keys", R"(
    snap title
    Enter snap start
    "look" Enter snap look
    "L." Enter snap l
    "i" Enter snap i Space
    "inventory" Enter snap inventory Space
    "help" Enter snap help Space
    "take the stone" Enter snap article
    "pull stone" Enter "take key" Enter "unlock door with key" Enter "go door" Enter
    "n" Enter snap n
    "s" Enter "north" Enter snap north
    "frob" Enter snap reply
    F10 "y"
  )");
  Result r = run(replay(tmp.path() / "habits.keys", tmp.path()) + " --random 0");
  ASSERT_EQ(r.status, 0) << r.output;
  Letters letters(demo_dir / "CHAR.DAT");
  auto snap = [&](const char* name) {
    std::vector<uint8_t> s = read_snapshot(tmp.path() / (std::string(name) + ".png"));
    EXPECT_EQ(s.size(), 64000u) << name;
    s.resize(64000);
    return s;
  };
  auto ends_with = [](const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };

  EXPECT_EQ(letters.line(snap("title"), 0), "    THE KEEP OF VELDRASK");
  EXPECT_EQ(letters.text_window(snap("start")),
            "A storm drove you into the keep of Veldrask. Find a way out of its cell. Type what to do, then "
            "Enter. F1: help. THE CELL. A skeleton, straw, a DOOR.");
  const std::string cell = "A cold cell of grey stone, lit by the";
  for (const char* name : {"look", "l"}) {
    const std::string text = letters.text_window(snap(name));
    EXPECT_NE(text.find(cell), std::string::npos) << name << " acts as LOOK AROUND: " << text;
  }
  // The inventory's frame (colour 252 at x 4 and 316), whose rule runs
  // through the letters of its title.
  for (const char* name : {"i", "inventory"}) {
    const std::vector<uint8_t> s = snap(name);
    EXPECT_TRUE(s[50 * 320 + 4] == 252 && s[50 * 320 + 316] == 252) << name << " opens the inventory";
  }
  EXPECT_EQ(letters.line(snap("help"), 42, 32).substr(0, 28), "Type what to do, then Enter:");
  const std::string article = letters.text_window(snap("article"));
  EXPECT_TRUE(ends_with(article, "It is stuck in the wall. Perhaps you can pull it out.")) << article;
  for (const char* name : {"n", "north"}) {
    const std::string text = letters.text_window(snap(name));
    EXPECT_NE(text.find("THE GATEHOUSE."), std::string::npos) << name << " goes north: " << text;
  }
  const std::string reply = letters.text_window(snap("reply"));
  EXPECT_TRUE(ends_with(reply, "frob 'FROB'? Try a verb and a thing: TAKE CANDLE.")) << reply;
}

TEST(Demo, CheckFindsNothingToReport) {
  Result r = run(kit_program() + " check " + quoted(demo_dir));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
}

TEST(Demo, DumpThenBuildGivesTheSameFiles) {
  TempDir tmp;
  Result dump = run(kit_program() + " dump " + quoted(demo_dir) + " -o " + quoted(tmp.path() / "src"));
  ASSERT_EQ(dump.status, 0) << dump.output;
  Result build = run(kit_program() + " build " + quoted(tmp.path() / "src/game.vgs") + " -o " +
                     quoted(tmp.path() / "out"));
  ASSERT_EQ(build.status, 0) << build.output;
  for (const char* name : game_files) {
    const std::string original = read_file(demo_dir / name);
    ASSERT_FALSE(original.empty()) << name;
    EXPECT_TRUE(original == read_file(tmp.path() / "out" / name)) << name << " differs";
  }
}

}  // namespace
