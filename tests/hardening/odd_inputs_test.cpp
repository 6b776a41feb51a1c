// Whatever stands where a program looks for a file it reads, each program
// ends with a message that names the file: none waits on a pipe, reads a
// device or a file of gigabytes to its end, or takes a link to nothing for
// a missing file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using test_support::run;
using test_support::shell_quoted;
using test_support::TempDir;

namespace {

const std::string BIN = VELDRASK_BIN_DIR;
const std::string TEMPLATE = std::string(VELDRASK_SOURCE_DIR) + "/games/template";

struct Kind {
  const char* what;
  const char* reason;  // some of what the message says
};

const std::vector<Kind> KINDS = {
    {"folder", "a folder"},
    {"fifo", ""},  // a pipe: refused for what it is, or, where a pipe will do, for having no writer
    {"zero", "not a regular file"},
    {"urandom", "not a regular file"},
    {"null", "not a regular file"},
    {"dangling", "a link to nothing"},
    {"loop", "symbolic links"},
    {"sparse", "larger than"},
    {"unreadable", "Permission denied"},
};

void make(const fs::path& p, const std::string& what) {
  fs::remove_all(p);
  bool made = true;
  if (what == "folder") made = fs::create_directory(p);
  if (what == "fifo") made = mkfifo(p.c_str(), 0644) == 0;
  if (what == "zero") fs::create_symlink("/dev/zero", p);
  if (what == "urandom") fs::create_symlink("/dev/urandom", p);
  if (what == "null") fs::create_symlink("/dev/null", p);
  if (what == "dangling") fs::create_symlink(p.string() + ".gone", p);
  if (what == "loop") fs::create_symlink(p.filename(), p);
  if (what == "sparse" || what == "unreadable") {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, what == "sparse" ? 0644 : 0);
    made = fd >= 0 && (what != "sparse" || ftruncate(fd, off_t(6) << 30) == 0);
    if (fd >= 0) ::close(fd);
  }
  ASSERT_TRUE(made) << p << " as " << what;
}

// A place where a program reads a file: the file, given the folder where
// the template game's source (src/) and its build (game/) are, and the
// command line that reads it.
struct Place {
  const char* name;
  std::function<fs::path(const fs::path&)> file;
  std::function<std::string(const fs::path&)> command;
  bool takes_folder = false;  // a folder is what may stand there
};

std::string kit(const std::string& args) { return shell_quoted(BIN + "/veldrask-kit") + " " + args; }
std::string replay(const fs::path& dir, const std::string& args) {
  return shell_quoted(BIN + "/veldrask-replay") + " --dir " + shell_quoted((dir / "game").string()) + " " +
         args;
}
std::string q(const fs::path& p) { return shell_quoted(p.string()); }

const std::vector<Place> PLACES = {
    {"kit build, the source", [](const fs::path& d) { return d / "src/game.vgs"; },
     [](const fs::path& d) { return kit("build " + q(d / "src/game.vgs") + " -o " + q(d / "out")); }},
    {"kit build, a picture", [](const fs::path& d) { return d / "src/art/hall.png"; },
     [](const fs::path& d) { return kit("build " + q(d / "src/game.vgs") + " -o " + q(d / "out")); }},
    {"kit build, the palette", [](const fs::path& d) { return d / "src/art/palette.gpl"; },
     [](const fs::path& d) { return kit("build " + q(d / "src/game.vgs") + " -o " + q(d / "out")); }},
    {"kit check, the folder", [](const fs::path& d) { return d / "other"; },
     [](const fs::path& d) { return kit("check " + q(d / "other")); }, true},
    {"kit check, GAME.DAT", [](const fs::path& d) { return d / "game/GAME.DAT"; },
     [](const fs::path& d) { return kit("check " + q(d / "game")); }},
    {"kit check, CHAR.DAT", [](const fs::path& d) { return d / "game/CHAR.DAT"; },
     [](const fs::path& d) { return kit("check " + q(d / "game")); }},
    {"kit check, GAME.TXT", [](const fs::path& d) { return d / "game/GAME.TXT"; },
     [](const fs::path& d) { return kit("check " + q(d / "game")); }},
    {"kit dump, the game", [](const fs::path& d) { return d / "other"; },
     [](const fs::path& d) { return kit("dump " + q(d / "other") + " -o " + q(d / "out")); }, true},
    {"kit map, the game", [](const fs::path& d) { return d / "game/GAME.DAT"; },
     [](const fs::path& d) { return kit("map " + q(d / "game") + " -o " + q(d / "map.dot")); }},
    {"kit coverage, the source map", [](const fs::path& d) { return d / "game/game.vsm"; },
     [](const fs::path& d) { return kit("coverage " + q(d / "game") + " " + q(d / "run.cov")); }},
    {"kit coverage, a record", [](const fs::path& d) { return d / "other.cov"; },
     [](const fs::path& d) { return kit("coverage " + q(d / "game") + " " + q(d / "other.cov")); }, true},
    {"kit test, a script in tests/", [](const fs::path& d) { return d / "src/tests/other.keys"; },
     [](const fs::path& d) { return kit("test " + q(d / "src") + " --game " + q(d / "game")); }},
    {"replay, the key script", [](const fs::path& d) { return d / "other.keys"; },
     [](const fs::path& d) { return replay(d, "--keys " + q(d / "other.keys")); }},
};

class OddInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(TEMPLATE, dir.path() / "src", fs::copy_options::recursive);
    const auto built = run(kit("build " + q(dir.path() / "src/game.vgs") + " -o " + q(dir.path() / "game")));
    ASSERT_EQ(built.status, 0) << built.output;
    const auto played = run(replay(dir.path(), "--keys " + q(dir.path() / "src/tests/way_out.keys") +
                                                   " --coverage " + q(dir.path() / "run.cov")));
    ASSERT_TRUE(fs::exists(dir.path() / "run.cov")) << played.output;
    // Everything must be open to the unprivileged user that reads the
    // unreadable file.
    run("chmod -R a+rwX " + q(dir.path()));
    fs::copy(dir.path(), backup.path(), fs::copy_options::recursive);
  }
  void restore() {
    fs::remove_all(dir.path());
    fs::copy(backup.path(), dir.path(), fs::copy_options::recursive);
    fs::permissions(dir.path(), fs::perms::all);
  }
  TempDir dir, backup;
};

TEST_F(OddInputs, EveryPlaceRefusesEveryKindNamingTheFile) {
  // As root every file can be read: the unreadable ones are read as nobody.
  const bool as_nobody = geteuid() == 0;
  bool setpriv = test_support::installed("setpriv");
  if (as_nobody && !setpriv) std::printf("setpriv is missing: the unreadable files are not tried\n");
  // Nobody must reach the test's folder for an unreadable file to mean
  // anything: a build under /root is closed to it.
  if (as_nobody && setpriv &&
      run("setpriv --reuid=65534 --regid=65534 --clear-groups test -r " + q(dir.path() / "src/game.vgs"))
              .status != 0) {
    std::printf("%s is closed to nobody: the unreadable files are not tried\n", dir.path().c_str());
    setpriv = false;
  }
  for (const Place& place : PLACES) {
    for (const Kind& kind : KINDS) {
      if (place.takes_folder && std::string(kind.what) == "folder") continue;
      const bool unreadable = std::string(kind.what) == "unreadable";
      if (unreadable && as_nobody && !setpriv) continue;
      restore();
      const fs::path file = place.file(dir.path());
      make(file, kind.what);
      std::string command = place.command(dir.path());
      if (unreadable && as_nobody)
        command =
            "env TMPDIR=" + q(dir.path()) + " setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
      const auto r = run("timeout 20 " + command);
      const std::string where = std::string(place.name) + ", " + kind.what + ":\n" + r.output;
      EXPECT_NE(r.status, 0) << where;
      EXPECT_NE(r.status, 124) << "hung: " << where;
      EXPECT_NE(r.output.find(file.filename().string()), std::string::npos) << where;
      EXPECT_NE(r.output.find(kind.reason), std::string::npos) << where;
    }
  }
}

}  // namespace
