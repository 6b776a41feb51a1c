// Object state as the player sees it: each change of condition or flags
// draws or takes off the object's picture at once, a redraw-all object
// repaints the whole screen, and setscr draws nothing.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::HasSubstr;

TEST(State, ChangesOfConditionAndFlagsAreDrawnAtOnce) {
  Game game("state");
  Player player(game);
  const Replay r = player.play_file(games_dir() / "state.keys");
  EXPECT_EQ(r.status, 0) << r.err;
  // hidden | resident | the game's own polished bit; condition broken; the
  // door, gone to the attic, is no longer in memory.
  EXPECT_EQ(r.out, "OBJ: 1, Flags: 73\nOBJ: 1, Cond: 2\nOBJ: 2, Flags: 4\n");

  const Image hall = art("hall.png");
  const Image lamp_off = art("lamp_off.png"), lamp_on = art("lamp_on.png"), door = art("door_closed.png");
  // What stands in the lamp's and the door's rectangles (nullptr: the hall
  // behind them), whether F2's word is still in the corner, a line of text.
  struct Case {
    const char* snap;
    const Image* lamp;
    const Image* door;
    bool label;
    const char* text;
  } cases[] = {
      {"start", &lamp_off, &door, false, ""},
      {"lit", &lamp_on, &door, false, "The lamp is lit.\n"},
      {"dim", &lamp_off, &door, false, "The lamp goes dark.\n"},
      {"hidden", nullptr, &door, false, "hide lamp\n"},
      {"shown", &lamp_off, &door, false, "show lamp\n"},
      {"toggled", nullptr, &door, false, "toggle lamp\n"},
      {"carried", nullptr, &door, false, "take lamp\nTaken.\n"},
      {"dropped", &lamp_off, &door, false, "drop lamp\n"},
      {"label_kept", nullptr, &door, true, "hide lamp\n"},
      {"door_hidden", nullptr, nullptr, false, "hide door\n"},
      {"door_shown", nullptr, &door, false, "show door\n"},
      {"polished", nullptr, &door, false, "look lamp\nIt is dusty.\npolish lamp\nlook lamp\nIt shines.\n"},
      {"sent", nullptr, &door, false, "send door\n"},
      {"reloaded", nullptr, nullptr, false, "ACG 0\n"},
  };
  for (const Case& c : cases) {
    const Image screen = r.snap(c.snap);
    if (c.lamp)
      EXPECT_EQ(differing_pixels(screen, *c.lamp, 100, 40), 0) << c.snap;
    else
      EXPECT_EQ(differing_from_background(screen, hall, 100, 40, 16, 24), 0) << c.snap;
    if (c.door)
      EXPECT_EQ(differing_pixels(screen, *c.door, 200, 20), 0) << c.snap;
    else
      EXPECT_EQ(differing_from_background(screen, hall, 200, 20, 40, 70), 0) << c.snap;
    EXPECT_EQ(game.letters().text(screen, 1, 1, 4) == "SAVE", c.label) << c.snap;
    EXPECT_THAT(window_text(game.letters(), screen), HasSubstr(c.text)) << c.snap;
  }
}
