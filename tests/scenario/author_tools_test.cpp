// The author's tools around a built game: veldrask-kit test on a folder of
// key scripts, coverage from the replays' records, and the map of the world,
// all on the three rooms of tests/games/story.vgs.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs in dir, so the paths in args are relative to it. The tools repeat them as given, which lets
// the tests compare messages such as "story/tests/walk.keys" without knowing the temporary folder.
Process run_kit(const std::string& args, const fs::path& dir) {
  return run("cd " + shell_quoted(dir) + " && " + bin("veldrask-kit") + " " + args, dir);
}

Process replay(const std::string& args, const fs::path& dir) {
  return run("cd " + shell_quoted(dir) + " && " + bin("veldrask-replay") + " " + args, dir);
}

// A game's folder as an author keeps it: the source, its art and tests/.
struct GameFolder {
  // Declared ahead of dir, which is built from its path. The game is a folder inside it, so
  // builds, records and reports can go beside the source and not among it.
  TempDir scratch;
  fs::path dir = scratch.path() / "story";

  GameFolder() {
    fs::create_directories(dir / "tests");
    // A real copy, because a test appends to the source. The art is linked instead, so anything
    // written under dir / "art" would land in the shared folder.
    fs::copy_file(games_dir() / "story.vgs", dir / "game.vgs");
    fs::create_directory_symlink(games_dir() / "art", dir / "art");
  }
  void script(const std::string& name, const std::string& keys) const {
    write_file(dir / "tests" / name, keys);
  }
};

// Leaves the door's else and two of the ghost's answers unrun: the door is
// opened before anyone tries it, and the ghost is only asked once.
const char* const PART_OF_THE_STORY =
    "Enter \"go stairs\" Enter \"jump pit\" Enter Enter \"go pit\" Enter \"open door\" Enter \"go door\" "
    "Enter\n"
    "\"talk to ghost\" Enter \"2\"\n";

}  // namespace

// Follows one folder through the ways to call the test command: all scripts, scripts by name, with
// and without a built game or a snapshot folder. One failed expectation makes the status 1, but
// the other script is still played and counted.
TEST(KitTest, PlaysEveryScriptAndReportsTheOneThatFailed) {
  GameFolder game;
  game.script("walk.keys", std::string(PART_OF_THE_STORY) + "expect \"stay forever\"\n");
  // The stairs lead from the hall to the cellar, screen 2, so expecting the garden, screen 1, must
  // fail. It is the second line's first word, hence 2:1 in the report.
  game.script("wrong.keys", "Enter \"go stairs\" Enter\nexpect-screen garden\n");
  // Must not be taken for a script: the total below stays at one passed and one failed.
  game.script("notes.txt", "not a key script");

  // Without a built game, the kit builds the folder's source for the run.
  const Process all = run_kit("test story", game.scratch.path());
  EXPECT_EQ(all.status, 1) << all.err;
  EXPECT_THAT(all.out, HasSubstr("passed story/tests/walk.keys\n"));
  EXPECT_THAT(all.out,
              HasSubstr("FAILED story/tests/wrong.keys: an expectation failed\n"
                        "  story/tests/wrong.keys:2:1: expect-screen garden failed: the game is on screen "
                        "cellar (2), not garden (1)\n"
                        "    the text window is empty\n"));
  EXPECT_THAT(all.out, HasSubstr("\n1 passed, 1 failed\n"));

  // A script by name, against a game built beforehand.
  EXPECT_EQ(run_kit("build story/game.vgs -o built", game.scratch.path()).status, 0);
  // The name is given without folder or extension. The failing script next to it is not played, so
  // the status is 0.
  const Process one = run_kit("test story walk --game built", game.scratch.path());
  EXPECT_EQ(one.status, 0) << one.out << one.err;
  EXPECT_THAT(one.out, HasSubstr("1 passed, 0 failed\n"));
  EXPECT_THAT(one.out, Not(HasSubstr("wrong")));

  // The snapshots of each script in a folder of its name; without a folder
  // for them the kit says they were not kept.
  game.script("snaps.keys", "Enter snap title \"go stairs\" Enter snap cellar\n");
  const Process snaps = run_kit("test story snaps walk --snap-dir shots", game.scratch.path());
  EXPECT_EQ(snaps.status, 0) << snaps.out << snaps.err;
  // walk takes no snapshots itself, yet has a final one: the replay adds it when the keys run out.
  // With a folder per script the two finals don't overwrite each other.
  for (const char* shot : {"snaps/title", "snaps/cellar", "snaps/final", "walk/final"})
    EXPECT_FALSE(read_png(game.scratch.path() / "shots" / (std::string(shot) + ".png")).empty()) << shot;
  const Process unkept = run_kit("test story snaps", game.scratch.path());
  // Snapshots that are not kept bring a note and no failure.
  EXPECT_EQ(unkept.status, 0);
  EXPECT_THAT(unkept.out, HasSubstr("NOTE story/tests/snaps.keys:\n  veldrask-replay: the key script takes "
                                    "snapshots; without --snap-dir none are written\n"));

  const Process none = run_kit("test story missing", game.scratch.path());
  EXPECT_EQ(none.status, 1);
  EXPECT_THAT(none.err, HasSubstr("veldrask-kit test: missing: no such key script"));
}

// The percentages follow from the script. Of seven branches and answers it runs one of the door's
// two, both of the pit's and one of the ghost's three, which makes 4 of 7 or 57.1%. Of seven
// commands the ghost's look is left out, so 6 of 7 or 85.7%.
TEST(Coverage, CountsWhatRanAndNamesWhatNeverDid) {
  GameFolder game;
  game.script("walk.keys", PART_OF_THE_STORY);
  const fs::path& top = game.scratch.path();
  ASSERT_EQ(run_kit("build story/game.vgs -o built", top).status, 0);
  // Writes one record per script into runs, named after it: walk.keys gives the walk.cov used
  // further down.
  const Process tests = run_kit("test story --game built --coverage runs", top);
  ASSERT_EQ(tests.status, 0) << tests.out << tests.err;

  const Process report = run_kit("coverage built runs --html report.html", top);
  EXPECT_EQ(report.status, 0) << report.err;
  // Two branches of the door's if/else, two of the pit's if, three answers.
  EXPECT_THAT(report.out, HasSubstr("Branches and answers: 4 of 7 (57.1%)\n"));
  EXPECT_THAT(report.out, HasSubstr("Commands: 6 of 7 (85.7%)\n"));
  // Checks the count and the first four of the eight entries, in the order of their source lines.
  // The line numbers are those of story.vgs, so a line added there moves them.
  EXPECT_THAT(report.out, HasSubstr("Never run (8):\n"
                                    "  story/game.vgs:21: if door is open: its else never ran\n"
                                    "  story/game.vgs:21: print \"The door is shut.\": never ran\n"
                                    "  story/game.vgs:46: on look: never ran\n"
                                    "  story/game.vgs:50: answer \"Leave.\": never picked\n"));
  EXPECT_THAT(report.out,
              HasSubstr("story/game.vgs:20 on go: ran 1 time, branches and answers 1 of 2 (50.0%)\n"));
  const std::string html = read_file(top / "report.html");
  EXPECT_THAT(html, HasSubstr("<tr class=\"never\"><td class=\"n\">46</td><td class=\"n\">0</td>"));
  EXPECT_THAT(html, HasSubstr("on look { print &quot;A pale shape by the gate.&quot; }"));

  // A second record adds what the first left out.
  write_file(top / "more.keys",
             "Enter \"go door\" Enter \"open door\" Enter \"go door\" Enter \"look ghost\" Enter\n"
             "\"talk to ghost\" Enter \"3\" \"talk to ghost\" Enter \"1\"\n");
  // Going to the door while it is shut runs the else, looking at the ghost runs the missing
  // command, and answers 3 and 1 join the 2 from before: 4 + 1 + 2 makes all 7. Status 3 is the
  // usual end of a script that has no more keys.
  ASSERT_EQ(replay("--dir built --keys more.keys --coverage runs/more.cov", top).status, 3);
  const Process both = run_kit("coverage built runs", top);
  EXPECT_THAT(both.out, HasSubstr("from 2 replays"));
  EXPECT_THAT(both.out, HasSubstr("Branches and answers: 7 of 7 (100.0%)\n"));

  // Without its source map the game is reported by number.
  fs::rename(top / "built" / "game.vsm", top / "game.vsm");
  // Takes the first record alone, so that there is still something that never ran to report. A
  // missing source map costs the names and lines but not the report: the status stays 0 and the
  // notice goes to stderr.
  const Process numbers = run_kit("coverage built runs/walk.cov", top);
  EXPECT_EQ(numbers.status, 0);
  EXPECT_THAT(numbers.err, HasSubstr("no source map (game.vsm) in built"));
  EXPECT_THAT(numbers.out, HasSubstr("object 4 GHOST: command 0 (LOOK): never ran\n"));
  EXPECT_THAT(numbers.out, HasSubstr("object 4 GHOST: answer 1 \"Leave.\": never picked\n"));
}

// A record and a source map each belong to one exact GAME.DAT, since their counts and lines would
// point at the wrong places in any other. Both mismatches are tried here, then files that are no
// map or no record at all.
TEST(Coverage, RecordsAndMapsOfAnotherGameAreRefused) {
  GameFolder game;
  const fs::path& top = game.scratch.path();
  ASSERT_EQ(run_kit("build story/game.vgs -o built", top).status, 0);
  write_file(top / "walk.keys", "Enter \"go stairs\" Enter");
  ASSERT_EQ(replay("--dir built --keys walk.keys --coverage walk.cov", top).status, 3);
  // The same game with one more line: another GAME.DAT.
  write_file(game.dir / "game.vgs", read_file(game.dir / "game.vgs") + "object rock { name \"ROCK\" }\n");
  // Now there are two games: built, which walk.cov was recorded with, and other, from the longer
  // source.
  ASSERT_EQ(run_kit("build story/game.vgs -o other", top).status, 0);
  write_file(top / "garbage.cov", "hello\n");

  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"coverage other walk.cov",
       "veldrask-kit coverage: walk.cov: was recorded with another GAME.DAT than the game's"},
      {"coverage other walk.cov --map built/game.vsm",
       "veldrask-kit coverage: built/game.vsm: belongs to another GAME.DAT than the game's"},
      {"coverage built walk.cov --map nowhere.vsm",
       "veldrask-kit coverage: nowhere.vsm: cannot read the source map"},
      {"coverage built walk.cov --map walk.cov",
       "veldrask-kit coverage: walk.cov: not a source map of veldrask-kit build: line 1: not a source map"},
      {"coverage built garbage.cov",
       "veldrask-kit coverage: garbage.cov: not a coverage record of veldrask-replay"},
      {"coverage built story", "veldrask-kit coverage: story: no coverage records (*.cov) in this folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Process p = run_kit(c.args, top);
    EXPECT_EQ(p.status, 1);
    EXPECT_THAT(p.err, HasSubstr(c.message));
    // Exactly one newline: a refusal is a single line with no usage or follow-up errors after it.
    EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
  }
}

TEST(Map, ThreeRoomsAsDotPngAndSvg) {
  GameFolder game;
  const fs::path& top = game.scratch.path();
  ASSERT_EQ(run_kit("build story/game.vgs -o built", top).status, 0);
  const Process dot = run_kit("map built -o map.dot", top);
  ASSERT_EQ(dot.status, 0) << dot.err;
  // The opening that the three room nodes share, kept apart so the expected text below shows where
  // they differ.
  const std::string node = "[label=<<TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"2\">";
  // The complete file is compared, so the order of rooms and exits must be the same on each run.
  // Rooms come by number, then the exits; an exit that depends on a condition carries it on a
  // second line of its label, written as the \n escape of DOT.
  EXPECT_EQ(read_file(top / "map.dot"),
            "digraph world {\n"
            "  graph [rankdir=LR, fontname=\"Helvetica\"];\n"
            "  node [shape=plaintext, fontname=\"Helvetica\", fontsize=11];\n"
            "  edge [fontname=\"Helvetica\", fontsize=9];\n"
            "  screen0 " +
                node +
                "<TR><TD><B>hall</B></TD></TR><TR><TD>door, stairs</TD></TR></TABLE>>];\n"
                "  screen1 " +
                node +
                "<TR><TD><B>garden</B></TD></TR><TR><TD>ghost</TD></TR></TABLE>>];\n"
                "  screen2 " +
                node +
                "<TR><TD><B>cellar</B></TD></TR><TR><TD>pit</TD></TR></TABLE>>];\n"
                "  screen0 -> screen1 [label=\"GO DOOR\\nif door is open\"];\n"
                "  screen0 -> screen2 [label=\"GO STAIRS\"];\n"
                "  screen2 -> screen0 [label=\"GO PIT\"];\n"
                "}\n");

  // From the source, and without the source map: the names are the data's.
  ASSERT_EQ(run_kit("map story/game.vgs -o from_source.dot", top).status, 0);
  // A map straight from the source must match the one from the built game to the byte.
  EXPECT_EQ(read_file(top / "from_source.dot"), read_file(top / "map.dot"));
  // Without the source map there is nothing left to name the rooms or the flag: hall becomes
  // "screen 0" and open becomes c1. The objects keep the capital names stored in GAME.DAT, which
  // is given here as a file instead of its folder.
  fs::remove(top / "built" / "game.vsm");
  ASSERT_EQ(run_kit("map built/GAME.DAT -o numbers.dot", top).status, 0);
  EXPECT_THAT(read_file(top / "numbers.dot"),
              HasSubstr("<B>screen 0</B></TD></TR><TR><TD>DOOR, STAIRS</TD>"));
  EXPECT_THAT(read_file(top / "numbers.dot"), HasSubstr("[label=\"GO DOOR\\nif DOOR is c1\"]"));

  const Process png = run_kit("map story/game.vgs -o map.png", top);
  ASSERT_EQ(png.status, 0) << png.err;
  const Image picture = read_png(top / "map.png");
  // A lower bound and no exact size, enough to tell a drawn map from an empty picture while
  // leaving the layout free to change.
  EXPECT_GT(picture.width, 200);
  EXPECT_GT(picture.height, 50);

  ASSERT_EQ(run_kit("map story/game.vgs -o map.svg", top).status, 0);
  const std::string svg = read_file(top / "map.svg");
  EXPECT_THAT(svg, HasSubstr("<svg"));
  EXPECT_THAT(svg, HasSubstr(">hall</text>"));
  // The backgrounds travel inside the file: every reference is to data.
  size_t references = 0;
  // Steps through the references one by one. The 6 skips href=" itself and the 22 is the length of
  // the prefix compared, so a link to a file on disk would fail here and the picture would not
  // survive being moved.
  for (size_t at = svg.find("href=\""); at != std::string::npos;
       at = svg.find("href=\"", at + 1), ++references)
    EXPECT_EQ(svg.compare(at + 6, 22, "data:image/png;base64,"), 0) << svg.substr(at, 60);
  // Guards the loop above, which would pass without checking anything if the file held no
  // references.
  EXPECT_EQ(references, 3u) << "the hall's, the garden's and the cellar's black one";

  // The output's extension picks the format. An unknown one is a mistake in the command line,
  // hence status 2 and not the 1 of a run that failed.
  const Process bad = run_kit("map built -o map.jpg", top);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "veldrask-kit map: map.jpg: a map is written as .dot, .svg or .png\n");
}
