// Presentation: texts laid out by the kit, delay, flash, the end-message box
// with Retry and Forget it, the victory, and the new game that follows with
// the history kept.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::vector<long long> waits(const std::vector<Event>& events) {
  std::vector<long long> ms;
  for (const Event& e : only(events, "wait")) ms.push_back(e.num("ms"));
  return ms;
}

}  // namespace

TEST(Presentation, TextsPausesFlashEndMessageAndVictory) {
  Game game("presentation");
  Player player(game);
  // random 2: end3.gfx, and wrong-key tones of 302 Hz
  const Replay r = player.play_file(games_dir() / "presentation.keys", "--random 2");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const Letters& letters = game.letters();

  // Lines wrapped at 40 columns, an empty line kept, a forced break, a raw
  // text without a line break.
  EXPECT_THAT(letters.window(r.snap("read")),
              ElementsAre("lays out for the forty columns of the", "text window, breaking lines at spaces.",
                          "", "A new paragraph after an empty line.", "A forced break.",
                          "raw: no line break at the end -> done", ""));

  EXPECT_THAT(waits(before_mark(r.trace, 1)), ElementsAre(500));
  EXPECT_THAT(window_text(letters, r.snap("flashed")), HasSubstr("wait sign\nTime passes.\nflash sign\n"));
  // The flash: 64 frames to white at once, two seconds, 64 slower frames back
  // to exactly the palette before.
  const std::vector<Event> flash = before_mark(r.trace, 2);
  EXPECT_EQ(count(flash, "dac"), 128u);
  std::vector<long long> back(64, 7);
  back.insert(back.begin(), 2000);
  EXPECT_EQ(waits(flash), back);
  EXPECT_EQ(r.snap("flashed").plte, r.snap("read").plte);

  // The box: frame, the chosen picture, the two choices, the marker that Up
  // and Down move.
  const Image box = r.snap("box");
  for (auto [x, y] : {std::pair{77, 54}, {241, 54}, {77, 124}, {160, 125}, {77, 159}, {241, 159}})
    EXPECT_EQ(box.at(x, y), 252) << x << "," << y;
  EXPECT_EQ(differing_pixels(box, art("skull.png"), 110, 58), 0);
  struct Marker {
    const char* snap;
    const char* retry;
    const char* forget;
  } markers[] = {{"box", "*  Retry", "   Forget it"},
                 {"forget", "   Retry", "*  Forget it"},
                 {"retry", "*  Retry", "   Forget it"},
                 {"again", "*  Retry", "   Forget it"}};
  for (const Marker& m : markers) {
    const Image screen = r.snap(m.snap);
    EXPECT_EQ(letters.text(screen, 81, 128, 19), m.retry) << m.snap;
    EXPECT_EQ(letters.text(screen, 81, 141, 19), m.forget) << m.snap;
  }
  const std::vector<Event> wrong_key = only(before_mark(r.trace, 3), "tone");
  ASSERT_EQ(wrong_key.size(), 1u);
  EXPECT_EQ(wrong_key[0].num("hz"), 302);
  // Retry ran the command from its start: the text again, then the box.
  const std::vector<std::string> again = letters.window(r.snap("again"));
  EXPECT_EQ(again[4].substr(0, 11), "You jump in");
  EXPECT_EQ(again[5], "You jump into the pit.");
  size_t end_pictures = 0;
  for (const Event& e : only(r.trace, "open")) {
    if (e.str("file").substr(0, 3) == "end") {
      EXPECT_EQ(e.str("file"), "end3.gfx");
      ++end_pictures;
    }
  }
  EXPECT_EQ(end_pictures, 2u);

  // Forget it ends the game: the database is read again and the title
  // comes back.
  const std::vector<Event> forget = before_mark(r.trace, 4);
  std::vector<std::string> opened;
  for (const Event& e : only(forget, "open")) opened.push_back(e.str("file"));
  EXPECT_THAT(opened, ElementsAre("GAME.DAT", "CHAR.DAT", "GAME.TXT", "game.iFiction", "begin.gfx"));
  const char* const menu = "*   START GAME\n    LOAD GAME\n    CREDITS\n    QUIT\n";
  EXPECT_THAT(window_text(letters, r.snap("title")), HasSubstr(menu));

  // The victory: out of the room, the text fades in, a second, the final
  // picture, two seconds, then a key.
  const std::vector<Event> victory = before_mark(r.trace, 5);
  EXPECT_EQ(count(victory, "dac"), 128u);
  EXPECT_THAT(waits(victory), ElementsAre(1000, 2000));
  const Image won = r.snap("victory");
  EXPECT_EQ(letters.text(won, 0, 0), "*GREAT*, you finally persuaded the");
  EXPECT_EQ(letters.text(won, 0, 13), "'SPIRIT' to show you the way out");
  EXPECT_EQ(letters.text(won, 0, 39), " YOU ARE FREE AT LAST");
  EXPECT_EQ(differing_pixels(won, art("title.png"), 60, 60), 0);

  // A new game at the title, and in it the lines of the games before: the
  // line that ended a game gave its slot to the next game's line.
  EXPECT_THAT(window_text(letters, r.snap("title_again")), HasSubstr(menu));
  EXPECT_EQ(letters.window(r.snap("history"))[0], "FLASH SIGN");
}
