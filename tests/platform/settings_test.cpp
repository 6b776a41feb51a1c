// The desktop player's settings file and where its screenshots go.
#include "platform/sdl/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/host/xdg.h"
#include "platform/sdl/screenshot.h"
#include "support/files.h"
#include "support/odd_files.h"
#include "support/temp_dir.h"

using sdl_settings::LoadResult;
using sdl_settings::Scaling;
using sdl_settings::Settings;

namespace {

// Sets an environment variable for the scope of the object.
class Env {
 public:
  // A null value removes the variable, which is not the same as setting it to "". The old value is
  // copied, because setenv may invalidate the pointer that getenv gave.
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // An empty old_ means the variable was not set before, so it is removed again. Objects for the
  // same variable may be nested: they are destroyed in reverse order, and each puts back what it
  // found.
  ~Env() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(Settings, EverySettingSurvivesASaveAndALoad) {
  test_support::TempDir dir;
  Settings s;
  s.width = 1000;
  s.height = 700;
  s.has_position = true;
  s.x = -20;
  s.y = 1100;
  s.full_screen = true;
  s.sound = false;
  s.volume = 30;
  s.scaling = Scaling::FILL;
  // The folder does not exist yet, so save has to create it.
  std::string path = (dir.path() / "new folder" / "settings").string();
  ASSERT_TRUE(sdl_settings::save(path, s));

  Settings back;
  std::string problem;
  ASSERT_EQ(sdl_settings::load(path, back, problem), LoadResult::LOADED) << problem;
  // Comparing the formatted text covers every setting it holds in one go. The direct checks below
  // do not depend on format.
  EXPECT_EQ(sdl_settings::format(back), sdl_settings::format(s));
  EXPECT_EQ(back.x, -20);
  EXPECT_EQ(back.scaling, Scaling::FILL);
  // A temporary file left beside the settings would make this 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing but the settings is left in the folder";

  // The defaults leave the window to the program.
  ASSERT_TRUE(sdl_settings::save(path, Settings{}));
  // back still holds the values of the first load, so the width of 1000 and the position must be
  // replaced, not just left alone.
  ASSERT_EQ(sdl_settings::load(path, back, problem), LoadResult::LOADED);
  EXPECT_EQ(back.width, 0);
  EXPECT_FALSE(back.has_position);
  EXPECT_TRUE(back.sound);
  EXPECT_EQ(back.volume, 100);
}

TEST(Settings, ADamagedFileGivesTheDefaultsAndSaysWhere) {
  struct Case {
    std::string text;
    const char* problem;  // the start of the reason
  };
  const Case cases[] = {
      {"volume = 70\nsound off\n", "line 2: no '='"},
      {"volume = 170\n", "line 1: \"170\" is no value for volume"},
      {"# mine\n\nwindow-size = 800 by 600\n", "line 3: \"800 by 600\""},
      {"window-size = 0x600\n", "line 1:"},
      {"window-position = 10\n", "line 1:"},
      {"full-screen = maybe\n", "line 1:"},
      {"scaling = smooth\n", "line 1:"},
      {std::string("sound = on\n\0\x7f"
                   "ELF",
                   16),
       "line 1: not a text file"},
  };
  for (const Case& c : cases) {
    Settings s;
    // Differs from the default, so the comparison below shows that a failed parse resets what the
    // caller had. It also covers the first case, where volume = 70 is read before the bad line is
    // met.
    s.volume = 5;
    std::string problem;
    EXPECT_FALSE(sdl_settings::parse(c.text, s, problem)) << c.text;
    // rfind from position 0 matches only at the start, so the reason may go on after the given
    // words.
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    EXPECT_EQ(sdl_settings::format(s), sdl_settings::format(Settings{})) << c.text;
  }
}

// Loaded in a child that an alarm ends, so that a load that waits fails the
// test instead of holding it up.
TEST(SettingsDeathTest, AnythingButAFileIsRefusedWithoutWaiting) {
  for (const test_support::OddFile& kind : test_support::odd_files()) {
    SCOPED_TRACE(kind.what);
    test_support::TempDir dir;
    const std::string path = (dir.path() / "settings").string();
    ASSERT_TRUE(test_support::make_odd_file(path, kind));
    // The child reports through its exit code: 0 only if the load was refused for the expected
    // reason and the volume went from 5 back to the default. Being ended by the alarm's signal is
    // not an exit with 0, so it fails too. The reason goes to stderr, where a failed check shows
    // it.
    EXPECT_EXIT(
        {
          alarm(10);
          Settings s;
          s.volume = 5;
          std::string problem;
          const bool refused = sdl_settings::load(path, s, problem) == LoadResult::REFUSED &&
                               problem == kind.reason && s.volume == Settings{}.volume;
          std::fprintf(stderr, "%s", problem.c_str());
          std::exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(Settings, NamesOfALaterVersionAndSpacingAreAccepted) {
  Settings s;
  std::string problem;
  // The unknown name language is passed over rather than refused. Spaces, a tab and a carriage
  // return around names and values are dropped, and the size may have spaces around its x.
  ASSERT_TRUE(sdl_settings::parse("  volume=40 \r\nlanguage = de\n\twindow-size = 640 x 480\n", s, problem))
      << problem;
  EXPECT_EQ(s.volume, 40);
  EXPECT_EQ(s.width, 640);
  EXPECT_EQ(s.height, 480);
}

TEST(Settings, LiveUnderTheConfigFolder) {
  {
    // In a block of its own, so that the variable is restored before the next cases.
    Env config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(sdl_settings::settings_path(), "/cfg/veldrask/settings");
  }
  Env home("HOME", "/home/p");
  // The cast gives the list a single element type. Unset, empty and relative all lead to the
  // folder under HOME.
  for (const char* config : {(const char*)nullptr, "", "relative/path"}) {
    Env c("XDG_CONFIG_HOME", config);
    EXPECT_EQ(sdl_settings::settings_path(), "/home/p/.config/veldrask/settings");
  }
  Env c("XDG_CONFIG_HOME", nullptr);
  // Hides the HOME set above until the end of the test. With neither variable the path is empty,
  // not one relative to the current folder.
  Env no_home("HOME", nullptr);
  EXPECT_EQ(sdl_settings::settings_path(), "");

  test_support::TempDir dir;
  Settings s;
  std::string problem;
  // A file that does not exist is told apart from one that is refused.
  EXPECT_EQ(sdl_settings::load((dir.path() / "none").string(), s, problem), LoadResult::MISSING);
}

TEST(Screenshots, GoToThePicturesFolderTheUserDirsName) {
  struct Case {
    const char* user_dirs;
    const char* folder;
  };
  // $HOME is replaced by the given home folder, and a slash at the end is dropped: "/srv/pics/"
  // becomes "/srv/pics".
  const Case cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
      {"# comment\n  XDG_PICTURES_DIR=\"/srv/pics/\"\r\n", "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},      // the home folder: turned off
      {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},  // not quoted: not read
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host_xdg::pictures_dir_from(c.user_dirs, "/home/p"), c.folder) << c.user_dirs;

  test_support::TempDir dir;
  std::string cfg = (dir.path() / "cfg").string(), data = (dir.path() / "data").string();
  Env home("HOME", dir.path().c_str());
  Env config("XDG_CONFIG_HOME", cfg.c_str());
  Env share("XDG_DATA_HOME", data.c_str());
  // No user-dirs.dirs exists yet, so screenshots fall back to the data folder. The file written
  // below changes the answer at the next call, so the result must not be remembered.
  EXPECT_EQ(sdl_screenshot::pictures_folder(), data + "/veldrask/screenshots");
  std::filesystem::create_directories(cfg);
  std::ofstream(cfg + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  EXPECT_EQ(sdl_screenshot::pictures_folder(), dir.path().string() + "/Pictures");
}

TEST(Screenshots, WriteThePictureAndTheWindowWithoutOverwriting) {
  test_support::TempDir dir;
  std::vector<uint8_t> picture(320 * 200, 7);
  uint8_t dac[768] = {};
  std::vector<uint32_t> window(40 * 30, 0x123456);
  std::string folder = (dir.path() / "a" / "b").string();
  sdl_screenshot::Saved first = sdl_screenshot::save(folder, picture.data(), dac, window, 40, 30);
  // Same folder and same content straight after the first save: the second must find a name of its
  // own.
  sdl_screenshot::Saved second = sdl_screenshot::save(folder, picture.data(), dac, window, 40, 30);
  // Stops here on failure, since an empty name would make size() - 4 below wrap round.
  ASSERT_FALSE(first.picture.empty()) << first.problem;
  ASSERT_FALSE(second.window.empty()) << second.problem;
  EXPECT_NE(first.picture, second.picture);
  // The 4 characters taken off are ".png": the window's file has the picture's name with "-window"
  // added.
  EXPECT_EQ(first.window, first.picture.substr(0, first.picture.size() - 4) + "-window.png");
  // A PNG file starts with one byte that is not text, followed by these three letters.
  EXPECT_EQ(test_support::read_file(first.picture).substr(1, 3), "PNG");
  EXPECT_EQ(test_support::read_file(first.window).substr(1, 3), "PNG");

  // An ordinary file stands where the folder should be, so no folder can be made there. The
  // failure shows as an empty picture name and a reason.
  std::filesystem::path blocked = dir.path() / "file";
  std::ofstream(blocked) << "x";
  sdl_screenshot::Saved failed = sdl_screenshot::save(blocked.string(), picture.data(), dac, window, 40, 30);
  EXPECT_TRUE(failed.picture.empty());
  EXPECT_NE(failed.problem, "");
}
