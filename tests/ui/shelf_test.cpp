// The shelf's list: its keys as a player presses them, and what it draws.
#include "ui/shelf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/shelf_screen.h"
#include "format/builtin_letters.h"
#include "game/engine_fixture.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

// The damage text is the path, a colon and the reason, as in "/shelf/D.veldrask: not a zip file".
// The tests expect the shelf to show the reason without the path.
shelf::Game game(const std::string& title, bool own = true, bool autosave = false,
                 const std::string& damaged = "") {
  shelf::Game g;
  g.path = "/shelf/" + title + ".veldrask";
  g.title = title;
  g.author = "Someone";
  g.own = own;
  g.autosave = autosave;
  g.damaged = damaged.empty() ? "" : g.path + ": " + damaged;
  return g;
}

// Seven games: the fourth damaged, the fifth the system's.
ShelfView seven() {
  // Indexes matter to the tests: D is 3, E is 4 and the last, G, is 6.
  ShelfView view;
  for (const char* title : {"A", "B", "C"}) view.games.push_back(game(title));
  view.games.push_back(game("D", true, false, "not a zip file"));
  view.games.push_back(game("E", false));
  for (const char* title : {"F", "G"}) view.games.push_back(game(title));
  return view;
}

TEST(ShelfKeys, MovingChoosingAskingAndLeaving) {
  using S = ShelfView::Showing;
  // One key press on a fresh shelf of seven: the keys in before bring the view to its starting
  // state, then key is the one whose result and effects are checked. top is the index of the first
  // game shown.
  struct Case {
    const char* what;
    std::vector<uint16_t> before;  // keys pressed first
    uint16_t key;
    ShelfKey result;
    size_t chosen, top;
    S showing;
    std::string message;  // how it starts
  };
  // The BIOS codes of y and n, scan code in the high byte and character in the low one.
  const uint16_t Y = 0x1579, N = 0x316E;
  // Five games fit on the screen. Five Downs choose index 5 and scroll top to 1, showing 1 to 5;
  // End chooses 6 with top 2. Going up from there to 3 leaves top at 2, because 3 is still in
  // view.
  const std::vector<Case> cases = {
      {"down", {}, key::DOWN, ShelfKey::NEW_COVER, 1, 0, S::LIST, ""},
      {"up at the top stays", {}, key::UP, ShelfKey::NOTHING, 0, 0, S::LIST, ""},
      {"down past the rows shown scrolls",
       {key::DOWN, key::DOWN, key::DOWN, key::DOWN},
       key::DOWN,
       ShelfKey::NEW_COVER,
       5,
       1,
       S::LIST,
       ""},
      {"end, then down stays", {key::END}, key::DOWN, ShelfKey::NOTHING, 6, 2, S::LIST, ""},
      {"page down", {}, key::PGDN, ShelfKey::NEW_COVER, 5, 1, S::LIST, ""},
      {"home after the end", {key::END}, key::HOME, ShelfKey::NEW_COVER, 0, 0, S::LIST, ""},
      {"enter plays", {key::DOWN}, key::ENTER, ShelfKey::PLAY, 1, 0, S::LIST, ""},
      {"enter on a damaged game says why",
       {key::END, key::UP, key::UP, key::UP},
       key::ENTER,
       ShelfKey::REDRAW,
       3,
       2,
       S::LIST,
       "Damaged: not a zip file"},
      {"del asks", {}, key::DEL, ShelfKey::REDRAW, 0, 0, S::ASKING, ""},
      {"yes takes it off", {key::DEL}, Y, ShelfKey::TAKE_OFF, 0, 0, S::LIST, ""},
      {"no keeps it", {key::DEL}, N, ShelfKey::REDRAW, 0, 0, S::LIST, ""},
      {"del on the system's game refuses",
       {key::DOWN, key::DOWN, key::DOWN, key::DOWN},
       key::DEL,
       ShelfKey::REDRAW,
       4,
       0,
       S::LIST,
       "A game of this computer's"},
      {"F1 helps", {}, key::F1, ShelfKey::REDRAW, 0, 0, S::HELP, ""},
      {"any key ends the help, and does nothing else",
       {key::F1},
       key::ENTER,
       ShelfKey::REDRAW,
       0,
       0,
       S::LIST,
       ""},
      {"the message goes with the next key",
       {key::END, key::UP, key::UP, key::UP, key::ENTER},
       key::LEFT,
       ShelfKey::NOTHING,
       3,
       2,
       S::LIST,
       ""},
      {"F10 leaves", {}, key::F10, ShelfKey::LEAVE, 0, 0, S::LIST, ""},
      {"F10 while asking only answers no", {key::DEL}, key::F10, ShelfKey::REDRAW, 0, 0, S::LIST, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShelfView view = seven();
    // The results of these keys are ignored; only the state they leave counts.
    for (uint16_t k : c.before) shelf_key(view, k);
    // Has to run before the checks below, since this call makes the changes they look at.
    EXPECT_EQ(shelf_key(view, c.key), c.result);
    EXPECT_EQ(view.chosen, c.chosen);
    EXPECT_EQ(view.top, c.top);
    EXPECT_EQ(view.showing, c.showing);
    if (c.message.empty()) {
      // Compared whole, because a prefix of length 0 would match whatever message was left
      // standing.
      EXPECT_EQ(view.message, "");
    } else {
      EXPECT_EQ(view.message.substr(0, c.message.size()), c.message);
    }
  }
}

TEST(ShelfKeys, AnEmptyShelfHelpsAndLeavesAndANewListKeepsTheChoice) {
  ShelfView empty;
  for (uint16_t k : {key::DOWN, key::ENTER, key::DEL}) EXPECT_EQ(shelf_key(empty, k), ShelfKey::NOTHING);
  EXPECT_EQ(shelf_key(empty, key::F1), ShelfKey::REDRAW);
  // The second F1 ends the help. Without it the F10 below would only close the help and not leave
  // the shelf.
  EXPECT_EQ(shelf_key(empty, key::F1), ShelfKey::REDRAW);
  EXPECT_EQ(shelf_key(empty, key::F10), ShelfKey::LEAVE);

  ShelfView view = seven();
  for (int i = 0; i < 6; ++i) shelf_key(view, key::DOWN);  // G, the last
  std::vector<shelf::Game> fewer = view.games;
  // G moves from index 6 to 3, so a choice kept as a bare index would now point past the end of
  // the list.
  fewer.erase(fewer.begin(), fewer.begin() + 3);  // D .. G
  shelf_replace_games(view, fewer);
  EXPECT_EQ(view.games[view.chosen].title, "G");
  fewer.pop_back();  // G taken off: the row it stood at, the list's last
  // With G gone the list is D, E, F. Row 3 no longer exists, so the choice falls back to index 2.
  shelf_replace_games(view, fewer);
  EXPECT_EQ(view.games[view.chosen].title, "F");
  EXPECT_LE(view.top, view.chosen);
  // Games are chosen by path; the first one is now D, and the view scrolls up to it.
  shelf_choose(view, view.games[0].path);
  EXPECT_EQ(view.chosen, 0u);
  EXPECT_EQ(view.top, 0u);
  // A path that is not in the list leaves the choice where it was.
  shelf_choose(view, "/not/on/the/shelf.veldrask");
  EXPECT_EQ(view.chosen, 0u);
  // With no games chosen is still 0, but games[chosen] must not be read then.
  shelf_replace_games(view, {});
  EXPECT_EQ(view.chosen, 0u);
}

// The characters of n cells from x, y drawn in colour, read with the
// built-in letters (a blank cell is a space); '?' for a cell that is no
// letter.
std::string text_at(int x, int y, size_t n, uint8_t colour) {
  std::string text;
  for (size_t i = 0; i < n; ++i, x += format::BUILTIN_CELL_WIDTH) {
    char found = '?';
    // Tries the letters in order and stops at the first that fits; if none does, found stays '?'.
    for (char c = format::BUILTIN_FIRST; c <= format::BUILTIN_LAST && found == '?'; ++c) {
      // A pixel has to be in the colour exactly where the letter has one, so missing and extra
      // pixels both rule it out. Other colours all count as background, and text drawn in another
      // colour reads as spaces.
      bool same = true;
      for (int row = 0; row < format::BUILTIN_CELL_ROWS && same; ++row)
        for (int column = 0; column < format::BUILTIN_CELL_WIDTH && same; ++column)
          same = (video_memory()[(y + row) * 320 + x + column] == colour) ==
                 format::builtin_letter_pixel(c, column, row);
      if (same) found = c;
    }
    text += found;
  }
  return text;
}

TEST(ShelfScreen, RowsShowTitleAuthorContinueAndDamageOverTheCover) {
  engine_test::fresh_process();
  set_video_mode(0x13);
  ShelfView view = seven();
  view.games[1].autosave = true;
  // Moves the choice to B, the game that was just given an autosave, so one row shows both the
  // mark and "continue".
  shelf_key(view, key::DOWN);
  // A red cover: the cube's pure red wherever the list leaves it showing.
  std::vector<uint8_t> red(4 * 2 * 3, 0);
  // Three bytes to a pixel, red first; green and blue stay 0.
  for (size_t i = 0; i < red.size(); i += 3) red[i] = 255;
  draw_shelf(view, red.data(), 4, 2);
  const uint8_t* v = video_memory();
  // Full red is the highest of the cube's levels 0 to 5, and red counts 36 per level: 5 * 36 =
  // 180.
  EXPECT_EQ(v[160 * 320 + 300], 5 * 36) << "the cover behind";
  // Rows of 26 pixels from y 22, their text 12 pixels from x 12.
  EXPECT_EQ(text_at(12, 22 + 1, 1, SHELF_INK), "A");
  EXPECT_EQ(v[22 * 320 + 10], SHELF_PAPER);
  EXPECT_EQ(text_at(12, 48 + 1, 1, SHELF_INK), "B");
  EXPECT_EQ(v[48 * 320 + 10], SHELF_MARK) << "the chosen row";
  EXPECT_EQ(text_at(12, 48 + 13, 10, SHELF_FAINT), "by Someone");
  EXPECT_EQ(text_at(12 + 29 * 8, 48 + 13, 8, SHELF_ALERT), "continue");
  // A has no autosave, so nothing in the alert colour stands there and the eight cells read as
  // spaces.
  EXPECT_EQ(text_at(12 + 29 * 8, 22 + 13, 8, SHELF_ALERT), "        ") << "no autosave, no continue";
  // A damaged game goes by its file name instead of its title, and the reason takes the author's
  // line.
  EXPECT_EQ(text_at(12, 100 + 1, 15, SHELF_INK), "D.veldrask     ");
  EXPECT_EQ(text_at(12, 100 + 13, 23, SHELF_ALERT), "damaged: not a zip file");
  // The count stands below the five rows, at 22 + 5 * 26 + 2 = 154, and numbers the games from 1.
  EXPECT_EQ(text_at(8, 22 + 5 * 26 + 2, 6, SHELF_INK), "2 of 7");

  shelf_key(view, key::DEL);
  // Drawn without a cover, the pixel that was red above must turn black: nothing of the earlier
  // drawing may show through.
  draw_shelf(view, nullptr, 0, 0);
  EXPECT_EQ(text_at(8, 173, 10, SHELF_ALERT), "Take B off");
  EXPECT_EQ(v[160 * 320 + 300], SHELF_BLACK) << "no cover";
}

}  // namespace
