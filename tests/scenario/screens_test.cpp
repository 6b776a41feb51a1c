// Going between screens: the fade out and in, the new background with its
// objects, the command ending at goscr, goscr here without a fade, and the
// carried objects that come along or stay behind.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(Screens, GoscrFadesBetweenScreensAndReloadsTheCurrentOneInPlace) {
  Game game("screens");
  Player player(game);
  const Replay r = player.play_file(games_dir() / "screens.keys", "--random 0");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const Letters& letters = game.letters();

  // The carried key is in memory on every screen but never drawn.
  const Image hall = r.snap("hall");
  EXPECT_EQ(differing_pixels(hall, art("door_closed.png"), 200, 20), 0);
  EXPECT_EQ(differing_from_background(hall, art("hall.png"), 0, 0, 200, 108), 0);

  struct Move {
    int mark;
    size_t frames;  // 64 to black and 64 back, or none
    const char* snap;
    const char* background;
  } moves[] = {
      {1, 128, "garden", "garden.png"}, {2, 128, "back", "hall.png"}, {3, 0, "reloaded", "hall.png"}};
  for (const Move& m : moves) {
    const std::vector<Event> events = before_mark(r.trace, m.mark);
    EXPECT_EQ(count(events, "dac"), m.frames) << m.snap;
    // Every screen change reads its blocks from the open GAME.DAT; no file
    // is opened.
    EXPECT_EQ(count(events, "open"), 0u) << m.snap;
    const Image screen = r.snap(m.snap);
    EXPECT_EQ(differing_from_background(screen, art(m.background), 0, 0, 200, 108), 0) << m.snap;
  }

  // The command ends at goscr: what follows it is never printed.
  EXPECT_EQ(letters.window(r.snap("garden"))[1], "You step through.");
  EXPECT_THAT(window_text(letters, r.snap("garden_names")),
              HasSubstr("look key\nA key.\nlook map\nWhat exactly is the second word?\n"));
  EXPECT_THAT(window_text(letters, r.snap("reloaded")),
              HasSubstr("look map\nA map of the hall.\nwait door\n"));
  for (const char* snap : {"garden", "garden_names", "back", "reloaded"})
    EXPECT_THAT(window_text(letters, r.snap(snap)), Not(HasSubstr("never printed"))) << snap;
}
