// `make install` as a packager runs it: into a staging folder (DESTDIR) for
// a prefix, with the desktop entry naming the final places.
#include <gtest/gtest.h>

#include "demo/demo_support.h"

using namespace demo_test;

TEST(Install, PutsProgramsGameEntryIconAndManualsUnderThePrefix) {
  TempDir stage;
  fs::path build_dir = bin_dir.parent_path();
  Result r = run("DESTDIR=" + quoted(stage.path()) + " cmake --install " + quoted(build_dir) +
                 " --prefix /opt/veldrask");
  ASSERT_EQ(r.status, 0) << r.output;
  fs::path root = stage.path() / "opt/veldrask";

  for (const char* program : {"veldrask", "veldrask-replay", "veldrask-text", "veldrask-kit"}) {
    fs::path p = root / "bin" / program;
    EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_NE(fs::status(p).permissions() & fs::perms::owner_exec, fs::perms::none) << p;
  }
  for (const char* name :
       {"GAME.DAT", "CHAR.DAT", "begin.gfx", "END.gfx", "end1.gfx", "end5.gfx", "GAME.TXT"}) {
    EXPECT_TRUE(read_file(root / "share/veldrask/demo" / name) == read_file(demo_dir / name)) << name;
  }
  EXPECT_TRUE(fs::exists(root / "share/veldrask/games/demo.veldrask")) << "the demo on the system's shelf";
  EXPECT_TRUE(fs::exists(root / "share/icons/hicolor/64x64/apps/veldrask.png"));

  // The project's version, wherever the installed files show one.
  const std::string version = VELDRASK_VERSION;
  for (const char* program : {"veldrask", "veldrask-replay", "veldrask-text", "veldrask-kit"}) {
    Result v = run(quoted(root / "bin" / program) + " --version");
    EXPECT_EQ(v.status, 0) << program;
    EXPECT_EQ(v.output, std::string(program) + " " + version + "\n");
  }
  for (const char* page :
       {"man6/veldrask.6", "man6/veldrask-text.6", "man1/veldrask-replay.1", "man1/veldrask-kit.1"}) {
    const std::string text = read_file(root / "share/man" / page);
    EXPECT_NE(text.find("\"Veldrask " + version + "\""), std::string::npos) << page;
  }

  const std::string entry = read_file(root / "share/applications/veldrask.desktop");
  EXPECT_NE(entry.find("\nExec=/opt/veldrask/bin/veldrask %f\n"), std::string::npos) << entry;
  // from the menu, the player opens the shelf wherever it starts
  EXPECT_EQ(entry.find("\nPath="), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=veldrask\n"), std::string::npos) << entry;

  // The Debian package's own layout (the game in games/, compressed pages
  // and documents) is the package's alone.
  EXPECT_FALSE(fs::exists(root / "games"));
  for (const auto& e : fs::recursive_directory_iterator(root))
    EXPECT_NE(e.path().extension().string(), ".gz") << e.path();
}
