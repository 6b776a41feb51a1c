// Where the desktop keeps saves, and the write that replaces a save whole or
// not at all.
#include "platform/save_places.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Two writes succeed and a third is made to fail; the content is read back after the second and
// the third to see that the failed one changed nothing.
TEST(SavePlaces, AWriteReplacesTheFileWholeOrLeavesItAsItWas) {
  test_support::TempDir tmp;
  const std::string path = save_places::path_in(tmp.path().string(), "0123abcd", "slot1.sav");
  ASSERT_TRUE(save_places::write_whole(path, "first", 5, true)) << "the game's folder is made on the way";
  ASSERT_TRUE(save_places::write_whole(path, "second!", 7, false));
  EXPECT_EQ(test_support::read_file(path), "second!");

  // The temporary file cannot be made: the write fails, the save stays.
  const fs::path blocker = path + ".tmp" + std::to_string(getpid());
  // A directory with the temporary file's name can't be opened for writing. The name has to match
  // the one write_whole builds, process id included, or the third write would succeed.
  fs::create_directory(blocker);
  EXPECT_FALSE(save_places::write_whole(path, "third", 5, true));
  EXPECT_EQ(test_support::read_file(path), "second!");
  fs::remove(blocker);
  // The blocker is gone by now, so a count of 1 also shows that the two successful writes left no
  // temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1)
      << "nothing but the save is left in the folder";

  EXPECT_FALSE(save_places::write_whole("", "x", 1, true)) << "no place for saves";
}

TEST(SavePlaces, TheDesktopPlaceFollowsTheEnvironment) {
  struct Case {
    const char* own;
    const char* xdg;
    const char* home;
    const char* place;
  };
  // The first usable value wins, in the order own folder, XDG, HOME. Empty strings count as unset,
  // and with nothing usable the place is empty.
  const Case cases[] = {
      {"/srv/saves", "/xdg", "/home/p", "/srv/saves"},
      {nullptr, "/xdg", "/home/p", "/xdg/veldrask"},
      {nullptr, "relative", "/home/p", "/home/p/.local/share/veldrask"},  // not absolute: ignored
      {"", "", "/home/p", "/home/p/.local/share/veldrask"},
      {nullptr, nullptr, nullptr, ""},
  };
  // The order must match the values array in the loop below, since both are indexed by i.
  const char* names[] = {"VELDRASK_SAVE_DIR", "XDG_DATA_HOME", "HOME"};
  std::string kept[3];
  // Kept apart from the text because a variable that was set but empty must be put back as empty,
  // not removed.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    kept[i] = v ? v : "";
  }
  for (const Case& c : cases) {
    const char* values[] = {c.own, c.xdg, c.home};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    EXPECT_EQ(save_places::desktop_place(), c.place);
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], kept[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
