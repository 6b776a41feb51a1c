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
          (e.fields.count("command") ? "object " + e.str("object") + " command " + e.str("command")
                                     : e.str("reply"));
    } else if (e.ev == "screen") {
      s = "screen " + e.str("screen");
    } else if (e.ev == "proc") {
      s = e.str("fn") + (e.fields.count("held") ? " held " + e.str("held") : "");
    } else if (e.ev == "dialog") {
      s = e.fields.count("answer") ? "answer " + e.str("answer") : "dialog";
    } else if (e.ev == "end") {
      s = "end " + e.str("end");
    } else {
      continue;
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace

TEST(Story, TheTraceTellsWhatEachLineDid) {
  struct Step {
    const char* keys;  // what the player does; a wait marker follows it
    std::vector<std::string> events;
  } steps[] = {
      {"\"look door\" Enter", {"command 'LOOK DOOR ' refused"}},
      {"Enter", {"command '' empty_line"}},
      {"\"xyzzy\" Enter", {"command 'XYZZY ' no_verb"}},
      {"\"go\" Enter", {"command 'GO ' no_object"}},
      {"\"go stairs\" Enter", {"command 'GO STAIRS ' object 2 command 0", "in_p_goscr", "screen 2"}},
      {"\"jump into pit\" Enter",
       {"command 'JUMP INTO PIT ' object 3 command 0", "in_p_ifcee held 1", "in_p_setc", "in_p_print",
        "in_p_endmsg", "end death"}},
      {"Enter", {"end retry", "in_p_ifcee held 0", "in_p_print"}},
      {"\"go pit\" Enter", {"command 'GO PIT ' object 3 command 1", "in_p_goscr", "screen 0"}},
      {"\"go door\" Enter",
       {"command 'GO DOOR ' object 1 command 1", "in_p_ifcee held 0", "in_p_ifcnee held 1", "in_p_print"}},
      {"\"open door\" Enter", {"command 'OPEN DOOR ' object 1 command 0", "in_p_setc", "in_p_print"}},
      {"\"go door\" Enter",
       {"command 'GO DOOR ' object 1 command 1", "in_p_ifcee held 1", "in_p_goscr", "screen 1"}},
      {"\"talk to ghost\" Enter", {"command 'TALK TO GHOST ' object 4 command 1", "in_p_dialog", "dialog"}},
      {"\"3\"", {"answer 3", "in_p_dialog", "dialog"}},
      {"\"talk to ghost\" Enter \"1\"", {"answer 1", "in_p_dialog", "dialog", "in_p_victory", "end victory"}},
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
  struct Case {
    const char* keys;
    int status;
    const char* message;  // the whole of standard error, from the script's own name on
  } cases[] = {
      {"Enter expect-screen 0 \"go stairs\" Enter expect-screen 2 \"jump pit\" Enter expect-end death Enter",
       3, ""},
      {"Enter\n\"go stairs\" Enter\n  expect-screen 0", 4,
       "keys.txt:3:3: expect-screen 0 failed: the game is on screen 2; printed since the last check: \"\"\n"},
      {"Enter \"go stairs\" Enter expect-end death", 4,
       "keys.txt:1:25: expect-end death failed: the end-message box did not open; printed since the last "
       "check: "
       "\"\"\n"},
      // Checked as the game exits, before the next key: the death box was
      // the previous check's, so this one sees no victory.
      {"Enter \"go stairs\" Enter \"jump pit\" Enter expect-end death Down Enter expect-end victory", 4,
       "keys.txt:1:70: expect-end victory failed: the game was not won; printed since the last check: "
       "\"\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Replay r = player.play(c.keys);
    EXPECT_EQ(r.status, c.status);
    const size_t name = r.err.find("keys.txt:");
    EXPECT_EQ(name == std::string::npos ? r.err : r.err.substr(name), c.message);
  }
}
