// The words of other games' habits, typed where the game waits for a
// command: SAVE, RESTORE and LOAD, UNDO, RESTART, QUIT and Q do what the
// engine's keys do, in a game that never made them words of its own.
#include <gtest/gtest.h>

#include <optional>

#include "database/save_files.h"
#include "game/engine_fixture.h"
#include "language/parser.h"
#include "support/screen_text.h"

using namespace engine_test;

namespace {

constexpr uint16_t KEY_N = 0x316E, KEY_Y = 0x1579;

std::string text_at(const Capture& c, int x, int y, size_t n) {
  return test_support::screen_text(c.screen.data(), x, y, int(n));
}

// A fresh process with the game loaded and one save in slot 1, the saves in
// a folder of the test's.
class EngineWords : public ::testing::Test {
 protected:
  void start(const test_support::GameFiles& files, bool autosave = false) {
    game_.reset();  // before the backend forgets its files
    fresh_process();
    headless::set_save_dir(saves_.path(), autosave);
    game_.emplace(files);
    ASSERT_TRUE(save_to_slot(1));
  }
  void TearDown() override { game_.reset(); }

 private:
  test_support::TempDir saves_;
  std::optional<LoadedGame> game_;
};

// The small game, which also knows SAVE and Q as verbs of its own: SAVE BOX
// is its command, and Q alone a verb without a thing.
test_support::GameFiles game_with_save_and_q() {
  test_support::GameFiles files = small_game();
  files.game.verbs.push_back({"SAVE"});
  files.game.verbs.push_back({"Q"});
  files.game.objects[0].block.commands.push_back(
      {uint16_t(files.game.verbs.size() - 1), 0, 0, {{20, format::args::text("The box is safe.\n\r")}}});
  return files;
}

TEST_F(EngineWords, OpenWhatTheirKeysOpenUnlessTheGameHasTheWord) {
  struct Case {
    const char* typed;
    bool game_has_save_and_q;
    const char* shown;  // the start of a row of the box that opens; null: none opens
    int x, y;
    uint16_t close;
    const char* reply;  // the text window's row after the line, when no box opened
  };
  const Case cases[] = {
      {"save", false, "1-9, ENTER: SAVE", 22, 178, key::ESC, nullptr},
      {"Save  game", false, "1-9, ENTER: SAVE", 22, 178, key::ESC, nullptr},
      {"restore", false, "0 AUTOSAVE", 22, 178, key::ESC, nullptr},
      {"load", false, "0 AUTOSAVE", 22, 178, key::ESC, nullptr},
      {"quit", false, " Are you sure you", 90, 55, KEY_N, nullptr},
      {"q", false, " Are you sure you", 90, 55, KEY_N, nullptr},
      {"restart", false, " Start again from", 90, 55, KEY_N, nullptr},
      // Only the first word counts, and only as a whole word.
      {"saved", false, nullptr, 0, 0, 0, "Sorry these verbs not allowed here!"},
      {"look save", false, nullptr, 0, 0, 0, "What exactly is the second word?"},
      // A game's own word keeps its meaning, and the rest stay the engine's.
      {"save box", true, nullptr, 0, 0, 0, "The box is safe."},
      {"save", true, nullptr, 0, 0, 0, "What exactly is the second word?"},
      {"q", true, nullptr, 0, 0, 0, "What exactly is the second word?"},
      {"quit", true, " Are you sure you", 90, 55, KEY_N, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    start(c.game_has_save_and_q ? game_with_save_and_q() : small_game());
    headless::set_random_words({0});
    const std::vector<uint16_t> typed = keys({keys_of(c.typed), {key::ENTER}});
    // Home, at the start of the empty line, only stands in for the key that
    // closes a box.
    const std::vector<uint16_t> close = {c.shown ? c.close : key::HOME};
    const auto seen = run_stages(play_game, {typed, close, {key::UP}});
    ASSERT_EQ(seen.size(), 2u);
    if (c.shown) {
      EXPECT_EQ(text_at(seen[0], c.x, c.y, std::strlen(c.shown)), c.shown);
    }
    // Closed, a box leaves the line in the text window and an empty command
    // line under it; a reply stands there instead.
    const uint8_t* after = seen[1].screen.data();
    EXPECT_EQ(test_support::screen_line(after, TEXT_WINDOW_TOP), c.typed);
    EXPECT_EQ(test_support::screen_line(after, TEXT_WINDOW_TOP + LINE_STEP), c.shown ? "" : c.reply);
    EXPECT_TRUE(headless::tones().empty());
    // The line is in the history like any other.
    char normalised[SLOT_BYTES];
    std::snprintf(normalised, sizeof normalised, "%s", c.typed);
    normalise_line(normalised);
    EXPECT_EQ(line(), normalised);
  }
}

size_t autosaves_in(const std::string& trace) {
  size_t n = 0;
  const std::string event = "\"ev\":\"save\",\"file\":\"autosave.sav\"";
  for (size_t at = trace.find(event); at != std::string::npos; at = trace.find(event, at + 1)) ++n;
  return n;
}

// No state of the way back and no autosave is kept for the line: the undo
// after them takes back the command before, and the next finds nothing left.
TEST_F(EngineWords, AreNoCommandsOfTheGame) {
  start(small_game(), true);
  const test_support::TempDir scratch;
  const std::string trace = scratch.path() / "trace";
  ASSERT_TRUE(headless::set_trace_file(trace));
  play(keys({keys_of("look box"),
             {key::ENTER},
             keys_of("q"),
             {key::ENTER, KEY_N},
             keys_of("restart"),
             {key::ENTER, KEY_N},
             keys_of("save"),
             {key::ENTER, key::ESC},
             keys_of("load"),
             {key::ENTER, key::ESC},
             keys_of("undo"),
             {key::ENTER, key::F9}}));
  EXPECT_EQ(row_text(TEXT_WINDOW_TOP), "[Taken back: LOOK BOX] [screen 0]");
  ASSERT_EQ(headless::tones().size(), 1u) << "nothing left to take back";
  EXPECT_TRUE(is_edit_limit_pitch(pitches()[0]));
  headless::flush_trace();
  EXPECT_EQ(autosaves_in(read_file(trace)), 2u) << "after LOOK BOX and after the undo";
}

// Y takes the game back to the title, as its end does; the line stays in
// the history for the next game.
TEST_F(EngineWords, RestartAnsweredYesEndsTheGame) {
  start(small_game());
  EXPECT_TRUE(play(keys({keys_of("restart"), {key::ENTER, KEY_Y}})));
  play({key::UP});
  EXPECT_EQ(line(), "RESTART ");
}

}  // namespace
