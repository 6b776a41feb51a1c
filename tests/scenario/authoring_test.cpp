// An author's first steps: the complete example of docs/authoring.md, built
// and played as it stands, and the kit's answers to the slips a newcomer
// makes on the command line.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::HasSubstr;

namespace {

// The first fenced block after the heading.
std::string example_of(const std::string& doc, const std::string& heading) {
  // The heading is matched as plain text, number and all, so renumbering a section of the guide
  // breaks the lookup here.
  const size_t at = doc.find(heading);
  // An empty result never passes unnoticed: each test that calls this first asserts that the block
  // holds a phrase it expects.
  if (at == std::string::npos) return "";
  // The opening fence must be bare. The search wants a newline straight after the three backticks,
  // so a fence with a language tag would not match. The 4 steps over those four characters, and
  // the same search from there finds the closing fence.
  const size_t start = doc.find("```\n", at) + 4;
  return doc.substr(start, doc.find("```\n", start) - start);
}

// The folder is quoted but args goes to the shell as written, so one string can carry several
// arguments. Running inside the folder lets the tests use bare names, which is why the expected
// messages begin with "game.vgs:" and no path.
Process run_kit(const std::string& args, const fs::path& dir) {
  return run("cd " + shell_quoted(dir) + " && " + bin("veldrask-kit") + " " + args, dir);
}

}  // namespace

TEST(Authoring, TheGuidesCompleteExampleBuildsAndPlaysToTheEnd) {
  const std::string source = example_of(read_file(fs::path(VELDRASK_SOURCE_DIR) / "docs" / "authoring.md"),
                                        "## 1. A complete small game");
  ASSERT_THAT(source, HasSubstr("object ghost"));
  // The art the example names, taken from the test games' pictures.
  TempDir folder;
  const fs::path art_dir = games_dir() / "art";
  // Each pair is the name the guide uses, then the test picture that stands in for it. Several
  // differ, such as cellar.png from hall.png. A picture added to the guide's example needs a pair
  // here, since the folder starts empty.
  const std::pair<const char*, const char*> files[] = {{"palette.gpl", "palette.gpl"},
                                                       {"letters.bdf", "letters.bdf"},
                                                       {"title.png", "title.png"},
                                                       {"freedom.png", "title.png"},
                                                       {"skull.png", "skull.png"},
                                                       {"cellar.png", "hall.png"},
                                                       {"garden.png", "garden.png"},
                                                       {"key.png", "key.png"},
                                                       {"door_closed.png", "door_closed.png"},
                                                       {"door_open.png", "door_open.png"},
                                                       {"ghost.png", "lamp_on.png"}};
  for (auto [name, from] : files) fs::copy_file(art_dir / from, folder.path() / name);
  write_file(folder.path() / "game.vgs", source);

  const Process built = run_kit("build game.vgs -o out", folder.path());
  // Everything below plays or checks the out folder, so a failed build stops the test here.
  ASSERT_EQ(built.status, 0) << built.err;
  // Warnings leave the status at 0, so the empty error output has to be checked separately.
  EXPECT_EQ(built.err, "") << "the example builds without a warning";
  const Process checked = run_kit("check out", folder.path());
  EXPECT_EQ(checked.status, 0) << checked.out;

  Player player(folder.path() / "out");
  // The first Enter leaves the title. The digits choose answers in the ghost's dialog and take no
  // Enter. After the 2 the player is back at the prompt, where "ask spirit" opens the talk again
  // for the 1 that wins.
  const Replay r = player.play(
      "Enter \"take key\" Enter \"go door\" Enter \"unlock door with key\" Enter \"look door\" Enter\n"
      "snap cellar \"go door\" Enter \"talk to ghost\" Enter \"2\" \"ask spirit\" Enter \"1\" snap won",
      "--random 0");
  // The keys run out while the game still waits on its last screen, which gives 3; a game that was
  // left properly gives 0.
  EXPECT_EQ(r.status, 3) << r.err;
  // The letter shapes come from the game just built, so the screen is read with the set it was
  // drawn in.
  const Letters letters(folder.path() / "out" / "CHAR.DAT");
  EXPECT_THAT(window_text(letters, r.snap("cellar")),
              HasSubstr("go door\nThe door is shut.\nunlock door with key\n"
                        "The lock gives with a groan.\nlook door\nThe door stands open.\n"))
      << "the key was taken, or the lock would not give";
  EXPECT_EQ(letters.text(r.snap("won"), 0, 39), " YOU ARE FREE AT LAST");

  // The guide's test of the same game passes as the guide shows it.
  const std::string keys = example_of(read_file(fs::path(VELDRASK_SOURCE_DIR) / "docs" / "authoring.md"),
                                      "## 14. Testing a game with veldrask-replay");
  ASSERT_THAT(keys, HasSubstr("expect-end victory"));
  fs::create_directory(folder.path() / "tests");
  write_file(folder.path() / "tests" / "cellar.keys", keys);
  // The count in the output shows that the one keys file under tests was found and run, which the
  // status alone would not tell.
  const Process tested = run_kit("test . --game out", folder.path());
  EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
  EXPECT_THAT(tested.out, HasSubstr("1 passed, 0 failed"));
}

// The guide's example of a game's own words builds without a finding and
// writes GAME.TXT.
TEST(Authoring, TheGuidesOwnWordsExampleBuilds) {
  const std::string words = example_of(read_file(fs::path(VELDRASK_SOURCE_DIR) / "docs" / "authoring.md"),
                                       "## 13. A game's own words");
  ASSERT_THAT(words, HasSubstr("replies {"));
  TempDir folder;
  // The guide's block is only a fragment, so verbs, a screen and an object are put around it to
  // make a game that builds.
  write_file(folder.path() / "game.vgs",
             "verb look \"LOOK\"\nverb go \"GO\"\nscreen cellar none\n"
             "object door { name \"DOOR\", \"NORTH\" screen cellar }\n" +
                 words + "\nifid \"5B0E3C1A-2F4D-4C6B-8A7E-9D1F0B2C3A4E\"\n");
  const Process built = run_kit("build game.vgs -o out", folder.path());
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");
  EXPECT_TRUE(fs::exists(folder.path() / "out" / "GAME.TXT"));
}

// All parts share one folder and each rewrites game.vgs, so a build must follow directly on the
// source it is meant for.
TEST(Authoring, SlipsOnTheCommandLineGetOneClearAnswer) {
  TempDir folder;
  // The source has to exist, or "check game.vgs" would be answered as a missing file instead of as
  // an unbuilt game.
  write_file(folder.path() / "game.vgs",
             "verb look \"LOOK\"\nscreen room none\nobject lamp { name \"LAMP\" }\n");
  // The current folder holds no game files; a mistyped folder must not make
  // the kit report on them.
  struct Case {
    const char* args;
    // A path that cannot be used gives 1, a command line that cannot be understood gives 2.
    int status;
    // Both streams are compared whole, so an extra line fails too. The check command reports on
    // standard output, dump on standard error.
    const char* out;
    const char* err;
  } cases[] = {
      {"check no-such-folder", 1, "no-such-folder: error: no such game folder or file\n", ""},
      {"check game.vgs", 1,
       "game.vgs: error: is a game source; build it first (veldrask-kit build game.vgs -o DIR) and give the "
       "folder DIR\n",
       ""},
      {"dump no-such-folder -o src", 1, "", "no-such-folder: error: no such game folder or file\n"},
      {"biuld game.vgs -o out", 2, "",
       "veldrask-kit: unknown subcommand 'biuld'; the subcommands are build, play, dump, check, pack, "
       "unpack, "
       "test, map, coverage, gfx, font, cover, release, index\n"
       "Run with --help for more information.\n"},
  };
  for (const Case& c : cases) {
    const Process p = run_kit(c.args, folder.path());
    EXPECT_EQ(p.status, c.status) << c.args;
    EXPECT_EQ(p.out, c.out) << c.args;
    EXPECT_EQ(p.err, c.err) << c.args;
  }
  // The failed dump must not leave its output folder behind.
  EXPECT_FALSE(fs::exists(folder.path() / "src"));

  // A missing closing brace is one error, at the brace left open, not also
  // a game without objects.
  write_file(folder.path() / "game.vgs",
             "verb look \"LOOK\"\nscreen room none\nobject lamp { name \"LAMP\" on look { print \"x\" }\n");
  const Process p = run_kit("build game.vgs -o out", folder.path());
  EXPECT_EQ(p.status, 1);
  // Column 13 is the brace after "object lamp ". The only closing brace on the line ends the "on
  // look" block, so the object's own stays open.
  EXPECT_EQ(p.err, "game.vgs:3:13: error: the '{' of object 'lamp' is never closed\n");

  // Letters the letter set lacks, typed by a word processor's habit, would
  // vanish from the screen without a word.
  write_file(
      folder.path() / "game.vgs",
      "verb look \"LOOK\", \"CAF\xC3\x89\"\nscreen room none\nobject lamp { name \"LAMP\" screen room\n"
      "  on look { print \"It\xE2\x80\x99s {lit}.\" print raw \"\\x7F\" dialog { answer \"S\xC3\xAD\" { } } "
      "}\n}\nifid \"5B0E3C1A-2F4D-4C6B-8A7E-9D1F0B2C3A4E\"\n");
  // Columns count bytes: the curly apostrophe takes three, which puts the answer's opening quote
  // at 68 and not 66. The braces of {lit} are reported as plain characters, each missing character
  // is listed in one warning per text, and the raw \x7F draws none.
  const Process warned = run_kit("build game.vgs -o out", folder.path());
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(
      warned.err,
      "game.vgs:1:19: warning: word 'CAF\xC3\x89' has '\xC3\x89', which cannot be typed, so it never "
      "matches\n"
      "game.vgs:4:19: warning: the letter set has no '\xE2\x80\x99', '{', '}' (only ' ' to 'z'); nothing is "
      "shown for it\n"
      "game.vgs:4:68: warning: the letter set has no '\xC3\xAD' (only ' ' to 'z'); nothing is shown for "
      "it\n");

  // A room picture that reaches below row 108 is drawn over the text.
  fs::copy_file(games_dir() / "art" / "lamp_on.png", folder.path() / "lamp.png");
  write_file(
      folder.path() / "game.vgs",
      "verb look \"LOOK\"\nscreen room \"lamp.png\" at 0, 90\nobject lamp { name \"LAMP\" screen room\n"
      "  condition lit \"lamp.png\" at 100, 86\n  condition out \"lamp.png\" at 100, 85\n}\n"
      "ifid \"5B0E3C1A-2F4D-4C6B-8A7E-9D1F0B2C3A4E\"\n");
  const Process low = run_kit("build game.vgs -o out", folder.path());
  EXPECT_EQ(low.status, 0);
  EXPECT_EQ(
      low.err,
      "game.vgs:2:13: warning: lamp.png: the picture reaches into the text window (rows 109 to 199), where "
      "every redraw paints over the text\n"
      "game.vgs:4:17: warning: lamp.png: the picture reaches into the text window (rows 109 to 199), where "
      "every redraw paints over the text\n");
}
