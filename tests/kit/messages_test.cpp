// What the kit says about files made by hand or by another system: the
// bytes it quotes reach the terminal escaped, numbers are quoted whole,
// line ends of every system are read alike, and each message says what is
// true of the game.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "built_game.h"
#include "compile.h"
#include "kit.h"
#include "play.h"
#include "source_map.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "world_map.h"

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

namespace {

// The smallest game these cases need: one verb, one screen and one object. The name "hall" matters
// beyond the build, because the source map case below looks for it in the drawn map.
const char* const GAME = "verb look \"LOOK\"\nscreen hall none\nobject lamp { name \"LAMP\" }\n";

}  // namespace

// One game is built once and every case works on that same folder, in table order. The check cases
// each overwrite GAME.TXT and the map case removes it again, so a new case has to set up the files
// it depends on.
TEST(Messages, SayWhatIsTrueOfTheFilesAsTheyAre) {
  const test_support::TempDir tmp;
  const fs::path game = tmp.path() / "game";
  kit::GameFiles files;
  // An ASSERT inside a helper leaves only the helper, so this wrapper is what ends the test when
  // the build fails. The cases below need both the game folder and files.source_map.
  ASSERT_NO_FATAL_FAILURE(build_game(game, GAME, files));
  write_file(tmp.path() / "broken.vgs", "screen hall\nobject\n");

  // Makes the run step of a case that checks the game with the given GAME.TXT. The texts are
  // captured by copy because the parameter is gone by the time the loop calls the inner function;
  // the game path is captured by reference and outlives the table.
  auto check_with_texts = [&](const std::string& texts) {
    return [&, texts](std::ostream& err) {
      // Written when the case runs, not while the table is built; otherwise the last text in the
      // table would stand for all the cases.
      write_file(game / "GAME.TXT", texts);
      return kit::run_check(game.string(), err);
    };
  };
  // The source map with each "\n" turned into "\r\n", so "a\nb\n" becomes "a\r\nb\r\n".
  std::string crlf_map;
  for (char c : files.source_map) crlf_map += c == '\n' ? std::string("\r\n") : std::string(1, c);

  // The output must contain said and must not contain not_said. An empty said demands nothing,
  // since an empty string is found in any text. The screen number is 2 to the 32nd, which would
  // wrap to 0, a screen this game has, if cut to 32 bits; "429496:" would appear if the quoted
  // number lost its last four digits.
  struct Case {
    const char* what;
    std::function<int(std::ostream&)> run;
    int status;
    std::string said, not_said;
  } cases[] = {
      {"a control byte in a name", check_with_texts("ti\x7Ftle: X\n"), 1, "unknown name 'ti\\x7Ftle'",
       "\x7F"},
      {"a control byte in an alias's key", check_with_texts("alias: I = {F\x1B[2J}\n"), 1,
       "the key {F\\x1B[2J}", "\x1B"},
      {"a screen number past 32 bits", check_with_texts("enter 4294967296: x\n"), 1,
       "enter 4294967296: the game has no screen 4294967296", "429496:"},
      {"CR line ends after a comment", check_with_texts("# mine\rtitel: X\r"), 1,
       "GAME.TXT:2: error: unknown name 'titel'", ""},
      {"CR LF and CR line ends together", check_with_texts("# mine\r\ntitle: X\rnag: Y\r\n"), 0, "", "error"},
      {"the first build fails",
       [&](std::ostream& err) {
         // /bin/true would exit with 0, so the expected status of 1 has to come from the failed
         // build.
         return kit::run_play({(tmp.path() / "broken.vgs").string(), "/bin/true"}, err);
       },
       1, "veldrask-kit play: not built; no game was started", "plays on"},
      {"a source map with CR LF line ends",
       [&](std::ostream& err) {
         // The check cases before this one leave their GAME.TXT behind, and the map is to be drawn
         // without it. Removing a file that is not there is no error, so the case does not depend
         // on them.
         fs::remove(game / "GAME.TXT");
         write_file(game / kit::SOURCE_MAP_NAME, crlf_map);
         const int status = kit::run_map(game.string(), (tmp.path() / "map.dot").string(), err);
         // A carriage return kept at the end of the name would stand between "hall" and "</B>" and
         // break this match. The complaint goes to err and holds the words "source map", which are
         // this case's not_said, so the loop below reports it.
         if (read_file(tmp.path() / "map.dot").find("<B>hall</B>") == std::string::npos)
           err << "the map does not name the screen from the source map";
         return status;
       },
       0, "", "source map"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    EXPECT_EQ(c.run(err), c.status) << c.what << ": " << err.str();
    EXPECT_NE(err.str().find(c.said), std::string::npos) << c.what << ": " << err.str();
    // An empty string is found at position 0 of any text, so without this guard a case with
    // nothing to forbid would fail.
    if (!c.not_said.empty()) {
      EXPECT_EQ(err.str().find(c.not_said), std::string::npos) << c.what << ": " << err.str();
    }
  }
}

// What build and check say of an author's mistakes, each as it is: the
// letters of a row that is too long, why GAME.TXT refuses a '|', which of
// two objects a shared name reaches (once for a name, whatever the
// articles), and an object made carried that the engine has not loaded.
TEST(Messages, SayWhatTheGameWillDo) {
  const char* const HEAD =
      "verb take \"TAKE\"\nverb talk \"TALK TO\"\nverb climb \"CLIMB\"\nverb go \"GO\"\n"
      "screen beach none\nscreen cave none\n";
  // Given by the sailor, or by an answer of his; found in the cave as a way up.
  const std::string ROPE = std::string(HEAD) +
                           "articles \"THE\", \"A\", \"AN\"\n"
                           "object rope { name \"ROPE\" on take { orf rope carried } }\n"
                           "object sailor {\n  name \"SAILOR\"\n  screen beach\n"
                           "  on talk { orf rope carried print \"Here.\" }\n"
                           "  on go { dialog { answer \"Rope?\" { do { orf rope carried } } } }\n}\n"
                           "object exit { name \"ROPE\" screen cave on climb { goscr beach } }\n";
  // The defaults let a row leave out its trailing lists. The strings in build are looked for in
  // the compiler's messages, those in check in run_check's output, and those in not_said in both.
  // The 44 letters of the title case include its spaces.
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> build = {}, check = {};  // each said exactly once
    std::vector<std::string> not_said = {};
  } cases[] = {
      {"a title text too long for its row",
       std::string(HEAD) +
           "object x { name \"X\" }\ntitle text \"The Quite Remarkably Long Title Of This Game\"\n",
       {"t.vgs:8:1: error: a row of 'title' has 44 letters; the title screen's row holds 40"},
       {},
       {"a '|' starts a second"}},
      {"a '|' in the window's title",
       std::string(HEAD) + "object x { name \"X\" }\nwindow \"A | B\"\n",
       {"t.vgs:8:8: error: a game's text cannot hold '|': in GAME.TXT a '|' starts a new row\n"},
       {},
       {"no letter"}},
      {"a '|' in a text drawn in the game's letters",
       std::string(HEAD) + "object x { name \"X\" }\nintro \"A | B\"\n",
       {"t.vgs:8:7: error: a game's text cannot hold '|': in GAME.TXT a '|' starts a new row, and the "
        "game's letters have none"}},
      {"a name shared with an object carried there, and objects carried unloaded",
       ROPE,
       {"t.vgs:15:20: warning: object 'exit' shares the name 'ROPE' with object 'rope' on screen 'cave'; "
        "there, while 'rope' is carried, 'rope', declared first, answers to it, not 'exit'",
        "t.vgs:12:13: warning: object 'rope' has no screen, so this makes it carried without loading it: "
        "until the player next changes screen it is not in the inventory and the player cannot name it "
        "(LOOK AT ROPE is answered as a name the game does not know); give it a screen, the one where this "
        "happens, or follow this with 'goscr here'"},
       {"screen 1: object 1 \"ROPE\" and object 3 \"ROPE\" share the name \"ROPE\"; while object 1 is "
        "carried, it answers to it there, not object 3",
        "object 2 \"SAILOR\", command 0, procedure 0: makes object 1 \"ROPE\", which has no screen, carried "
        "without loading it"},
       {"THE ROPE", "A ROPE", "always"}},
      {"a name shared on one screen",
       std::string(HEAD) +
           "object rope { name \"ROPE\" screen cave }\nobject exit { name \"ROPE\" screen cave }\n",
       {"warning: object 'exit' shares the name 'ROPE' with object 'rope' on screen 'cave'; there, 'rope', "
        "declared first, answers to it whenever both are, never 'exit'"},
       {"screen 1: object 1 \"ROPE\" and object 2 \"ROPE\" share the name \"ROPE\"; where both are, object "
        "1, "
        "the first, answers to it, never object 2"}},
      {"a screen change, or its own command, loads an object made carried",
       std::string(HEAD) +
           "object rope { name \"ROPE\" on take { orf rope carried } }\n"
           "object sailor { name \"SAILOR\" screen beach on talk { orf rope carried goscr here } }\n",
       {},
       {},
       {"without loading it"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test_support::TempDir tmp;
    kit::Diagnostics diags;
    kit::GameFiles files;
    // A source with errors gives no game to check, and checked then stays empty. A case that
    // expects check messages therefore fails if its build does.
    const bool built = kit::compile_text("t.vgs", c.source, tmp.path().string(), diags, files);
    std::string said = diags.text(), checked;
    if (built) {
      // run_check reads the game from a folder, so it has to be written there first. Only what the
      // check says is compared here, not its status.
      kit::write_game((tmp.path() / "game").string(), files);
      std::ostringstream err;
      kit::run_check((tmp.path() / "game").string(), err);
      checked = err.str();
    }
    // True only for exactly one occurrence: "ab" in "ab ab" is found at 0 and again at 3, which
    // gives false. The test for npos comes first, so the second search starts only from a real
    // match.
    auto once = [](const std::string& text, const std::string& what) {
      const size_t at = text.find(what);
      return at != std::string::npos && text.find(what, at + 1) == std::string::npos;
    };
    for (const std::string& m : c.build) EXPECT_TRUE(once(said, m)) << m << "\nin:\n" << said;
    for (const std::string& m : c.check) EXPECT_TRUE(once(checked, m)) << m << "\nin:\n" << checked;
    for (const std::string& m : c.not_said) {
      EXPECT_EQ(said.find(m), std::string::npos) << m << "\nin:\n" << said;
      EXPECT_EQ(checked.find(m), std::string::npos) << m << "\nin:\n" << checked;
    }
  }
}

// The map draws a move from wherever the player carries an object only for
// one that travels along: a carried not_global object is loaded on its own
// screen alone.
TEST(Messages, TheMapDrawsOnlyMovesThatCanHappen) {
  const test_support::TempDir tmp;
  // Beach is screen 0 and cave is screen 1. The lamp is carried but not_global, so its move starts
  // from the beach alone. The ring has no screen, and rubbing the sand is what makes it carried,
  // so its move can start anywhere.
  write_file(tmp.path() / "g.vgs",
             "verb rub \"RUB\"\nscreen beach none\nscreen cave none\n"
             "object lamp { name \"LAMP\" screen beach flags carried not_global on rub { goscr cave } }\n"
             "object ring { name \"RING\" on rub { goscr beach } }\n"
             "object sand { name \"SAND\" screen cave on rub { orf ring carried } }\n");
  std::ostringstream err;
  // Here the map is drawn straight from a source file, not from a built game folder. A failure
  // ends the test, since map.dot is read next.
  ASSERT_EQ(kit::run_map((tmp.path() / "g.vgs").string(), (tmp.path() / "map.dot").string(), err), 0)
      << err.str();
  const std::string dot = read_file(tmp.path() / "map.dot");
  EXPECT_NE(dot.find("screen0 -> screen1 [label=\"RUB LAMP\"]"), std::string::npos) << dot;
  EXPECT_NE(dot.find("anywhere -> screen0 [label=\"RUB RING\"]"), std::string::npos) << dot;
  // The label is left out on purpose, so a move from anywhere to the cave fails the test whatever
  // command it is drawn for.
  EXPECT_EQ(dot.find("anywhere -> screen1"), std::string::npos) << dot;
}
