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

// The clear pixels of an object's picture (transparent in the PNG, or of the
// colour that `transparent` names) show its screen's background, composed
// by the kit; an object that can stand on two screens keeps its own pixels,
// with a warning. A screen without a picture is black.
TEST(Screens, ClearPixelsShowTheBackgroundAndAScreenWithoutAPictureIsBlack) {
  Game game("blend",
            "palette \"art/palette.gpl\"\nverb go \"GO\"\n"
            "screen hall \"art/hall.png\"\nscreen cellar\n"
            "object lamp { name \"LAMP\" screen hall condition lit \"art/lamp_clear.png\" at 100, 40 }\n"
            "object mark { name \"MARK\" screen hall condition shown \"art/lamp_off.png\" at 20, 20 "
            "transparent 0 }\n"
            "object ghost {\n  name \"GHOST\"\n  screen hall\n"
            "  condition seen \"art/lamp_clear.png\" at 200, 40\n  on go { setscr ghost cellar goscr cellar "
            "}\n}\n");
  EXPECT_THAT(game.build_result().err,
              HasSubstr("warning: object 'ghost' has pictures with transparent pixels, but it can stand on "
                        "several screens ('hall', 'cellar'), so they keep their own colours"));
  EXPECT_THAT(game.build_result().err, Not(HasSubstr("'lamp' has pictures")));
  Player player(game);
  const Replay r = player.play("Enter snap hall \"go ghost\" Enter snap cellar");
  EXPECT_EQ(r.status, 3) << r.err;

  const Image hall = r.snap("hall"), background = art("hall.png");
  auto blended = [&](const Image& picture, int x, int y, auto clear) {
    int differ = 0;
    for (int row = 0; row < int(picture.height); ++row)
      for (int col = 0; col < int(picture.width); ++col) {
        const uint32_t want =
            clear(col, row) ? background.dac_colour(x + col, y + row) : picture.dac_colour(col, row);
        if (hall.dac_colour(x + col, y + row) != want) ++differ;
      }
    return differ;
  };
  const Image lamp = art("lamp_clear.png"), mark = art("lamp_off.png");
  EXPECT_EQ(
      blended(lamp, 100, 40, [](int col, int row) { return col < 4 || col >= 12 || row < 4 || row >= 12; }),
      0);
  EXPECT_EQ(blended(mark, 20, 20, [&](int col, int row) { return mark.at(col, row) == 0; }), 0);
  EXPECT_GT(differing_from_background(hall, background, 200, 40, 16, 4), 0)
      << "the ghost keeps its own pixels";

  const Image cellar = r.snap("cellar");
  int lit = 0;
  for (int row = 0; row < 108; ++row)
    for (int col = 0; col < 320; ++col)
      if (cellar.dac_colour(col, row) != 0 && (col < 200 || col >= 216 || row < 40 || row >= 56)) ++lit;
  EXPECT_EQ(lit, 0) << "the cellar is black but for the ghost";
}
