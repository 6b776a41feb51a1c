// The shelf of games in a real window: veldrask started where there is no
// game opens it, the demo is chosen and played, and leaving the game comes
// back to the shelf, which now offers to continue it; a game dropped on the
// window or given to --add goes onto the player's shelf and is played.
#include <gtest/gtest.h>

#include <cstdlib>

#include "demo/demo_support.h"
#include "e2e/x_window.h"

using namespace demo_test;

namespace {

// The pixels of the shelf's orange (the "continue" of a row, a damaged
// game's reason) in a screenshot: nothing else on the shelf or in the demo's
// cover has that colour.
size_t orange_pixels(const fs::path& png) {
  const std::vector<uint8_t> px = e2e::rgb(png);
  size_t n = 0;
  for (size_t i = 0; i + 2 < px.size(); i += 3)
    n += px[i] > 240 && px[i + 1] > 145 && px[i + 1] < 175 && px[i + 2] > 65 && px[i + 2] < 95;
  return n;
}

// The player with no game here nor beside it, the shelves as the test makes
// them: the player's own in scratch's data folder, the system's in system.
e2e::Desktop shelf_desktop(const fs::path& scratch, const fs::path& system,
                           const std::vector<std::string>& args = {}) {
  fs::create_directories(scratch / "nowhere");
  e2e::Child::Environment env = e2e::Desktop::linux_environment(scratch);
  env.emplace_back("XDG_DATA_DIRS", system.string());
  env.emplace_back("VELDRASK_TRANSCRIPT", (scratch / "transcript.txt").string());
  std::vector<std::string> argv = {(bin_dir / "veldrask").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return e2e::Desktop(scratch / "nowhere", scratch, argv, env);
}

// The demo's title, then F10 Y back to the shelf and F10 out of it.
void leave_demo_and_shelf(e2e::Desktop& desktop) {
  ASSERT_TRUE(desktop.title_becomes("The Keep of Veldrask")) << desktop.log();
  desktop.keys("key F10");
  desktop.keys("key y");
  ASSERT_TRUE(desktop.title_becomes("Veldrask")) << "not back on the shelf\n" << desktop.log();
  desktop.keys("key F10");
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}

TEST(ShelfWindow, ChoosesTheDemoPlaysItAndComesBackToContinue) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  TempDir tmp;
  const fs::path system = tmp.path() / "share", scratch = tmp.path() / "scratch";
  fs::create_directories(system / "veldrask/games");
  fs::copy_file(demo_dir.parent_path() / "demo.veldrask", system / "veldrask/games/demo.veldrask");
  e2e::Desktop desktop = shelf_desktop(scratch, system);
  ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window()) << desktop.log();
  ASSERT_TRUE(desktop.settle(scratch / "shelf.png")) << desktop.log();
  EXPECT_GT(e2e::brightness(scratch / "shelf.png"), 4) << "the shelf and the demo's cover";
  EXPECT_EQ(orange_pixels(scratch / "shelf.png"), 0u) << "nothing to continue yet";

  desktop.keys("key Return");
  ASSERT_TRUE(desktop.title_becomes("The Keep of Veldrask")) << desktop.log();
  desktop.keys("key Return");  // START GAME
  desktop.keys("type look");
  desktop.keys("key Return");
  ASSERT_TRUE(e2e::until([&] {
    return test_support::read_file(scratch / "transcript.txt").find("A cold cell") != std::string::npos;
  })) << "the command was not answered\n"
      << desktop.log();
  desktop.keys("key F10");
  desktop.keys("key y");
  ASSERT_TRUE(desktop.title_becomes("Veldrask")) << "not back on the shelf\n" << desktop.log();
  EXPECT_GT(desktop.shot_until(scratch / "back.png",
                               [&](double) { return orange_pixels(scratch / "back.png") > 50; }),
            4)
      << "no continue on the demo's row";
  EXPECT_GT(orange_pixels(scratch / "back.png"), 50u) << "no continue on the demo's row";
  desktop.keys("key F10");
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}

TEST(ShelfWindow, AGameFolderDroppedOnTheWindowGoesOnTheShelfAndIsPlayed) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  if (!fs::exists(bin_dir / "xdnd-drop")) GTEST_SKIP() << "no xdnd-drop: the build found no X11 library";
  TempDir tmp;
  const fs::path scratch = tmp.path() / "scratch", own = scratch / "data/veldrask/games";
  // A folder with a space in its name, as the drop's URI escapes it.
  const fs::path folder = tmp.path() / "my demo";
  fs::copy(demo_dir, folder);
  e2e::Desktop desktop = shelf_desktop(scratch, tmp.path() / "no system shelf");
  ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window()) << desktop.log();
  ASSERT_EQ(desktop.drop({folder}), 0) << desktop.log();
  leave_demo_and_shelf(desktop);
  EXPECT_TRUE(fs::is_regular_file(own / "my demo.veldrask")) << desktop.log();
}

TEST(ShelfWindow, AddPutsAGameFileOnTheShelfAndPlaysItAndRefusesADamagedOne) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  TempDir tmp;
  const fs::path scratch = tmp.path() / "scratch", own = scratch / "data/veldrask/games";
  const fs::path bad = tmp.path() / "bad.veldrask";
  write_file(bad, "not a zip");
  Result refused = run("XDG_DATA_HOME=" + quoted(scratch / "data") + " " + quoted(bin_dir / "veldrask") +
                       " --add " + quoted(bad));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, bad.string() + ": not a zip file\n");
  EXPECT_FALSE(fs::exists(own)) << "nothing written";

  e2e::Desktop desktop = shelf_desktop(scratch, tmp.path() / "no system shelf",
                                       {"--add", (demo_dir.parent_path() / "demo.veldrask").string()});
  ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window("The Keep of Veldrask")) << desktop.log();
  leave_demo_and_shelf(desktop);
  EXPECT_EQ(read_bytes(own / "demo.veldrask"), read_bytes(demo_dir.parent_path() / "demo.veldrask"));
}

}  // namespace
