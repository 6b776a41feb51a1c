// The player's own keys in a real window: veldrask under Xvfb, keys sent
// with xdotool, the window looked at with ImageMagick's import.
#include "window_support.h"

using namespace demo_test;

// Sound off, a step down in volume, a screenshot and the other scaling, all
// in the title, which the game never sees; then they are there at the next
// start. A damaged settings file is said once and replaced.
TEST(DemoWindow, ThePlayersOwnKeysAndSettingsStayAcrossStarts) {
  if (!have_window_tools())
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing (scripts/install-deps installs them)";
  TempDir tmp;
  VirtualScreen screen(tmp.path() / "xvfb.log");
  ASSERT_TRUE(screen.up()) << "Xvfb did not start on " << screen.name();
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
    Child game({(bin_dir / "veldrask").string()}, demo_dir, tmp.path() / "first.log", screen.name());
    Window w(screen.name());
    ASSERT_TRUE(w.find(90s));
    w.shot_until(
        tmp.path() / "look.png", [](double b) { return b > 4; }, 60s);
    w.keys("key alt+m");
    EXPECT_TRUE(w.title_becomes("Veldrask - sound off", 10s)) << w.title();
    w.keys("key alt+minus");
    EXPECT_TRUE(w.title_becomes("Veldrask - volume 90%", 10s)) << w.title();
    w.keys("key alt+p");
    EXPECT_TRUE(w.title_becomes("Veldrask - screenshot " + (shots / "veldrask-").string(), 10s, true))
        << w.title();
    ASSERT_EQ(pngs().size(), 1u);
    ASSERT_EQ(pngs(true).size(), 1u);
    EXPECT_EQ(read_snapshot(pngs()[0]), title) << "the picture as the game drew it";
    const fs::path whole_steps = pngs(true)[0];
    w.keys("key alt+s");
    EXPECT_TRUE(w.title_becomes("Veldrask - picture fills the window", 10s)) << w.title();
    w.keys("key alt+p");
    // The notice comes once both files are written.
    EXPECT_TRUE(w.title_becomes("Veldrask - screenshot ", 10s, true)) << w.title();
    ASSERT_EQ(pngs(true).size(), 2u);
    for (const fs::path& p : pngs(true))
      if (p != whole_steps) filled = read_file(p);
    EXPECT_NE(filled, read_file(whole_steps)) << "the other scaling looks different";
    w.keys("key F10");
    std::this_thread::sleep_for(300ms);
    w.keys("key y");
    EXPECT_EQ(game.wait_exit(60s), 0);
  }
  std::string saved = text_of(settings);
  for (const char* line : {"\nsound = on\n", "\nvolume = 90\n", "\nscaling = fill\n", "\nwindow-size = "})
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in " << saved;

  // The next start fills the window as it was left.
  {
    Child game({(bin_dir / "veldrask").string()}, demo_dir, tmp.path() / "second.log", screen.name());
    Window w(screen.name());
    ASSERT_TRUE(w.find(90s));
    w.shot_until(
        tmp.path() / "look.png", [](double b) { return b > 4; }, 60s);
    fs::remove_all(shots);
    w.keys("key alt+p");
    EXPECT_TRUE(w.title_becomes("Veldrask - screenshot ", 10s, true)) << w.title();
    ASSERT_EQ(pngs(true).size(), 1u);
    EXPECT_EQ(read_file(pngs(true)[0]), filled);
    w.keys("key F10");
    std::this_thread::sleep_for(300ms);
    w.keys("key y");
    EXPECT_EQ(game.wait_exit(60s), 0);
  }

  // Damaged: said once on standard error, replaced by the defaults, and the
  // game starts all the same.
  write_file(settings, "volume = loud\n");
  for (const char* run_name : {"damaged.log", "after.log"}) {
    Child game({(bin_dir / "veldrask").string()}, demo_dir, tmp.path() / run_name, screen.name());
    Window w(screen.name());
    ASSERT_TRUE(w.find(90s));
    w.keys("key F10");
    std::this_thread::sleep_for(300ms);
    w.keys("key y");
    EXPECT_EQ(game.wait_exit(60s), 0);
  }
  std::string said = text_of(tmp.path() / "damaged.log");
  EXPECT_NE(
      said.find("veldrask: " + settings.string() + " is damaged (line 1: \"loud\" is no value for volume)"),
      std::string::npos)
      << said;
  EXPECT_EQ(text_of(tmp.path() / "after.log"), "");
  EXPECT_NE(text_of(settings).find("\nvolume = 100\n"), std::string::npos) << text_of(settings);
}
