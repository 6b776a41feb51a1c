#include <gtest/gtest.h>

#include "database/save_files.h"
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

// ---- the save and load boxes ---------------------------------------------------

// The small game with a man to talk to, whose one question waits for 1.
test_support::GameFiles game_with_a_talk() {
  test_support::GameFiles files = small_game();
  files.game.verbs.push_back({"TALK"});
  const uint16_t talk = uint16_t(files.game.verbs.size());
  files.game.objects.push_back(object_on(
      0, 0, {"MAN"},
      {{talk,
        0,
        0,
        {{format::P_DIALOG,
          format::args::dialog({{"Well?\n\r", {}, {{"Bye\n\r", 1}}}, {"Bye then.\n\r", {}, {}}})}}}}));
  return files;
}

// The box by the start of the line at its foot (its title is crossed by its rule).
bool shows_box(const Capture& c, const std::string& foot) { return text_at(c, 22, 178, foot.size()) == foot; }

// F2 and F3 do what F7 and F8 do where the game waits for a command, and so
// do SAVE GAME and LOAD GAME of the options menu, which has closed when the
// box opens. In a conversation each of them beeps (the menu stays open) and
// the conversation goes on waiting for its answer.
TEST(KeepingKeys, OpenTheSaveAndLoadBoxesOnlyWhereTheGameWaitsForACommand) {
  constexpr uint16_t KEY_1 = 0x0231;
  const std::vector<uint16_t> menu_load = {key::ESC, key::DOWN, key::ENTER};
  const std::vector<uint16_t> menu_save = {key::ESC, key::DOWN, key::DOWN, key::ENTER};
  struct Case {
    const char* name;
    bool talking;
    std::vector<uint16_t> keys;
    const char* box;  // null: a beep, no box
    std::vector<uint16_t> close;
  };
  const Case cases[] = {
      {"f2", false, {key::F2}, "1-9, ENTER: SAVE", {key::ESC}},
      {"f7", false, {key::F7}, "1-9, ENTER: SAVE", {key::ESC}},
      {"menu_save", false, menu_save, "1-9, ENTER: SAVE", {key::ESC}},
      {"f3", false, {key::F3}, "0 AUTOSAVE", {key::ESC}},
      {"f8", false, {key::F8}, "0 AUTOSAVE", {key::ESC}},
      {"menu_load", false, menu_load, "0 AUTOSAVE", {key::ESC}},
      {"f2_talking", true, {key::F2}, nullptr, {KEY_1}},
      {"f3_talking", true, {key::F3}, nullptr, {KEY_1}},
      {"f7_talking", true, {key::F7}, nullptr, {KEY_1}},
      {"f8_talking", true, {key::F8}, nullptr, {KEY_1}},
      {"menu_save_talking", true, menu_save, nullptr, {key::ESC, KEY_1}},
      {"menu_load_talking", true, menu_load, nullptr, {key::ESC, KEY_1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_process();
    test_support::TempDir saves;
    headless::set_save_dir(saves.path(), false);
    LoadedGame game(game_with_a_talk());
    ASSERT_TRUE(save_to_slot(1));  // something to load
    const std::vector<uint16_t> before =
        c.talking ? keys({keys_of("talk man"), {key::ENTER}}) : keys_of("look");
    const auto seen = run_stages(play_game, {before, c.keys, c.close});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(shows_box(seen[0], "1-9, ENTER: SAVE") || shows_box(seen[0], "0 AUTOSAVE"));
    if (c.box) {
      EXPECT_TRUE(shows_box(seen[1], c.box));
      EXPECT_NE(pixel(seen[1], 250, 139), 249) << "the options menu is closed";
      EXPECT_EQ(seen[1].tones, 0u);
      // Cancelled, the box leaves the game as it was, the line still typed.
      EXPECT_EQ(capture_now().screen, seen[0].screen);
      EXPECT_EQ(line(), "look");
    } else {
      EXPECT_EQ(seen[1].tones, 1u);
      EXPECT_TRUE(is_wrong_key_pitch(pitches()[0]));
      EXPECT_EQ(row_text(TEXT_WINDOW_TOP + 3 * LINE_STEP), "Bye then.") << "the answer was taken";
    }
  }
}

}  // namespace
