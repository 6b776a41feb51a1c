// The demo in a real window: its title, its first room after START GAME,
// a command, the inventory and a confirmed exit; a game saved with F7,
// left, and loaded again from the title; and pipes in place of a slot and
// of the settings, which keep nothing waiting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "demo/demo_game_file.h"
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

// veldrask GAME with a game file, started where there is no game, and a
// copy of the program with a game file beside it, started without one:
// both play it; started in a game's folder, the copy plays that one.
TEST(DemoWindow, PlaysTheGameFileGivenOrTheOneBesideTheProgram) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";

  TempDir tmp;
  const fs::path nowhere = tmp.path() / "no game here", beside = tmp.path() / "Spiele für dich";
  fs::create_directories(nowhere);
  fs::create_directories(beside);
  write_game_file(demo_files(), beside / "The Keep.veldrask");
  {
    e2e::Desktop desktop(nowhere, tmp.path(),
                         {(bin_dir / "veldrask").string(), (beside / "The Keep.veldrask").string()},
                         e2e::Desktop::linux_environment(tmp.path()));
    ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
    ASSERT_TRUE(desktop.find_window("The Keep of Veldrask")) << desktop.log();
    EXPECT_EQ(e2e::play_title_to_exit(desktop, tmp.path()), 0) << desktop.log();
  }
  fs::copy_file(bin_dir / "veldrask", beside / "veldrask");
  {
    e2e::Desktop desktop(nowhere, tmp.path(), {(beside / "veldrask").string()},
                         e2e::Desktop::linux_environment(tmp.path()));
    ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
    ASSERT_TRUE(desktop.find_window("The Keep of Veldrask")) << desktop.log();
    desktop.keys("key F10");
    desktop.keys("key y");
    EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
  }
  // The current folder's game comes first: a damaged game file beside the
  // program is not even read.
  write_file(beside / "The Keep.veldrask", "damaged");
  e2e::Desktop desktop(demo_dir, tmp.path(), {(beside / "veldrask").string()},
                       e2e::Desktop::linux_environment(tmp.path()));
  ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window("The Keep of Veldrask")) << desktop.log();
  desktop.keys("key F10");
  desktop.keys("key y");
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}

// Both starts keep their saves in the scratch folder's data folder.
TEST(DemoWindow, SavedWithF7LeftAndLoadedFromTheTitleAsItWas) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";

  TempDir tmp;
  const fs::path played = tmp.path() / "played.png", loaded = tmp.path() / "loaded.png";
  const fs::path words = tmp.path() / "words.txt";
  {
    e2e::Child::Environment env = e2e::Desktop::linux_environment(tmp.path());
    env.emplace_back("VELDRASK_TRANSCRIPT", words.string());
    e2e::Desktop desktop(demo_dir, tmp.path(), {(bin_dir / "veldrask").string()}, env);
    ASSERT_TRUE(desktop.ready() && desktop.find_window("The Keep of Veldrask")) << desktop.log();
    e2e::start_game(desktop, tmp.path());
    desktop.keys("type --delay 40 'look around'");
    desktop.keys("key Return");
    // The reply's last line is written down as the game comes to wait for
    // the next key; the picture saved is the one it then shows.
    ASSERT_TRUE(e2e::until([&] {
      return read_file(words).find("The DOOR is oak and iron.") != std::string::npos;
    })) << read_file(words)
        << desktop.log();
    ASSERT_TRUE(desktop.settle(played)) << desktop.log();
    // The keys wait in the window's queue while the slots, the confirmation
    // and the exit box come and go.
    desktop.keys("key F7");  // the slots
    desktop.keys("key 1");   // saved, a moment's confirmation, and back
    desktop.keys("key F10");
    desktop.keys("key y");
    ASSERT_EQ(desktop.wait_exit(), 0) << desktop.log();
  }
  e2e::Desktop again(demo_dir, tmp.path());
  ASSERT_TRUE(again.ready() && again.find_window("The Keep of Veldrask")) << again.log();
  again.shot_until(tmp.path() / "title.png", [](double b) { return b > 4; });
  again.keys("key Down");
  again.keys("key Return");  // LOAD GAME
  again.keys("key 1");
  // The room as it was saved; the text window below it says the load.
  auto room = [](const fs::path& png) {
    std::vector<uint8_t> px = e2e::rgb(png);
    px.resize(px.size() / 200 * 109);
    return px;
  };
  const std::vector<uint8_t> saved = room(played);
  ASSERT_FALSE(saved.empty());
  again.shot_until(loaded, [&](double) { return room(loaded) == saved; });
  EXPECT_TRUE(room(loaded) == saved) << "the loaded game does not look as it was saved";
  again.keys("key F10");
  again.keys("key y");
  EXPECT_EQ(again.wait_exit(), 0) << again.log();
}

// The demo's folder among the saves, as the game names it.
fs::path save_folder_of_demo(const fs::path& scratch) {
  write_file(scratch / "save.keys", "Enter F7 \"1\"");
  run(quoted(bin_dir / "veldrask-replay") + " --dir " + quoted(demo_dir) + " --keys " +
      quoted(scratch / "save.keys") + " --save-dir " + quoted(scratch / "found"));
  for (const auto& entry : fs::directory_iterator(scratch / "found")) return entry.path().filename();
  return {};
}

TEST(DemoWindow, PipesInPlaceOfASlotAndTheSettingsKeepNothingWaiting) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";

  TempDir tmp;
  const fs::path slots = tmp.path() / "data/veldrask" / save_folder_of_demo(tmp.path()),
                 settings = tmp.path() / "config/veldrask/settings", words = tmp.path() / "words.txt";
  fs::create_directories(slots);
  fs::create_directories(settings.parent_path());
  ASSERT_EQ(mkfifo((slots / "slot4.sav").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(settings.c_str(), 0644), 0);
  e2e::Child::Environment env = e2e::Desktop::linux_environment(tmp.path());
  env.emplace_back("VELDRASK_TRANSCRIPT", words.string());
  e2e::Desktop desktop(demo_dir, tmp.path(), {std::string(VELDRASK_BIN_DIR) + "/veldrask"}, env);
  ASSERT_TRUE(desktop.ready() && desktop.find_window("The Keep of Veldrask")) << desktop.log();
  EXPECT_NE(desktop.output().find("veldrask: " + settings.string() +
                                  ": not a regular file; starting with the default settings"),
            std::string::npos)
      << desktop.log();
  e2e::start_game(desktop, tmp.path());
  const fs::path room = tmp.path() / "room.png", list = tmp.path() / "list.png",
                 back = tmp.path() / "back.png";
  desktop.shot(room);
  desktop.keys("key F8");  // the list, with slot 4 in it
  desktop.keys("key 4");   // waits in the queue while the list opens
  const auto said = [&] {
    return read_file(words).find("slot4.sav: not a regular file") != std::string::npos;
  };
  EXPECT_TRUE(e2e::until(said)) << read_file(words) << desktop.log();
  desktop.settle(list);
  EXPECT_FALSE(e2e::rgb(list) == e2e::rgb(room)) << "no list over the room";
  desktop.keys("key Escape");
  desktop.shot_until(back, [&](double) { return e2e::rgb(back) == e2e::rgb(room); });
  EXPECT_TRUE(e2e::rgb(back) == e2e::rgb(room)) << "Esc did not close the list";
  desktop.keys("key F10");
  desktop.keys("key y");  // waits in the queue while the confirmation opens
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}

}  // namespace
