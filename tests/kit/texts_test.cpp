// The kit and a game's own words: the source statements become GAME.TXT,
// checked by the engine's reader with the findings at their source lines;
// build writes the file only for a game that has texts, and check and dump
// read it back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "compile.h"
#include "gamefile.h"
#include "kit.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char* const GAME =
    "verb look \"LOOK\"\nscreen hall none\nscreen yard none\nobject lamp { name \"LAMP\", \"OIL LAMP\" }\n";

// The name t.vgs is what the messages carry; the text itself comes from source. The compile result
// and the files are dropped, so a test judges by the messages alone.
std::string findings(const std::string& source) {
  kit::Diagnostics d;
  kit::GameFiles f;
  kit::compile_text("t.vgs", source, ".", d, f);
  return d.text();
}

// The unnamed stream closes at the end of its statement, so the source is on disk before run_build
// opens it. It also replaces the game.vgs of an earlier call, which lets one test build several
// versions into the same out. The folder dir must exist already; error text is dropped and the
// exit status returned.
int build(const std::string& source, const fs::path& dir, const fs::path& out) {
  std::ofstream(dir / "game.vgs") << source;
  std::ostringstream err;
  return kit::run_build((dir / "game.vgs").string(), out.string(), err);
}

}  // namespace

// Columns count from 1 in the added text. In the cellar case the word enter begins at column 20,
// and the message says 'enter 2' because cellar is the third screen, after 0 and 1. Some findings
// point at the statement, others at the string inside it, such as column 7 for the text after
// intro.
TEST(KitTexts, TheEnginesRulesAreReportedAtTheSourceLine) {
  struct Case {
    std::string source, expected;
  } cases[] = {
      {"exit_question \"A\" \"B\"\n  \"C\" \"D\"\n",
       "t.vgs:5:1: error: 'exit_question' has more than 3 rows; its box holds 3"},
      {"title text \"" + std::string(41, 'X') + "\"\n",
       "t.vgs:5:1: error: a row of 'title' has 41 letters; the title screen's row holds 40"},
      {"replies {\n  no_verb \"Hm.\"\n  nag \"Stop {line}\"\n}\n",
       "t.vgs:7:3: error: {line} stands only in the replies to a typed line"},
      {"screen cellar none enter \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\"\n",
       "t.vgs:5:20: error: 'enter 2' has more than 6 rows; the text window above the command line holds 6"},
      {"aliases {\n  \"L\" -> \"LOOK AROUND\"\n  \"l\" -> \"LOOK\"\n}\n",
       "t.vgs:7:3: error: an alias for 'L' is given twice (first on line 3)"},
      {"aliases { \"S\" -> key F7 }\n",
       "t.vgs:5:22: error: an alias cannot stand for the key 'F7'; the keys are Esc, F1 to F5 and F10"},
      {"intro raw \"one\\ntwo\"\n", "t.vgs:5:7: error: a raw string of a game's text is one row"},
      {"intro \"one|two\"\n", "t.vgs:5:7: error: a game's text cannot hold '|'"},
      {"aliases { \"L = X\" -> \"LOOK\" }\n",
       "t.vgs:5:11: error: the line an alias stands in for cannot hold '='"},
      {"intro \"Caf\xC3\xA9\"\n", "t.vgs:5:1: error: byte 0xC3 is no letter"},
      {"victory \"a\"\nvictory \"b\"\n", "t.vgs:6:1: error: the victory is given twice"},
      {"replies { shout \"HEY\" }\n", "t.vgs:5:11: error: unknown group of replies 'shout'"},
      {"articles \"THE\", \"\"\n", "t.vgs:5:17: error: an article cannot be empty"},
      {"endmsg 1 none text \"1\" \"2\" \"3\" \"4\" \"5\"\n",
       "t.vgs:5:15: error: 'end 1' has more than 4 rows; an end picture's text holds 4"},
  };
  for (const Case& c : cases) {
    // Each case is compiled from scratch, and its message is searched for among the findings, so
    // further findings do not fail it.
    const std::string got = findings(GAME + c.source);
    EXPECT_NE(got.find(c.expected), std::string::npos) << c.source << "\ngot:\n" << got;
  }
}

// Each text is wrapped at the width of its place (the exit question at its
// box's 17 letters); the spaces inside a row stay, for rows set out in columns.
TEST(KitTexts, TextsAreLaidOutForThePlaceTheyAreShownIn) {
  kit::Diagnostics d;
  kit::GameFiles f;
  ASSERT_TRUE(kit::compile_text("t.vgs",
                                std::string(GAME) +
                                    "exit_question \"Do you really want to leave now?\"\n"
                                    "help_title \"  Up   Down\"\n"
                                    "endmsg 2 none text \"You fell into the pit and were never "
                                    "seen again.\"\n",
                                ".", d, f))
      << d.text();
  // Stops the test before an empty game_txt is dereferenced below.
  ASSERT_TRUE(f.game_txt);
  const std::string text(f.game_txt->begin(), f.game_txt->end());
  // "Do you really" has 13 letters and " want" would make 18, one more than the box's 17, so the
  // row breaks there; "want to leave" breaks before "now?" for the same reason. The bar of each
  // further row stands under the colon.
  EXPECT_NE(text.find("exit_question: Do you really\n             | want to leave\n             | now?\n"),
            std::string::npos)
      << text;
  // Three spaces follow the colon: the first separates key and text, the other two begin the row
  // itself.
  EXPECT_NE(text.find("help_title:   Up   Down\n"), std::string::npos) << "spaces kept inside a row:\n"
                                                                       << text;
  // This place is wider than the exit box: the first row has 36 letters, and " seen" would make it
  // 41.
  EXPECT_NE(text.find("end 2: You fell into the pit and were never\n     | seen again.\n"), std::string::npos)
      << text;
}

TEST(KitTexts, ArticlesAddNamesAfterTheObjectsOwn) {
  test_support::TempDir tmp("veldrask-kit-texts");
  ASSERT_EQ(build(std::string(GAME) + "articles \"THE\" \"A\"\n", tmp.path(), tmp.path() / "out"), 0);
  kit::Diagnostics d;
  const kit::DGame g = kit::read_game((tmp.path() / "out").string(), d);
  ASSERT_FALSE(g.objects.empty());
  // The object's own two names come first, then both names for THE, then both for A: 2 + 2 x 2 =
  // 6. The article is put in front as it is, hence "A OIL LAMP".
  EXPECT_EQ(g.objects[0].names, (std::vector<std::string>{"LAMP", "OIL LAMP", "THE LAMP", "THE OIL LAMP",
                                                          "A LAMP", "A OIL LAMP"}));
  EXPECT_FALSE(fs::exists(tmp.path() / "out" / "GAME.TXT")) << "articles are names in GAME.DAT";

  // dump finds the articles again and leaves the added names out.
  std::ostringstream err;
  // The way back: the game is turned into source again, which must show the two articles and the
  // two original names, not the six stored ones.
  ASSERT_EQ(kit::run_dump((tmp.path() / "out").string(), (tmp.path() / "src").string(), err), 0) << err.str();
  const std::string source = test_support::read_file(tmp.path() / "src" / "game.vgs");
  EXPECT_NE(source.find("articles \"THE\", \"A\"\n"), std::string::npos) << source;
  EXPECT_NE(source.find("  name \"LAMP\", \"OIL LAMP\"\n"), std::string::npos) << source;
}

// The builds share one output folder, and each step depends on what the one before left there, so
// their order matters.
TEST(KitTexts, BuildWritesTheFileOnlyForAGameWithTextsAndRemovesOnlyItsOwn) {
  test_support::TempDir tmp("veldrask-kit-texts");
  const fs::path out = tmp.path() / "out";
  ASSERT_EQ(build(GAME, tmp.path(), out), 0);
  EXPECT_FALSE(fs::exists(out / "GAME.TXT"));

  ASSERT_EQ(build(std::string(GAME) + "window \"Lamp\"\n", tmp.path(), out), 0);
  // Compares from the word window to the end of the file, so whatever stands ahead of it is left
  // out. If the word were missing, substr would throw.
  EXPECT_EQ(test_support::read_file(out / "GAME.TXT")
                .substr(test_support::read_file(out / "GAME.TXT").find("window")),
            "window: Lamp\n");
  ASSERT_EQ(build(GAME, tmp.path(), out), 0);
  EXPECT_FALSE(fs::exists(out / "GAME.TXT")) << "the texts are gone from the source, and so is the file";

  // The build before this removed GAME.TXT, so the handwritten file is now the only one of that
  // name in either case.
  std::ofstream(out / "game.txt") << "window: By hand\n";
  ASSERT_EQ(build(GAME, tmp.path(), out), 0);
  EXPECT_TRUE(fs::exists(out / "game.txt")) << "a file the author wrote stays";
  ASSERT_EQ(build(std::string(GAME) + "window \"Lamp\"\n", tmp.path(), out), 0);
  EXPECT_FALSE(fs::exists(out / "game.txt")) << "no namesake may stand beside the file the engine would read";
  EXPECT_TRUE(fs::exists(out / "GAME.TXT"));
}

TEST(KitTexts, CheckReadsTheFileWithTheEnginesRules) {
  test_support::TempDir tmp("veldrask-kit-texts");
  const fs::path out = tmp.path() / "out";
  ASSERT_EQ(build(GAME, tmp.path(), out), 0);
  std::ofstream(out / "GAME.TXT")
      << "# by hand\nenter 1: The yard.\nenter 2: Nowhere.\nvictory: A|B\nnag: ~\n";
  std::ostringstream report;
  EXPECT_EQ(kit::run_check(out.string(), report), 1);
  const std::string name = (out / "GAME.TXT").string();
  // The report may also speak of other files, so just the lines naming GAME.TXT are kept.
  // Comparing them whole shows that there are two findings and no third.
  std::string about_texts;
  std::istringstream lines(report.str());
  for (std::string line; std::getline(lines, line);)
    if (line.find("GAME.TXT") != std::string::npos) about_texts += line + "\n";
  EXPECT_EQ(about_texts, name + ":3: error: enter 2: the game has no screen 2 (its screens are 0 to 1)\n" +
                             name + ":5: error: the letter set has no '~' (it has ' ' to 'z')\n");
}

// check says from the data what build says from the source, by number.
TEST(KitCheck, WarnsAboutTheGameAsItIsPlayed) {
  // The exit is object 1, so the objects a case adds are 2 and 3, the numbers in the warnings.
  // Verbs count from 1 too, but screens, commands and procedures count from 0: hall is screen 0
  // and yard screen 1.
  const std::string room =
      "verb look \"LOOK\"\nverb go \"GO\"\nscreen hall none\nscreen yard none\n"
      "object exit { name \"EXIT\" screen hall on go { goscr yard } }\n";
  struct Case {
    std::string source, expected;
  } cases[] = {
      {room + "object a { name \"DOOR\" screen hall }\nobject b { name \"GATE\", \"DOOR\" screen hall }\n",
       "warning: screen 0: object 2 \"DOOR\" and object 3 \"GATE\" share the name \"DOOR\"; where both are, "
       "object 2, the first, answers to it, never object 3\n"},
      {room + "object a { name \"KEY\" screen hall on look { orf self carried } }\nobject b { name \"KEY\" "
              "screen yard }\n",
       "warning: screen 1: object 2 \"KEY\" and object 3 \"KEY\" share the name \"KEY\""},
      {"verb look \"LOOK\", \"L\"\nverb list \"LIST\", \"L\"\nscreen s none\nobject o { }\n",
       "warning: verbs 1 and 2 share the word \"L\"; verb 1 always takes it\n"},
      {room + "object a { name \"A\" screen hall on look { goscr yard print \"x\" } }\n",
       "warning: object 2 \"A\", command 0, procedure 1: never runs; procedure 0 (goscr) ends the command "
       "before it\n"},
      {room + "object a { name \"A\" screen hall on look { print \"1\\n2\\n3\\n4\\n5\\n6\\n7\" } }\n",
       "warning: object 2 \"A\", command 0, procedure 0: the text takes 7 rows; the text window shows 6 "
       "above the "
       "command line, so the first ones scroll away unread\n"},
      {room + "object a { name \"A\" screen hall on look { print \"x\" endmsg } }\n",
       "warning: object 2 \"A\", command 0, procedure 1: the command changes nothing on its way to this "
       "endmsg"},
      {room + "object a { name \"A\" screen hall on look { setc a 0 endmsg } }\n",
       "end1.gfx: warning: has no picture, and the end-message box picks one of the five at random"},
  };
  for (const Case& c : cases) {
    test_support::TempDir tmp("veldrask-kit-check");
    // These sources must build, since check is given the finished game.
    ASSERT_EQ(build(c.source, tmp.path(), tmp.path() / "out"), 0) << c.source;
    std::ostringstream report;
    // Warnings leave the status at 0, whereas the errors in the test above make it 1.
    EXPECT_EQ(kit::run_check((tmp.path() / "out").string(), report), 0) << report.str();
    EXPECT_NE(report.str().find(c.expected), std::string::npos) << c.source << "\ngot:\n" << report.str();
  }
}
