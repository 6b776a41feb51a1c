// Game folders whose file names differ from the engine's in letter case, as
// copies from FAT media or other systems have them: the game plays and the
// kit reads them, taking the exact name first and else the first namesake in
// byte order.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "demo_support.h"

using namespace demo_test;

namespace {

const char* const game_files[] = {"GAME.DAT", "CHAR.DAT", "begin.gfx", "END.gfx", "end1.gfx",
                                  "end2.gfx", "end3.gfx", "end4.gfx",  "end5.gfx"};

struct Folder {
  const char* what;
  std::vector<std::pair<const char*, const char*>> renamed;  // the demo's file, its name here
  std::vector<const char*> junk;                             // further files of four bytes
  int status;                                                // of the replay below
  const char* fatal;                                         // what the engine stops with, when it does
  const char* kit_error;  // the file veldrask-kit check finds fault with, if any
};

const Folder folders[] = {
    {"GAME.DAT in lower case", {{"GAME.DAT", "game.dat"}}, {}, 0, nullptr, nullptr},
    {"the title in upper case", {{"begin.gfx", "BEGIN.GFX"}}, {}, 0, nullptr, nullptr},
    // The death below draws end picture 1, the only one renamed.
    {"end picture 1 in mixed case", {{"end1.gfx", "end1.GFX"}}, {}, 0, nullptr, nullptr},
    {"four names in other cases",
     {{"GAME.DAT", "game.dat"}, {"CHAR.DAT", "char.dat"}, {"END.gfx", "end.gfx"}, {"end1.gfx", "END1.GFX"}},
     {},
     0,
     nullptr,
     nullptr},
    {"two namesakes, the game first in byte order",
     {{"GAME.DAT", "Game.dat"}},
     {"game.DAT"},
     0,
     nullptr,
     nullptr},
    {"two namesakes, the broken one first in byte order",
     {{"GAME.DAT", "game.DAT"}},
     {"GAME.dat"},
     1,
     "2 Error while reading main game file....exiting\n",
     "/GAME.dat: error"},
    {"the exact name before a namesake first in byte order", {}, {"BEGIN.GFX"}, 0, nullptr, nullptr},
};

// Copies the demo into dir with the row's names.
void make_folder(const Folder& f, const fs::path& dir) {
  for (const char* name : game_files) {
    const char* as = name;
    for (const auto& [from, to] : f.renamed)
      if (std::string(from) == name) as = to;
    fs::copy_file(demo_dir / name, dir / as);
  }
  for (const char* name : f.junk) write_file(dir / name, "junk");
}

TEST(FileCase, TheGamePlaysWhateverTheCaseOfItsFileNames) {
  Letters letters(demo_dir / "CHAR.DAT");
  ASSERT_TRUE(letters.loaded());
  for (const Folder& f : folders) {
    SCOPED_TRACE(f.what);
    TempDir tmp;
    fs::create_directory(tmp.path() / "game");
    make_folder(f, tmp.path() / "game");
    write_file(tmp.path() / "death.keys", death_keys);
    Result r =
        run(quoted(bin_dir / "veldrask-replay") + " --dir " + quoted(tmp.path() / "game") + " --keys " +
            quoted(tmp.path() / "death.keys") + " --snap-dir " + quoted(tmp.path()) + " --random 0");
    EXPECT_EQ(r.status, f.status) << r.output;
    if (f.fatal) {
      EXPECT_EQ(r.output, f.fatal);
      continue;
    }
    EXPECT_EQ(r.output, "");
    std::vector<uint8_t> box = read_snapshot(tmp.path() / "box.png");
    if (box.size() != 64000u) {
      ADD_FAILURE() << "no snapshot of the end-message box";
      continue;
    }
    EXPECT_EQ(letters.line(box, 128, 81).substr(0, 8), "*  Retry");
  }
}

TEST(FileCase, TheKitChecksAndDumpsWhateverTheCaseOfItsFileNames) {
  for (const Folder& f : folders) {
    SCOPED_TRACE(f.what);
    TempDir tmp;
    make_folder(f, tmp.path());
    Result r = run(quoted(bin_dir / "veldrask-kit") + " check " + quoted(tmp.path()));
    if (f.kit_error) {
      EXPECT_NE(r.status, 0);
      EXPECT_NE(r.output.find(f.kit_error), std::string::npos) << r.output;
    } else {
      EXPECT_EQ(r.status, 0) << r.output;
      EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
    }
  }
  // A dump reads the same files as the check, so one folder shows it.
  TempDir tmp;
  fs::create_directory(tmp.path() / "game");
  make_folder(folders[3], tmp.path() / "game");
  Result r = run(quoted(bin_dir / "veldrask-kit") + " dump " + quoted(tmp.path() / "game") + " -o " +
                 quoted(tmp.path() / "src"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(fs::exists(tmp.path() / "src/game.vgs"));
}

}  // namespace
