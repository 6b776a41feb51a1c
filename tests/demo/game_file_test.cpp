// The demo as one game file (NAME.veldrask): played from it by every front
// end as from its folder, its walkthrough to the end, and refused with one
// line, the same on each, when the file is damaged. The files are packed
// here from the built demo folder.
#include <gtest/gtest.h>

#include <functional>

#include "demo_game_file.h"

using namespace demo_test;

namespace {

using Files = PackedFiles;

Result replay(const fs::path& dir, const fs::path& game, const std::string& more = "") {
  return run("cd " + quoted(dir) + " && " + quoted(bin_dir / "veldrask-replay") + " --dir " + quoted(game) +
             " --random 0 " + more);
}

// The same pictures as from the folder, and the saves filed where the
// folder's go.
TEST(GameFile, PlaysAsItsFolderWhateverTheCaseOfItsNames) {
  TempDir tmp;
  write_file(tmp.path() / "death.keys", death_keys);
  const std::string keys = "--keys death.keys --snap-dir ";
  fs::create_directory(tmp.path() / "folder");
  ASSERT_EQ(replay(tmp.path(), demo_dir, keys + "folder --save-dir folder/saves").status, 0);
  const std::vector<uint8_t> box = read_snapshot(tmp.path() / "folder/box.png");
  ASSERT_EQ(box.size(), 64000u);
  // The autosave names the game's folder of saves: the same, however the
  // game was opened.
  std::vector<std::string> saves;
  for (const auto& e : fs::recursive_directory_iterator(tmp.path() / "folder/saves"))
    saves.push_back(fs::relative(e.path(), tmp.path() / "folder").string());
  ASSERT_FALSE(saves.empty());

  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> rename;
  } cases[] = {
      {"the names as the folder has them", [](const std::string& n) { return n; }},
      {"in lower case",
       [](std::string n) {
         for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
         return n;
       }},
      {"in upper case",
       [](std::string n) {
         for (char& c : n) c = char(std::toupper(static_cast<unsigned char>(c)));
         return n;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = demo_files();
    for (format::PackageFile& f : files) f.name = c.rename(f.name);
    write_game_file(files, tmp.path() / "demo.veldrask");
    fs::create_directory(tmp.path() / "snaps");
    const Result r = replay(tmp.path(), "demo.veldrask", keys + "snaps --save-dir snaps/saves");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(read_snapshot(tmp.path() / "snaps/box.png") == box);
    for (const std::string& save : saves) EXPECT_TRUE(fs::exists(tmp.path() / "snaps" / save)) << save;
    fs::remove_all(tmp.path() / "snaps");
  }
}

// Started in a folder that holds the same game loose (here with a GAME.DAT
// cut short, so that playing it would show), the game file given is played.
TEST(GameFile, GivenBesideALooseFolderOfTheGameIsTheOnePlayed) {
  TempDir tmp;
  for (const format::PackageFile& f : demo_files()) write_file(tmp.path() / f.name, "");
  write_game_file(demo_files(), tmp.path() / "demo.veldrask");
  write_file(tmp.path() / "death.keys", death_keys);
  const std::string keys = "--keys death.keys --snap-dir .";
  const Result loose = replay(tmp.path(), ".", keys);
  EXPECT_EQ(loose.status, 1);
  EXPECT_EQ(loose.output, "2 Error while reading main game file....exiting\n");
  const Result packed_game = replay(tmp.path(), "demo.veldrask", keys);
  EXPECT_EQ(packed_game.status, 0) << packed_game.output;
  EXPECT_EQ(read_snapshot(tmp.path() / "box.png").size(), 64000u);
}

TEST(GameFile, TheWalkthroughWinsTheGameFromItsGameFile) {
  TempDir tmp;
  write_game_file(demo_files(), tmp.path() / "The Keep.veldrask");
  fs::create_directory(tmp.path() / "folder");
  fs::create_directory(tmp.path() / "file");
  const std::string walkthrough = " --keys " + quoted(source_dir / "games/demo/walkthrough.keys");
  // The same game step by step: the same trace (each file opened by the
  // same name, each frame, each tone) and the same victory screen.
  const Result folder =
      replay(tmp.path(), demo_dir, walkthrough + " --snap-dir folder --trace folder/trace.jsonl");
  ASSERT_EQ(folder.status, 0) << folder.output;
  const Result file =
      replay(tmp.path(), "The Keep.veldrask", walkthrough + " --snap-dir file --trace file/trace.jsonl");
  ASSERT_EQ(file.status, 0) << file.output;
  for (const char* name : {"final.png", "trace.jsonl"}) {
    SCOPED_TRACE(name);
    const std::string played = read_file(tmp.path() / "file" / name);
    EXPECT_FALSE(played.empty());
    EXPECT_TRUE(played == read_file(tmp.path() / "folder" / name));
  }
}

// What the replay reads of the game beside the engine comes from the game
// file too: the coverage record names the same GAME.DAT as the folder's, and
// expectations go by number, since a game file carries no source map.
TEST(GameFile, TheReplayReadsItsGameFromTheGameFileToo) {
  TempDir tmp;
  write_game_file(demo_files(), tmp.path() / "demo.veldrask");
  write_file(tmp.path() / "numbers.keys", "Enter\nexpect-screen 0\nF10 \"y\"\n");
  write_file(tmp.path() / "names.keys", "Enter\nexpect-screen cell\n");
  const Result folder = replay(tmp.path(), demo_dir, "--keys numbers.keys --coverage folder.cov");
  ASSERT_EQ(folder.status, 0) << folder.output;
  const Result file = replay(tmp.path(), "demo.veldrask", "--keys numbers.keys --coverage file.cov");
  ASSERT_EQ(file.status, 0) << file.output;
  EXPECT_EQ(read_file(tmp.path() / "file.cov"), read_file(tmp.path() / "folder.cov"));
  const Result named = replay(tmp.path(), "demo.veldrask", "--keys names.keys");
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(
      named.output,
      "names.keys:2:15: 'cell' names a screen, but a game file carries no source map (game.vsm); give its "
      "number\n");
}

// Each kind of damage, refused by each front end with the same one line:
// the file as the player named it, then the rule. The status is that of a
// game without GAME.DAT.
TEST(GameFile, ADamagedOneIsRefusedWithOneLineOnEveryFrontEnd) {
  struct Case {
    const char* what;
    std::function<void(Files&)> damage;  // null: not a zip at all
    const char* rule;
  } cases[] = {
      {"not a zip", nullptr, "not a zip file"},
      {"too many entries",
       [](Files& f) {
         for (int i = 0; i < 60; ++i) f.push_back({"extra" + std::to_string(i), {1}});
       },
       "71 entries, more than the 64 a game file may hold"},
      {"an entry too large",
       [](Files& f) {
         f.push_back({"huge", std::vector<uint8_t>((64u << 20) + 1)});
       },
       "entry 'huge' is 67108865 bytes, more than the 67108864 an entry may hold"},
      {"a name outside itself",
       [](Files& f) {
         f.push_back({"art/../../GAME.DAT", {1}});
       },
       "entry 'art/../../GAME.DAT' leaves the package"},
      {"a name twice",
       [](Files& f) {
         f.push_back({"game.dat", f[0].bytes});
       },
       "2 entries named GAME.DAT"},
      {"no GAME.DAT", [](Files& f) { f.erase(f.begin()); }, "no GAME.DAT"},
      {"a broken card", [](Files& f) { f.back().bytes = {'<', 'i', 'f', 'i', 'n', 'd', 'e', 'x', '>'}; },
       "game.iFiction is broken: "},
  };
  const std::string players[] = {
      quoted(bin_dir / "veldrask-replay") + " --dir",
      quoted(bin_dir / "veldrask-text") + " </dev/null",
      // No display: the message box the desktop adds cannot open and keep
      // the test waiting.
      "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " + quoted(bin_dir / "veldrask"),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const fs::path file = tmp.path() / "bad game.veldrask";
    if (c.damage) {
      Files files = demo_files();
      c.damage(files);
      write_game_file(files, file);
    } else {
      write_file(file, "GAME.DAT and the rest");
    }
    for (const std::string& player : players) {
      SCOPED_TRACE(player);
      const Result r = run("cd " + quoted(tmp.path()) + " && " + player + " 'bad game.veldrask'");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.output.rfind(std::string("bad game.veldrask: ") + c.rule, 0), 0u) << r.output;
      EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
  }
}

// Without a game named or in the current folder, the player looks beside
// itself: a copy of it with game files beside it shows which one it took,
// or that it could not choose. No display: it stops before its window.
TEST(GameFile, BesideThePlayerTheOneGameFileIsTakenAndSeveralAreRefused) {
  TempDir tmp;
  const fs::path beside = tmp.path() / "program", nowhere = tmp.path() / "nowhere";
  fs::create_directories(beside);
  fs::create_directories(nowhere);
  fs::copy_file(bin_dir / "veldrask", beside / "veldrask");
  const std::string player = "cd " + quoted(nowhere) +
                             " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " +
                             quoted(beside / "veldrask");
  write_file(beside / "b.veldrask", "not a zip");
  Result r = run(player);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, (beside / "b.veldrask").string() + ": not a zip file\n");
  write_file(beside / "a.veldrask", "not a zip");
  r = run(player);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            beside.string() +
                ": 2 game files (a.veldrask, b.veldrask) and no way to tell which to play: name one\n");
}

// A new build comes as a folder, also to a game started from a game file;
// after one that could not be read, the game plays on with the game file's
// files, the end picture it opens later among them.
TEST(GameFile, AReloadTakesAFolderAndAFailedOneLeavesTheGameFilesFiles) {
  TempDir tmp;
  write_game_file(demo_files(), tmp.path() / "demo.veldrask");
  fs::create_directory(tmp.path() / "empty");
  fs::create_directory(tmp.path() / "folder");
  write_file(tmp.path() / "death.keys", death_keys);
  ASSERT_EQ(replay(tmp.path(), demo_dir, "--keys death.keys --snap-dir folder").status, 0);
  const std::vector<uint8_t> box = read_snapshot(tmp.path() / "folder/box.png");
  ASSERT_EQ(box.size(), 64000u);
  struct Case {
    fs::path build;
    int status;  // 5: the reload was not taken
  } cases[] = {{demo_dir, 0}, {tmp.path() / "empty", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build.string());
    std::string keys = death_keys;
    keys.replace(keys.find("Enter"), 5, "Enter reload \"" + c.build.string() + "\"");
    write_file(tmp.path() / "reload.keys", keys);
    fs::remove_all(tmp.path() / "snaps");
    fs::create_directory(tmp.path() / "snaps");
    const Result r = replay(tmp.path(), "demo.veldrask", "--keys reload.keys --snap-dir snaps");
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_TRUE(read_snapshot(tmp.path() / "snaps/box.png") == box) << r.output;
  }
}

}  // namespace
