// The story in the trace and the expectations of a key script, on the
// three-room game of tests/games/story.vgs.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// The story's events in a few words each, the rest of the trace left out.
std::vector<std::string> story(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) {
    std::string s;
    if (e.ev == "command") {
      s = "command '" + e.str("line") + "' " +
          (e.fields.count("command")
               ? "object " + e.str("object") + " command " + e.str("command")
               : e.str("reply") + (e.fields.count("verb") ? " verb " + e.str("verb") : ""));
    } else if (e.ev == "screen") {
      s = "screen " + e.str("screen");
    } else if (e.ev == "proc") {
      s = e.str("fn") + (e.fields.count("held") ? " held " + e.str("held") : "");
    } else if (e.ev == "dialog") {
      s = e.fields.count("answer") ? "answer " + e.str("answer") : "dialog";
    } else if (e.ev == "end") {
      s = "end " + e.str("end");
    } else if (e.ev == "text") {
      s = e.str("kind") + ": " + e.str("text");
    } else {
      continue;
    }
    out.push_back(s);
  }
  return out;
}

// A key script, the replay's exit status and the whole of its standard
// error, from the script's own name on.
struct ExpectationCase {
  const char* keys;
  int status;
  const char* message;
};

void plays_as_expected(Player& player, const ExpectationCase& c) {
  SCOPED_TRACE(c.keys);
  const Replay r = player.play(c.keys);
  EXPECT_EQ(r.status, c.status);
  const size_t name = r.err.find("keys.txt:");
  EXPECT_EQ(name == std::string::npos ? r.err : r.err.substr(name), c.message);
}

}  // namespace

TEST(Story, TheTraceTellsWhatEachLineDid) {
  struct Step {
    const char* keys;  // what the player does; a wait marker follows it
    std::vector<std::string> events;
  } steps[] = {
      {"\"look door\" Enter",
       {"command: look door", "command 'LOOK DOOR ' refused verb 5", "story: 'LOOK DOOR ' not available"}},
      {"Enter", {"command: ", "command '' empty_line", "story: Well, write something!"}},
      {"\"xyzzy\" Enter",
       {"command: xyzzy", "command 'XYZZY ' no_verb", "story: Sorry these verbs not allowed here!"}},
      {"\"go\" Enter",
       {"command: go", "command 'GO ' no_object verb 1", "story: What exactly is the second word?"}},
      {"\"go stairs\" Enter",
       {"command: go stairs", "command 'GO STAIRS ' object 2 command 0", "in_p_goscr", "screen 2"}},
      {"\"jump into pit\" Enter",
       {"command: jump into pit", "command 'JUMP INTO PIT ' object 3 command 0", "in_p_ifcee held 1",
        "in_p_setc", "in_p_print", "story: You fall into the dark.", "in_p_endmsg", "end death",
        "box:    Retry", "box:    Forget it", "mark: Retry"}},
      {"Enter",
       {"chosen: Retry", "end retry", "in_p_ifcee held 0", "in_p_print", "story: You climb back out."}},
      {"\"go pit\" Enter",
       {"command: go pit", "command 'GO PIT ' object 3 command 1", "in_p_goscr", "screen 0"}},
      {"\"go door\" Enter",
       {"command: go door", "command 'GO DOOR ' object 1 command 1", "in_p_ifcee held 0",
        "in_p_ifcnee held 1", "in_p_print", "story: The door is shut."}},
      {"\"open door\" Enter",
       {"command: open door", "command 'OPEN DOOR ' object 1 command 0", "in_p_setc", "in_p_print",
        "story: The door swings open."}},
      {"\"go door\" Enter",
       {"command: go door", "command 'GO DOOR ' object 1 command 1", "in_p_ifcee held 1", "in_p_goscr",
        "screen 1"}},
      {"\"talk to ghost\" Enter",
       {"command: talk to ghost", "command 'TALK TO GHOST ' object 4 command 1", "in_p_dialog", "dialog",
        "story: 'Leave or stay?'", "story: 1)Leave.", "story: 2)Stay.", "story: 3)Never."}},
      {"\"3\"",
       {"command: 3: Never.", "answer 3", "in_p_dialog", "dialog", "story: 'Never is a long time.'"}},
      {"\"talk to ghost\" Enter \"1\"",
       {"command: 1: Leave.", "answer 1", "in_p_dialog", "dialog", "story: 'Then go in peace.'",
        "in_p_victory", "end victory", "story: *GREAT*, you finally persuaded the",
        "story: 'SPIRIT' to show you the way out", "story: ", "story:  YOU ARE FREE AT LAST"}},
  };
  std::string keys = "Enter\n";
  int mark = 1;
  for (const Step& step : steps) keys += std::string(step.keys) + " wait " + std::to_string(mark++) + "\n";

  Game game("story");
  Player player(game);
  const Replay r = player.play(keys, "--random 0");
  EXPECT_EQ(r.status, 3) << r.err;
  mark = 1;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    EXPECT_THAT(story(before_mark(r.trace, mark++)), ElementsAreArray(step.events));
  }
  // The screen entered at the start comes before the first key of the game.
  EXPECT_EQ(count(r.trace, "screen"), 4u);
}

TEST(Story, ExpectationsPassQuietlyAndTheFirstToFailStopsTheReplay) {
  Game game("story");
  Player player(game);
  const ExpectationCase cases[] = {
      // Each check looks at what came since the one before; a text may run
      // over several prints and lines.
      {"Enter expect-screen 0 expect \"START GAME\" \"go stairs\" Enter expect-screen 2 expect-not "
       "\"VELDRASK\"\n"
       "\"jump pit\" Enter expect \"You fall into the dark.\" expect-end death Enter expect \"You climb back "
       "out.\"\n"
       "\"go pit\" Enter \"open door\" Enter \"go door\" Enter expect-not \"fall\"\n"
       "\"talk to ghost\" Enter expect \"stay?' 1)Leave. 2)Stay.\" \"1\" Space expect-end victory",
       3, ""},
      // A failure shows the last lines of the text window, not the title
      // menu before them.
      {"Enter \"go door\" Enter\nexpect \"swings open\"", 4,
       "keys.txt:2:1: expect \"swings open\" failed: not printed\n"
       "  the text window's last lines:\n"
       "    \"The door is shut.\"\n"},
      {"Enter expect \"QUIT\" \"go door\" Enter expect-not \"is shut\"", 4,
       "keys.txt:1:37: expect-not \"is shut\" failed: it was printed\n"
       "  the text window's last lines:\n"
       "    \"The door is shut.\"\n"},
      {"Enter expect \"QUIT\" \"go stairs\" Enter\n  expect-screen 0", 4,
       "keys.txt:2:3: expect-screen 0 failed: the game is on screen cellar (2), not hall (0)\n"
       "  the text window is empty\n"},
      {"Enter expect \"QUIT\" \"go stairs\" Enter expect-end death", 4,
       "keys.txt:1:39: expect-end death failed: the end-message box did not open\n"
       "  the text window is empty\n"},
      // After the last key the game exits: what the script expects then is
      // judged on the way out, with the box the player last saw.
      {"Enter expect \"QUIT\" \"go door\" Enter F10 \"y\" expect-screen garden", 4,
       "keys.txt:1:45: expect-screen garden failed: the game is on screen hall (0), not garden (1)\n"
       "  the text window's last lines:\n"
       "    \"The door is shut.\"\n"
       "  a box:\n"
       "    \" Are you sure you\"\n"
       "    \"   wanna exit?\"\n"
       "    \"      Y/N\"\n"},
  };
  for (const ExpectationCase& c : cases) plays_as_expected(player, c);
}

// Screens, objects and flags by the names of the source, or by number; a
// name the game does not have stops the script before it plays.
TEST(Story, ExpectationsNameScreensObjectsAndFlagsAsTheSourceDoes) {
  Game game("state");
  Player player(game);
  const ExpectationCase cases[] = {
      {"Enter expect-screen hall expect-not-carried lamp \"take lamp\" Enter expect-carried LAMP\n"
       "expect-flag lamp carried \"polish lamp\" Enter expect-flag lamp polished expect-flag 1 0x42\n"
       "expect-carried 1 expect-screen 0 expect-not-carried door expect-flag door redraw_all",
       3, ""},
      {"Enter \"look lamp\" Enter expect-carried lamp", 4,
       "keys.txt:1:25: expect-carried lamp failed: lamp (1) is not carried: it is on screen hall (0)\n"
       "  the text window's last lines:\n"
       "    \"It is dusty.\"\n"},
      {"Enter \"take lamp\" Enter expect-not-carried 1", 4,
       "keys.txt:1:25: expect-not-carried 1 failed: lamp (1) is carried\n"
       "  the text window's last lines:\n"
       "    \"Taken.\"\n"},
      {"Enter \"send door\" Enter expect-flag lamp polished", 4,
       "keys.txt:1:25: expect-flag lamp polished failed: the flags of lamp (1) are resident (0x0001)\n"
       "  the text window is empty\n"},
      {"Enter \"take lamp\" Enter\n  expect-screen attic", 4,
       "keys.txt:2:3: expect-screen attic failed: the game is on screen hall (0), not attic (1)\n"
       "  the text window's last lines:\n"
       "    \"Taken.\"\n"},
      // Names and numbers the game does not have, at their line and column.
      {"Enter\n expect-screen cellar", 2,
       "keys.txt:2:16: the game has no screen named 'cellar' (its screens: hall, attic)\n"},
      {"Enter expect-screen 17", 2, "keys.txt:1:21: the game has no screen 17 (its screens are 0 to 1)\n"},
      {"Enter expect-carried key", 2,
       "keys.txt:1:22: the game has no object named 'key' (its objects: lamp, door, mark, cover)\n"},
      {"Enter expect-not-carried 0", 2, "keys.txt:1:26: the game has no object 0 (its objects are 1 to 4)\n"},
      {"Enter expect-flag lamp shiny", 2,
       "keys.txt:1:24: 'shiny' is no flag: give a flag's name (resident, carried, hidden, ... or one the "
       "source declares with `flag`) or its bits, 1 to 0xFFFF\n"},
      {"Enter expect-flag lamp", 2,
       "keys.txt:1:7: expect-flag needs an object and a flag (a name or a number)\n"},
  };
  for (const ExpectationCase& c : cases) plays_as_expected(player, c);

  // Without its source map the game has numbers only.
  TempDir copy;
  fs::copy(game.dir(), copy.path() / "out");
  fs::remove(copy.path() / "out" / "game.vsm");
  Player numbers(copy.path() / "out");
  EXPECT_EQ(numbers.play("Enter expect-screen 0 expect-not-carried 4").err, "");
  const Replay named = numbers.play("Enter expect-screen hall");
  EXPECT_EQ(named.status, 2);
  EXPECT_THAT(named.err, HasSubstr("keys.txt:1:21: 'hall' names a screen, but the game has no source map "
                                   "(game.vsm, which veldrask-kit build writes beside GAME.DAT); give its "
                                   "number\n"));
}
