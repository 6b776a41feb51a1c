// The player's own keys in a real window: veldrask under Xvfb, keys sent
// with xdotool, the window looked at with ImageMagick's import.
#include <gtest/gtest.h>

#include "demo/demo_support.h"
#include "e2e/x_window.h"

using namespace demo_test;

// Sound off, a step down in volume, a screenshot and the other scaling, all
// in the title, which the game never sees; then they are there at the next
// start. A damaged settings file is said once and replaced.
TEST(DemoWindow, ThePlayersOwnKeysAndSettingsStayAcrossStarts) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  // One scratch folder for every start, so that each finds the settings the
  // last one left.
  TempDir tmp;
  const fs::path settings = tmp.path() / "config/veldrask/settings";
  const fs::path shots = tmp.path() / "data/veldrask/screenshots";
  // The screenshots so far: the pictures, or the windows as they looked.
  auto pngs = [&](bool windows = false) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(shots, ec)) {
      std::string name = e.path().filename().string();
      bool window = name.size() > 11 && name.compare(name.size() - 11, 11, "-window.png") == 0;
      if (window == windows) found.push_back(e.path());
    }
    return found;
  };
  auto text_of = [](const fs::path& p) { return read_file(p); };

  // The title's picture as the game draws it, for the screenshot to match.
  write_file(tmp.path() / "title.keys", "snap title\n");
  Result replay = run(quoted(bin_dir / "veldrask-replay") + " --dir " + quoted(demo_dir) + " --keys " +
                      quoted(tmp.path() / "title.keys") + " --snap-dir " + quoted(tmp.path()));
  std::vector<uint8_t> title = read_snapshot(tmp.path() / "title.png");
  ASSERT_FALSE(title.empty()) << replay.output;

  std::string filled;
  {
    e2e::Desktop w(demo_dir, tmp.path());
    ASSERT_TRUE(w.ready()) << "Xvfb or veldrask did not start\n" << w.log();
    ASSERT_TRUE(w.find_window("The Keep of Veldrask")) << w.log();
    w.shot_until(tmp.path() / "look.png", [](double b) { return b > 4; });
    w.keys("key alt+m");
    EXPECT_TRUE(w.title_becomes("The Keep of Veldrask - sound off")) << w.title();
    w.keys("key alt+minus");
    EXPECT_TRUE(w.title_becomes("The Keep of Veldrask - volume 90%")) << w.title();
    w.keys("key alt+p");
    EXPECT_TRUE(w.title_becomes("The Keep of Veldrask - screenshot " + (shots / "veldrask-").string(), true))
        << w.title();
    ASSERT_EQ(pngs().size(), 1u);
    ASSERT_EQ(pngs(true).size(), 1u);
    EXPECT_EQ(read_snapshot(pngs()[0]), title) << "the picture as the game drew it";
    const fs::path whole_steps = pngs(true)[0];
    w.keys("key alt+s");
    EXPECT_TRUE(w.title_becomes("The Keep of Veldrask - picture fills the window")) << w.title();
    w.keys("key alt+p");
    // The notice comes once both files are written.
    EXPECT_TRUE(w.title_becomes("The Keep of Veldrask - screenshot ", true)) << w.title();
    ASSERT_EQ(pngs(true).size(), 2u);
    for (const fs::path& p : pngs(true))
      if (p != whole_steps) filled = read_file(p);
    EXPECT_NE(filled, read_file(whole_steps)) << "the other scaling looks different";
    w.keys("key F10");
    w.keys("key y");  // waits in the queue while the confirmation opens
    EXPECT_EQ(w.wait_exit(), 0) << w.log();
  }
  std::string saved = text_of(settings);
  for (const char* line : {"\nsound = on\n", "\nvolume = 90\n", "\nscaling = fill\n", "\nwindow-size = "})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in " << saved;

  // The next start fills the window as it was left.
  {
    e2e::Desktop w(demo_dir, tmp.path());
    ASSERT_TRUE(w.ready()) << "Xvfb or veldrask did not start\n" << w.log();
    ASSERT_TRUE(w.find_window("The Keep of Veldrask")) << w.log();
    w.shot_until(tmp.path() / "look.png", [](double b) { return b > 4; });
    fs::remove_all(shots);
    w.keys("key alt+p");
    EXPECT_TRUE(w.title_becomes("The Keep of Veldrask - screenshot ", true)) << w.title();
    ASSERT_EQ(pngs(true).size(), 1u);
    EXPECT_EQ(read_file(pngs(true)[0]), filled);
    w.keys("key F10");
    w.keys("key y");  // waits in the queue while the confirmation opens
    EXPECT_EQ(w.wait_exit(), 0) << w.log();
  }

  // Damaged: said once on standard error, replaced by the defaults, and the
  // game starts all the same.
  write_file(settings, "volume = loud\n");
  std::string said, after;
  for (std::string* output : {&said, &after}) {
    e2e::Desktop w(demo_dir, tmp.path());
    ASSERT_TRUE(w.ready()) << "Xvfb or veldrask did not start\n" << w.log();
    ASSERT_TRUE(w.find_window("The Keep of Veldrask")) << w.log();
    w.keys("key F10");
    w.keys("key y");  // waits in the queue while the confirmation opens
    EXPECT_EQ(w.wait_exit(), 0) << w.log();
    *output = w.output();
  }
  EXPECT_NE(
      said.find("veldrask: " + settings.string() + " is damaged (line 1: \"loud\" is no value for volume)"),
      std::string::npos)
      << said;
  EXPECT_EQ(after, "");
  EXPECT_NE(text_of(settings).find("\nvolume = 100\n"), std::string::npos) << text_of(settings);
}

// A window that cannot fit the screen (a size from a larger one, or typed
// into the file) opens within the screen's usable part all the same, and the
// settings are repaired at once, not only when the game ends.
TEST(DemoWindow, ASettingsWindowTooLargeOrOffTheScreenIsBroughtWithinIt) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  // The test's X screen is 1024x768 with no window manager, so all of it is
  // usable.
  const int screen_w = 1024, screen_h = 768;
  const char* cases[] = {
      "window-size = 20000x15000\n",                           // larger than any window SDL will make
      "window-size = 16384x16384\n",                           // a gigabyte of window surface
      "window-size = 8000x6000\n",                             // centred, it would start far above the screen
      "window-size = 640x480\nwindow-position = 5000,5000\n",  // off every screen
      "window-size = 640x480\nwindow-position = 900,700\n",    // mostly off it
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    TempDir tmp;
    const fs::path settings = tmp.path() / "config/veldrask/settings";
    fs::create_directories(settings.parent_path());
    write_file(settings, text);
    ASSERT_EQ(read_file(settings), text);
    // Where a settings text puts the window: its size, and its place if it has one.
    auto within_screen = [&](const std::string& saved) {
      int w = 0, h = 0, x = 0, y = 0;
      const size_t size = saved.find("window-size = ");
      if (size == std::string::npos || std::sscanf(saved.c_str() + size, "window-size = %dx%d", &w, &h) != 2)
        return false;
      const size_t at = saved.find("window-position = ");
      if (at != std::string::npos && std::sscanf(saved.c_str() + at, "window-position = %d,%d", &x, &y) != 2)
        return false;
      return w >= 320 && h >= 240 && w <= screen_w && h <= screen_h && x >= 0 && y >= 0 &&
             x + w <= screen_w && y + h <= screen_h;
    };
    e2e::Desktop w(demo_dir, tmp.path());
    ASSERT_TRUE(w.ready()) << "Xvfb or veldrask did not start\n" << w.log();
    ASSERT_TRUE(w.find_window("The Keep of Veldrask")) << w.log();
    EXPECT_TRUE(within_screen(read_file(settings))) << "at the start: " << read_file(settings);
    w.keys("key F10");
    w.keys("key y");  // waits in the queue while the confirmation opens
    EXPECT_EQ(w.wait_exit(), 0) << w.log();
    EXPECT_TRUE(within_screen(read_file(settings))) << "at the end: " << read_file(settings);
    EXPECT_EQ(w.output(), "");
  }
}

// Under a window manager the window comes back where it was left, and as
// large: the place kept is the frame's, where the manager puts it at the
// next start (the picture's place, kept before, sank by a title bar each
// time).
TEST(DemoWindow, ItsPlaceAndSizeComeBackExactlyUnderAWindowManager) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  if (!test_support::installed("openbox"))
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  TempDir tmp;
  const fs::path settings = tmp.path() / "config/veldrask/settings";
  fs::create_directories(settings.parent_path());
  write_file(settings, "window-size = 640x480\nwindow-position = 100,80\n");
  auto place_of = [](const std::string& saved) {
    const size_t size = saved.find("window-size"), at = saved.find("window-position");
    return (size == std::string::npos ? std::string("no size")
                                      : saved.substr(size, saved.find('\n', size) - size)) +
           ", " +
           (at == std::string::npos ? std::string("no place") : saved.substr(at, saved.find('\n', at) - at));
  };
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    e2e::Desktop w(demo_dir, tmp.path(), e2e::Desktop::WithWindowManager{});
    ASSERT_TRUE(w.ready()) << "Xvfb or veldrask did not start\n" << w.log();
    ASSERT_TRUE(w.find_window("The Keep of Veldrask")) << w.log();
    w.keys("key F10");
    w.keys("key y");  // waits in the queue while the confirmation opens
    EXPECT_EQ(w.wait_exit(), 0) << w.log();
    EXPECT_EQ(place_of(read_file(settings)), "window-size = 640x480, window-position = 100,80");
  }
}
