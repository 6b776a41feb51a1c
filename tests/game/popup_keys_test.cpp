#include <gtest/gtest.h>

#include "game/engine_fixture.h"
#include "ui/popup_fixture.h"

using namespace engine_test;
using namespace popup_test;

namespace {

// ---- from the key loop --------------------------------------------------------

TEST_F(PopupTest, KeyLoopOpensEachWindowAndPutsTheCaretBack) {
  struct Case {
    const char* name;
    uint16_t key;
    Rect rect;
    uint8_t colour;
    uint16_t close;
  };
  const Case cases[] = {
      {"esc_options", key::ESC, {70, 61, 181, 79}, 249, key::ESC},
      {"f4_options", key::F4, {70, 61, 181, 79}, 249, key::ESC},
      {"f10_confirm", key::F10, {88, 50, 145, 55}, 252, 0x316E},
      {"ctrl_x_confirm", key::CTRL_X, {88, 50, 145, 55}, 252, 0x316E},
      {"alt_x_confirm", key::ALT_X, {88, 50, 145, 55}, 252, key::ESC},
      {"alt_keypad_confirm", 0x00E9, {88, 50, 145, 55}, 252, 0x314E},
      {"f1_help", key::F1, {30, 35, 261, 131}, 249, key::F1},
      {"f5_inventory", key::F5, {4, 4, 313, 102}, 252, key::ENTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    move_text_cursor(session.text_x, TEXT_WINDOW_TOP);
    const auto seen = run_stages(play_game, {keys({keys_of("look"), {key::LEFT}}), {c.key}, {c.close}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(pixel(seen[1], c.rect.x, c.rect.y), c.colour);
    EXPECT_EQ(pixel(seen[1], c.rect.x + c.rect.w - 1, c.rect.y + c.rect.h - 1), c.colour);
    // The command line is redrawn in place and the caret stands in its column.
    EXPECT_EQ(capture_now().screen, seen[0].screen);
    EXPECT_EQ(session.caret_x, 3 * 8 + 1);
    EXPECT_EQ(session.caret_y, TEXT_WINDOW_TOP + 1);
    EXPECT_EQ(line(), "look");
    EXPECT_TRUE(headless::tones().empty());
    EXPECT_EQ(headless::live_allocations(), 0u);
  }
}

TEST_F(PopupTest, F2AndF3WriteTheirWordInTheCorner) {
  struct Case {
    uint16_t key;
    const char* word;
  };
  for (const Case& c : {Case{key::F2, "SAVE"}, Case{key::F3, "LOAD"}}) {
    SCOPED_TRACE(c.word);
    SetUp();
    move_text_cursor(session.text_x, TEXT_WINDOW_TOP);
    play(keys({keys_of("go"), {c.key}}));
    const Capture now = capture_now();
    EXPECT_EQ(text_at(now, 1, 1, 4), c.word);
    EXPECT_EQ(text_at(now, 0, TEXT_WINDOW_TOP, 2), "go");
    EXPECT_EQ(session.caret_x, 2 * 8 + 1);
    EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP);
    EXPECT_EQ(pixel(now, 0, 0), pattern_at(0, 0));
  }
}

}  // namespace
