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
  // behind them), whether the mark's picture is in the corner (else the
  // hall), a line of text.
  struct Case {
    const char* snap;
    const Image* lamp;
    const Image* door;
    bool mark;
    const char* text;
  } cases[] = {
      {"start", &lamp_off, &door, true, ""},
      {"lit", &lamp_on, &door, true, "The lamp is lit.\n"},
      {"dim", &lamp_off, &door, true, "The lamp goes dark.\n"},
      {"hidden", nullptr, &door, true, "hide lamp\n"},
      {"shown", &lamp_off, &door, true, "show lamp\n"},
      {"toggled", nullptr, &door, true, "toggle lamp\n"},
      {"carried", nullptr, &door, true, "take lamp\nTaken.\n"},
      {"dropped", &lamp_off, &door, true, "drop lamp\n"},
      {"cover_off", nullptr, &door, false, "hide lamp\n"},
      {"door_hidden", nullptr, nullptr, true, "hide door\n"},
      {"door_shown", nullptr, &door, true, "show door\n"},
      {"polished", nullptr, &door, true, "look lamp\nIt is dusty.\npolish lamp\nlook lamp\nIt shines.\n"},
      {"sent", nullptr, &door, true, "send door\n"},
      {"reloaded", nullptr, nullptr, true, "ACG 0\n"},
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
    if (c.mark)
      EXPECT_EQ(differing_pixels(screen, lamp_on, 0, 0), 0) << c.snap;
    else
      EXPECT_EQ(differing_from_background(screen, hall, 0, 0, 16, 24), 0) << c.snap;
    EXPECT_THAT(window_text(game.letters(), screen), HasSubstr(c.text)) << c.snap;
  }
}
