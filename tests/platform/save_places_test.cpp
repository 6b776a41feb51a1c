// Where the desktop keeps saves, and the write that replaces a save whole or
// not at all.
#include "platform/save_places.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/whole_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(SavePlaces, AWriteReplacesTheFileWholeOrLeavesItAsItWas) {
  test_support::TempDir tmp;
  const std::string path = save_places::path_in(tmp.path().string(), "0123abcd", "slot1.sav");
  ASSERT_TRUE(whole_file::write(path, "first", 5, true)) << "the game's folder is made on the way";
  ASSERT_TRUE(whole_file::write(path, "second!", 7, false));
  EXPECT_EQ(test_support::read_file(path), "second!");

  // The temporary file cannot be made: the write fails, the save stays.
  const fs::path blocker = path + ".tmp" + std::to_string(getpid());
  fs::create_directory(blocker);
  EXPECT_FALSE(whole_file::write(path, "third", 5, true));
  EXPECT_EQ(test_support::read_file(path), "second!");
  fs::remove(blocker);
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1)
      << "nothing but the save is left in the folder";

  EXPECT_FALSE(whole_file::write("", "x", 1, true)) << "no place for saves";
}

// A player who keeps a save elsewhere behind a link keeps it there.
TEST(SavePlaces, AWriteThroughALinkReplacesTheFileItLeadsTo) {
  test_support::TempDir tmp;
  const fs::path kept = tmp.path() / "elsewhere.sav", slot = tmp.path() / "slot1.sav";
  test_support::write_file(kept, "old");
  fs::create_symlink(kept, slot);
  ASSERT_TRUE(whole_file::write(slot.string(), "new", 3, true));
  EXPECT_TRUE(fs::is_symlink(slot));
  EXPECT_EQ(test_support::read_file(kept), "new");
}

// What a save killed midway leaves is removed; anything else stays.
TEST(SavePlaces, LeftoversOfEndedSavesAreRemoved) {
  test_support::TempDir tmp;
  // A process that has ended for sure: a child, waited for.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string gone = std::to_string(ended), alive = std::to_string(getppid()),
                    own = std::to_string(getpid());
  struct Case {
    std::string name;
    bool stays;
    int minutes_old = 0;
  };
  const Case cases[] = {
      {"slot4.sav.tmp" + gone, false},
      {"autosave.sav.tmp" + gone, false},
      {"slot1.sav.tmp" + own, false},   // this process saves nothing while it looks
      {"slot2.sav.tmp" + alive, true},  // another program may be saving now
      {"slot3.sav.tmp" + alive, false, save_places::LEFTOVER_MINUTES + 1},  // no save takes that long
      {"slot1.sav", true},
      {"notes.txt.tmp" + gone, true},
      {"slot1.sav.tmp", true},
      {"slot1.sav.tmp12x", true},
      {"slot1.sav.new", true},
  };
  for (const Case& c : cases) {
    test_support::write_file(tmp.path() / c.name, "x");
    if (c.minutes_old)
      fs::last_write_time(tmp.path() / c.name,
                          fs::file_time_type::clock::now() - std::chrono::minutes(c.minutes_old));
  }
  fs::create_directory(tmp.path() / ("slot5.sav.tmp" + gone));  // not a file of ours
  save_places::clear_leftovers(tmp.path().string());
  for (const Case& c : cases) EXPECT_EQ(fs::exists(tmp.path() / c.name), c.stays) << c.name;
  EXPECT_TRUE(fs::is_directory(tmp.path() / ("slot5.sav.tmp" + gone)));
}

TEST(SavePlaces, TheDesktopPlaceFollowsTheEnvironment) {
  struct Case {
    const char* own;
    const char* xdg;
    const char* home;
    const char* place;
  };
  const Case cases[] = {
      {"/srv/saves", "/xdg", "/home/p", "/srv/saves"},
      // relative: from the folder the program started in
      {"my saves", "/xdg", "/home/p", "/start/my saves"},
      {nullptr, nullptr, "p", "/start/p/.local/share/veldrask"},
      {nullptr, "/xdg", "/home/p", "/xdg/veldrask"},
      {nullptr, "relative", "/home/p", "/home/p/.local/share/veldrask"},  // not absolute: ignored
      {"", "", "/home/p", "/home/p/.local/share/veldrask"},
      {nullptr, nullptr, nullptr, ""},
  };
  const char* names[] = {"VELDRASK_SAVE_DIR", "XDG_DATA_HOME", "HOME"};
  std::string kept[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    kept[i] = v ? v : "";
  }
  const fs::path started = fs::current_path();
  test_support::TempDir start;
  fs::current_path(start.path());
  for (const Case& c : cases) {
    const char* values[] = {c.own, c.xdg, c.home};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    std::string want = c.place;
    if (want.rfind("/start/", 0) == 0) want = (start.path() / want.substr(7)).string();
    EXPECT_EQ(save_places::desktop_place(), want);
  }
  fs::current_path(started);
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], kept[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
