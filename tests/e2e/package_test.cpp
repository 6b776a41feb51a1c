// `make deb` as a user meets it: the package is built by CPack, its contents
// and fields read with dpkg-deb, its desktop entry, AppStream file and the
// package itself checked with their validators, and the game installed from
// it started as a desktop launcher does (the entry's Exec, without a file,
// in its Path) under Xvfb, to the title and out again with F10 Y. It is
// installed into a throwaway root; under CI, as root on a machine without
// the package, with dpkg -i, and removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>

#include "demo/demo_support.h"
#include "e2e/entry_file.h"
#include "e2e/x_window.h"

using namespace demo_test;
using e2e::first_line;
using e2e::value_of;
using test_support::installed;

namespace {

// Removes the package again if the test installed it with dpkg.
struct Installed {
  bool by_dpkg = false;
  ~Installed() {
    if (by_dpkg) run("dpkg -r veldrask >/dev/null");
  }
};

}  // namespace

TEST(Package, BuildsInstallsAndStartsFromItsDesktopEntry) {
  for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
    if (!installed(tool)) GTEST_SKIP() << tool << " missing (scripts/install-deps installs it)";
  fs::path build_dir = bin_dir.parent_path();
  std::string cache = read_file(build_dir / "CMakeCache.txt");
  if (cache.find("\nSANITIZE:STRING=\n") == std::string::npos)
    GTEST_SKIP() << "a sanitized build is packaged by nobody";
  TempDir tmp;
  Result built = run("cd " + quoted(build_dir) + " && cpack -G DEB -B " + quoted(tmp.path() / "out"));
  ASSERT_EQ(built.status, 0) << built.output;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(tmp.path() / "out"))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << built.output;
  std::string name = "veldrask_" + first_line(run("dpkg-deb -f " + quoted(deb) + " Version").output) + "_" +
                     first_line(run("dpkg --print-architecture").output) + ".deb";
  EXPECT_EQ(deb.filename().string(), name);

  Result listing = run("dpkg-deb -c " + quoted(deb));
  for (const char* path :
       {"./usr/games/veldrask", "./usr/bin/veldrask-replay", "./usr/bin/veldrask-kit",
        "./usr/share/veldrask/demo/GAME.DAT", "./usr/share/veldrask/demo/end5.gfx",
        "./usr/share/veldrask/games/demo.veldrask", "./usr/share/applications/veldrask.desktop",
        "./usr/share/metainfo/org.veldrask.Veldrask.metainfo.xml", "./usr/share/mime/packages/veldrask.xml",
        "./usr/share/thumbnailers/veldrask.thumbnailer", "./usr/share/icons/hicolor/64x64/apps/veldrask.png",
        "./usr/share/man/man6/veldrask.6.gz", "./usr/share/man/man1/veldrask-kit.1.gz",
        "./usr/share/man/man1/veldrask-replay.1.gz", "./usr/share/doc/veldrask/copyright",
        "./usr/share/doc/veldrask/changelog.gz", "./usr/share/doc/veldrask/README.md.gz"})
    EXPECT_NE(listing.output.find(std::string(path) + "\n"), std::string::npos) << path;
  EXPECT_EQ(listing.output.find("./usr/bin/veldrask\n"), std::string::npos) << "the game is in /usr/games";
  std::string depends = run("dpkg-deb -f " + quoted(deb) + " Depends").output;
  for (const char* library : {"libsdl2-2.0-0", "libspng0", "libc6", "libstdc++6"})
    EXPECT_NE(depends.find(library), std::string::npos) << depends;

  if (installed("lintian")) {
    // lintian leaves a file of its own in the temporary folder; that is the test's.
    Result lint = run("TMPDIR=" + quoted(tmp.path()) + " lintian " + quoted(deb));
    EXPECT_EQ(lint.output.find("\nE: "), std::string::npos) << lint.output;
    EXPECT_NE(lint.output.rfind("E: ", 0), 0u) << lint.output;
  }

  fs::path root = tmp.path() / "root";
  Installed package;
  if (std::getenv("CI") && geteuid() == 0 && run("dpkg -s veldrask >/dev/null").status != 0) {
    Result i = run("dpkg -i " + quoted(deb));
    ASSERT_EQ(i.status, 0) << i.output;
    package.by_dpkg = true;
    root = "/";
  } else {
    ASSERT_EQ(run("dpkg-deb -x " + quoted(deb) + " " + quoted(root)).status, 0);
  }
  fs::path entry_file = root / "usr/share/applications/veldrask.desktop";
  std::string entry = read_file(entry_file);
  if (installed("desktop-file-validate")) {
    Result v = run("desktop-file-validate " + quoted(entry_file));
    EXPECT_TRUE(v.status == 0 && v.output.empty()) << v.output;
  }
  if (installed("appstreamcli")) {
    Result v = run("appstreamcli validate --no-net " +
                   quoted(root / "usr/share/metainfo/org.veldrask.Veldrask.metainfo.xml"));
    EXPECT_EQ(v.status, 0) << v.output;
  }

  std::string exec = value_of(entry, "Exec");
  // Started from the menu, the launcher drops the %f of a file, and starts
  // the player where it likes: it opens the shelf, which has the demo.
  ASSERT_EQ(exec, "/usr/games/veldrask %f") << entry;
  exec.resize(exec.size() - 3);
  ASSERT_EQ(value_of(entry, "Path"), "") << entry;
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  fs::create_directories(tmp.path() / "anywhere");
  e2e::Child::Environment env = e2e::Desktop::linux_environment(tmp.path());
  env.emplace_back("XDG_DATA_DIRS", (root / "usr/share").string());
  e2e::Desktop game(tmp.path() / "anywhere", tmp.path(), {(root / exec.substr(1)).string()}, env);
  ASSERT_TRUE(game.ready()) << "Xvfb or veldrask did not start\n" << game.log();
  ASSERT_TRUE(game.find_window()) << game.log();
  game.keys("key Return");
  ASSERT_TRUE(game.title_becomes("The Keep of Veldrask")) << "the demo was not on the shelf\n" << game.log();
  EXPECT_GT(game.shot_until(tmp.path() / "title.png", [](double b) { return b > 4; }), 4) << "no title";
  game.keys("key F10");
  game.keys("key y");  // waits in the queue while the confirmation opens
  ASSERT_TRUE(game.title_becomes("Veldrask")) << "not back on the shelf\n" << game.log();
  game.keys("key F10");
  EXPECT_EQ(game.wait_exit(), 0) << game.log();
}
