/*
 * Opens pop-up windows over the patterned picture, feeds them keys in stages and compares the
 * screen with the expected frame, text and marker. run_stages captures the screen, the tone count
 * and the text cursor when a stage's keys are used up and the window still waits, so a window that
 * closes on the last stage leaves one capture fewer than there are stages. The table-driven tests
 * check drawing and closing; the later ones follow the options menu and the yes/no questions key
 * by key. Loops over cases call SetUp again, so that a case does not inherit the screen or tones
 * of the one before.
 */
#include <gtest/gtest.h>

#include "ui/popup_fixture.h"
#include "ui/ui.h"

using namespace engine_test;
using namespace popup_test;

namespace {

// One line of text expected with its top left corner at pixel (x, y).
struct Row {
  int x, y;
  std::string text;
};

// The top rows of each letter of text at (x, y): for text that something
// has been drawn over further down.
bool letter_tops_match(const Capture& c, int x, int y, const std::string& text, int rows) {
  const format::Bytes letters = format::test_font();
  for (size_t i = 0; i < text.size(); ++i) {
    // The font starts at the space, so a letter's slot is its code less that of ' '; text must not
    // hold characters below it. The pixels follow the slot's header, 8 bytes to a row.
    const uint8_t* glyph = letters.data() + size_t(text[i] - ' ') * format::FONT_SLOT + format::GLYPH_HEADER;
    for (int r = 0; r < rows; ++r) {
      // Letters stand 8 pixels apart and a glyph row is compared as 8 whole bytes, so the
      // background between the strokes has to match as well as the ink.
      if (std::memcmp(&c.screen[size_t((y + r) * 320 + x + 8 * int(i))], glyph + r * 8, 8) != 0) return false;
    }
  }
  return true;
}

// The one-pixel frame on the rectangle's edge, a cleared inside holding only
// letters (and, for the inventory, its rules), and the picture untouched
// around it.
void expect_box(const Capture& c, Rect r, uint8_t colour, std::vector<uint8_t> inside = {0, 15}) {
  // The last column and row that belong to the box: x 70 with width 181 ends at 250, y 61 with
  // height 79 at 139.
  const int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
  // Wrong pixels are counted and checked once per region, since an expectation per pixel could
  // print up to 64,000 failures.
  int wrong_frame = 0, wrong_inside = 0, wrong_outside = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t p = pixel(c, x, y);
      const bool in_x = x >= r.x && x <= x1, in_y = y >= r.y && y <= y1;
      if (!in_x || !in_y) {
        wrong_outside += p != pattern_at(x, y);
      } else if (x == r.x || x == x1 || y == r.y || y == y1) {
        wrong_frame += p != colour;
      } else {
        wrong_inside += std::find(inside.begin(), inside.end(), p) == inside.end();
      }
    }
  }
  EXPECT_EQ(wrong_frame, 0);
  EXPECT_EQ(wrong_inside, 0);
  EXPECT_EQ(wrong_outside, 0);
}

// Reads back just as many characters as each row expects, so whatever stands to the right of the
// text is not checked here.
void expect_rows(const Capture& c, const std::vector<Row>& rows) {
  for (const Row& r : rows)
    EXPECT_EQ(text_at(c, r.x, r.y, r.text.size()), r.text) << "at " << r.x << "," << r.y;
}

// Menu and help lines stand 13 pixels apart: from y 69 the five lines of the options menu fall on
// 69, 82, 95, 108 and 121.
std::vector<Row> rows_from(int x, int y, const std::vector<std::string>& texts) {
  std::vector<Row> rows;
  for (size_t i = 0; i < texts.size(); ++i) rows.push_back({x, y + 13 * int(i), texts[i]});
  return rows;
}

// A window with what it should look like and a key that closes it. open is a plain function
// pointer, so that the test can compare it with inventory_window.
struct WindowCase {
  const char* name;
  void (*open)();
  Rect rect;
  uint8_t colour;
  std::vector<Row> rows;
  uint16_t close;
};

// GoogleTest finds this by its argument type and prints the name in failure messages; without it
// the parameter would appear as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// These two wrappers give the calls the void() shape that WindowCase::open needs: options_menu
// takes a place and confirm_restart has an answer to drop.
void options_in_key_loop() { options_menu(PopupPlace::KEY_LOOP); }
void restart_question() { confirm_restart(); }

// The closing keys differ on purpose of coverage: the help boxes go on a letter, F10, Enter or Up,
// while the questions need an answer such as 0x316E, the code of n. The options menu adds its
// marker at x 100, left of the texts at x 115. The inventory has no rows here because its rules
// cut through its title, which the test checks by itself.
const WindowCase windows[] = {
    {"options_menu",
     options_in_key_loop,
     {70, 61, 181, 79},
     249,
     [] {
       auto rows = rows_from(115, 69, {"RETURN TO GAME", "LOAD GAME", "SAVE GAME", "CREDITS", "EXIT GAME"});
       rows.push_back({100, 69, "*"});
       return rows;
     }(),
     key::ESC},
    {"confirm_exit",
     confirm_exit,
     {88, 50, 145, 55},
     252,
     rows_from(90, 55, {" Are you sure you", "   wanna exit?", "      Y/N"}),
     0x316E},
    {"confirm_restart",
     restart_question,
     {88, 50, 145, 55},
     252,
     rows_from(90, 55, {" Start again from", "   the title?", "      Y/N"}),
     key::ESC},
    {"game_help_box",
     game_help_box,
     {30, 35, 261, 131},
     249,
     rows_from(
         32, 42,
         {"F1                 :Help", "F2, F7 :Save      F3, F8 :Load", "F9, Ctrl-Z :Undo  F5 :Inventory",
          "F4, ESC            :Options", "F10,Ctrl-X,Alt-X...:Exit", "Cursors Up/Down    :Doskey",
          "Home,End,Cursor L/R,Ins,Del:Edit", "Typed: SAVE, LOAD or RESTORE,", "  UNDO, RESTART, QUIT or Q"}),
     0x1E61},
    {"options_help_box",
     options_help_box,
     {60, 78, 201, 68},
     249,
     rows_from(68, 80,
               {"Cursor Up    :Move Up", "Cursor Down  :Move Down", "Enter        :Select",
                "F1           :Help", "ESC,Ctrl-X...:Return"}),
     key::F10},
    {"dialog_help_box",
     dialog_help_box,
     {30, 61, 271, 105},
     249,
     rows_from(32, 68,
               {"1 - 9              :Select Answer", "F1                 :Help",
                "F4, ESC            :Options", "F5                 :Inventory", "F10,Ctrl-X,Alt-X...:Exit"}),
     key::ENTER},
    {"title_help_box",
     title_help_box,
     {60, 78, 201, 55},
     249,
     rows_from(
         68, 80,
         {"Cursor Up:    Move Up", "Cursor Down:  Move Down", "Enter:        Select", "F1:           Help"}),
     key::UP},
    {"inventory_window", inventory_window, {4, 4, 313, 102}, 252, {}, key::F5},
};

class Windows : public PopupTest, public ::testing::WithParamInterface<WindowCase> {};

// The window's name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must not occur twice.
INSTANTIATE_TEST_SUITE_P(All, Windows, ::testing::ValuesIn(windows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Windows, DrawnInTheirFrameAndGoneWithoutATrace) {
  const WindowCase& w = GetParam();
  // The empty first stage captures the window as it opens; the second closes it and so adds no
  // capture.
  const auto seen = run_stages(w.open, {{}, {w.close}});
  ASSERT_EQ(seen.size(), 1u);
  const bool inventory = w.open == inventory_window;
  // The inventory's rules have the colour of its frame, so 252 is allowed inside that one box.
  expect_box(seen[0], w.rect, w.colour,
             inventory ? std::vector<uint8_t>{0, 15, 252} : std::vector<uint8_t>{0, 15});
  expect_rows(seen[0], w.rows);
  if (inventory) {
    // The rules at y 14 and 15 are drawn over the title's lower rows.
    EXPECT_TRUE(letter_tops_match(seen[0], 115, 5, "*INVENTORY*", 9));
    // The rules run from edge to edge of the box, x 4 to 4 + 313 - 1 = 316, across the frame's own
    // columns.
    for (int x = 4; x <= 316; ++x) {
      EXPECT_EQ(pixel(seen[0], x, 14), 252);
      EXPECT_EQ(pixel(seen[0], x, 15), 252);
    }
    // Nothing carried: below the rules the box is empty.
    for (int y = 16; y < 105; ++y)
      for (int x = 5; x < 316; ++x) ASSERT_EQ(pixel(seen[0], x, y), 0) << x << "," << y;
  }
  // After closing, the picture, the text cursor set by SetUp and the memory taken for the copy
  // must all be as before, and no tone may have sounded.
  EXPECT_TRUE(screen_unchanged());
  EXPECT_EQ(session.text_x, 24);
  EXPECT_EQ(session.text_y, 135);
  EXPECT_TRUE(headless::tones().empty());
  EXPECT_EQ(headless::live_allocations(), 0u);
}

// Without memory for the copy the window is drawn over the picture as it is,
// works as usual, and stays on the screen after it closes.
TEST_P(Windows, WithoutMemoryForTheCopyDrawnOverThePicture) {
  const WindowCase& w = GetParam();
  // Has to come before the window opens, as the copy of the picture is taken then.
  headless::set_fail_alloc(1);
  const auto seen = run_stages(w.open, {{}, {w.close}});
  ASSERT_EQ(seen.size(), 1u);
  expect_rows(seen[0], w.rows);
  EXPECT_EQ(pixel(seen[0], w.rect.x, w.rect.y), w.colour);
  // The pixel just inside the corner still shows the picture, so the inside was not cleared. For a
  // box at (88, 50) that is (89, 51), where the pattern gives (89 + 153) % 200 + 20 = 62.
  EXPECT_EQ(pixel(seen[0], w.rect.x + 1, w.rect.y + 1), pattern_at(w.rect.x + 1, w.rect.y + 1));
  // video_memory() is read after the window has closed: equal to the capture means that nothing
  // was put back.
  EXPECT_TRUE(std::equal(seen[0].screen.begin(), seen[0].screen.end(), video_memory()));
  EXPECT_EQ(session.text_x, 24);
  EXPECT_EQ(session.text_y, 135);
}

// ---- options menu -------------------------------------------------------------

int marker_row(const Capture& c) {
  // Stays -1 when no row has the marker. A second marker is reported as a failure, but the scan
  // goes on and the lower row is returned.
  int found = -1;
  for (int y = 69; y <= 121; y += 13) {
    if (text_at(c, 100, y, 1) == "*") {
      EXPECT_EQ(found, -1) << "two markers";
      found = y;
    }
  }
  return found;
}

// Five items, so the fifth Down comes back to y 69 and one Up from there lands on 121. Keys the
// menu does not know leave the marker alone and sound one tone each.
TEST_F(PopupTest, OptionsMenuMarkerMovesAndWraps) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    int row;
    size_t tones;
  };
  const Case cases[] = {
      {"start", {}, 69, 0},
      {"down", {key::DOWN}, 82, 0},
      {"down_4", repeat(key::DOWN, 4), 121, 0},
      {"down_from_exit_wraps", repeat(key::DOWN, 5), 69, 0},
      {"up_from_return_wraps", {key::UP}, 121, 0},
      {"up_2", repeat(key::UP, 2), 108, 0},
      {"f4_beeps", {key::F4}, 69, 1},
      {"letter_and_tab_beep", {key::DOWN, 0x1E61, key::TAB}, 82, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls SetUp once per test, not per case; the repeated call clears the tones and
    // redraws the picture.
    SetUp();
    const auto seen = run_stages(options_in_key_loop, {c.keys, {key::ESC}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(marker_row(seen[0]), c.row);
    EXPECT_EQ(seen[0].tones, c.tones);
    // The text cursor stands on the marker, not on the item's text.
    EXPECT_EQ(seen[0].text_x, 100);
    EXPECT_EQ(seen[0].text_y, c.row);
    for (unsigned hz : pitches()) EXPECT_EQ(hz, 300u);
    EXPECT_TRUE(screen_unchanged());
  }
}

TEST_F(PopupTest, OptionsMenuClosesOnEveryExitKey) {
  const uint16_t exit_keys[] = {key::ESC, key::F10, key::CTRL_X, key::ALT_X, 0x0141, 0x0061};
  for (uint16_t code : exit_keys) {
    SCOPED_TRACE(code);
    SetUp();
    // With a single stage a capture could only come from a menu still waiting after the key.
    const auto seen = run_stages(options_in_key_loop, {{code}});
    EXPECT_TRUE(seen.empty());  // closed on that one key
    EXPECT_TRUE(screen_unchanged());
    EXPECT_TRUE(headless::tones().empty());
  }
}

TEST_F(PopupTest, OptionsMenuEnterOnReturnToGameCloses) {
  const auto seen = run_stages(options_in_key_loop, {{key::ENTER}});
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(screen_unchanged());
}

// SAVE GAME and LOAD GAME close the menu and hand the key loop its box; in a
// conversation they beep and the menu stays as it was.
TEST_F(PopupTest, OptionsMenuSaveAndLoadCloseItForTheKeyLoopOnly) {
  struct Case {
    PopupPlace place;
    // The item's place below RETURN TO GAME, which is also the number of Downs that reach it: 1 is
    // LOAD GAME, 2 is SAVE GAME.
    int item;
    PopupEnd end;
  };
  const Case cases[] = {
      {PopupPlace::KEY_LOOP, 1, PopupEnd::LOAD},
      {PopupPlace::KEY_LOOP, 2, PopupEnd::SAVE},
      {PopupPlace::CONVERSATION, 1, PopupEnd::CLOSED},
      {PopupPlace::CONVERSATION, 2, PopupEnd::CLOSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    SetUp();
    const bool key_loop = c.place == PopupPlace::KEY_LOOP;
    // Starts as a value none of the cases expects, so a result that was never assigned fails.
    PopupEnd end = PopupEnd::NOT_POPUP;
    const auto seen = run_stages([&] { end = options_menu(c.place); },
                                 {repeat(key::DOWN, c.item), {key::ENTER}, {key::ESC}});
    // In the key loop Enter closes the menu, leaving only the capture before it. In a conversation
    // the menu still waits after Enter, which adds a second one, and Esc then closes it.
    ASSERT_EQ(seen.size(), key_loop ? 1u : 2u);
    if (!key_loop) {
      EXPECT_EQ(seen[1].screen, seen[0].screen);
      EXPECT_EQ(marker_row(seen[1]), 69 + 13 * c.item);
      EXPECT_EQ(seen[1].tones, 1u);
    }
    EXPECT_EQ(end, c.end);
    EXPECT_TRUE(screen_unchanged());
    // Counted again after the end, so that closing with Esc is shown to add no tone.
    EXPECT_EQ(headless::tones().size(), key_loop ? 0u : 1u);
  }
}

// A game without credits of its own: its title (the engine's word on the
// title) and the engine's name and version, until any key.
TEST_F(PopupTest, OptionsMenuCreditsShowTheGamesTitleAndTheEngine) {
  const auto seen =
      run_stages(options_in_key_loop, {repeat(key::DOWN, 3), {key::ENTER}, {key::SPACE}, {key::ESC}});
  ASSERT_EQ(seen.size(), 3u);
  // seen[1] is the box after Enter; the engine's name is its third row, at y 42 + 2 * 13 = 68.
  expect_rows(seen[1],
              rows_from(32, 42, {"VELDRASK", "", "The Veldrask engine", "version " VELDRASK_VERSION}));
  EXPECT_EQ(seen[2].screen, seen[0].screen);
  EXPECT_EQ(seen[2].text_y, 69 + 13 * 3);
  EXPECT_TRUE(headless::tones().empty());
}

TEST_F(PopupTest, ExitGameDeclinedKeepsTheMarkerOnExitGame) {
  // Up wraps from the first item to EXIT GAME, Enter asks, n declines, and Esc closes the menu
  // that is still there.
  const auto seen = run_stages(options_in_key_loop, {{key::UP}, {key::ENTER}, {0x316E}, {key::ESC}});
  ASSERT_EQ(seen.size(), 3u);
  expect_rows(seen[1], rows_from(90, 55, {" Are you sure you", "   wanna exit?", "      Y/N"}));
  EXPECT_EQ(seen[2].screen, seen[0].screen);
  EXPECT_EQ(marker_row(seen[2]), 121);
  EXPECT_EQ(seen[2].text_x, 100);
  EXPECT_EQ(seen[2].text_y, 121);
  EXPECT_TRUE(screen_unchanged());
}

TEST_F(PopupTest, OptionsHelpOpensOverTheMenuAndClosesFirst) {
  // F4 closes the help here, although in the menu itself it beeps; the tone count shows that the
  // menu never got the key.
  const auto seen = run_stages(options_in_key_loop, {{key::DOWN}, {key::F1}, {key::F4}, {key::ESC}});
  ASSERT_EQ(seen.size(), 3u);
  expect_rows(seen[1], {{68, 80, "Cursor Up    :Move Up"}});
  // The help box starts at y 78, so the menu's top left corner at y 61 stays visible above it.
  EXPECT_EQ(pixel(seen[1], 70, 61), 249);  // the menu's frame around it
  EXPECT_EQ(seen[2].screen, seen[0].screen);
  EXPECT_EQ(seen[2].tones, 0u);  // the key that closed the help did nothing else
  EXPECT_TRUE(screen_unchanged());
}

// ---- exit confirmation --------------------------------------------------------

TEST_F(PopupTest, ExitConfirmationIgnoresEveryOtherKeySilently) {
  // F10, Enter and Ctrl-X are among them because they do act in the options menu; here they must
  // not pass for an answer.
  const std::vector<uint16_t> ignored = {key::F10, key::ENTER, key::CTRL_X, key::F1,
                                         0x1E61,   0x3062,     key::UP,     0};
  const uint16_t answers[] = {0x316E, 0x314E, key::ESC};
  for (uint16_t answer : answers) {
    SCOPED_TRACE(answer);
    SetUp();
    const auto seen = run_stages(confirm_exit, {{}, ignored, {answer}});
    ASSERT_EQ(seen.size(), 2u);
    // Captured before and after the ignored keys: neither the box nor the picture may have
    // changed.
    EXPECT_EQ(seen[0].screen, seen[1].screen);
    EXPECT_TRUE(headless::tones().empty());
    EXPECT_TRUE(screen_unchanged());
    EXPECT_EQ(session.text_x, 24);
    EXPECT_EQ(session.text_y, 135);
  }
}

TEST_F(PopupTest, RestartQuestionTakesTheAnswersOfTheExitQuestion) {
  struct Case {
    uint16_t answer;
    bool yes;
  };
  for (const Case& c : {Case{0x1559, true}, Case{0x1579, true}, Case{0x316E, false}, Case{0x314E, false},
                        Case{key::ESC, false}}) {
    SCOPED_TRACE(c.answer);
    SetUp();
    // Starts as the opposite of the expected answer, so the check passes only if confirm_restart
    // delivers it.
    bool yes = !c.yes;
    run_stages([&] { yes = confirm_restart(); }, {{key::F10, key::ENTER, 0x1E61}, {c.answer}});
    EXPECT_EQ(yes, c.yes);
    EXPECT_TRUE(headless::tones().empty());
    EXPECT_TRUE(screen_unchanged());
  }
}

TEST_F(PopupTest, ExitConfirmedEndsInTextModeWithZero) {
  for (uint16_t answer : {uint16_t(0x1559), uint16_t(0x1579)}) {
    SCOPED_TRACE(answer);
    const Ending e = run_to_exit(
        [answer] {
          // F10 goes first to show that it does not count as a yes; only the Y after it ends the
          // program.
          push_keys({key::F10, answer});
          confirm_exit();
        },
        0);
    EXPECT_EQ(e.mode, 3);
    EXPECT_EQ(e.out, "");
  }
}

}  // namespace
