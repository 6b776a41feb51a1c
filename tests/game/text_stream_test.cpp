// The text stream of a whole game: which prints of the title, the key loop,
// the pop-ups and the end box become lines, and of which kind.
#include "display/text_stream.h"

#include <gtest/gtest.h>

#include "game/engine_fixture.h"
#include "game/game.h"

using namespace engine_test;

namespace {

std::vector<std::string> heard;

void record(void*, TextKind kind, const char* text, size_t) {
  static const char* const tags[] = {"", "> ", "| ", "* ", "=", "chosen: ", "resumed: "};
  heard.push_back(tags[int(kind)] + std::string(text));
}

class GameTextStream : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_process();
    text_stream_reset();
    heard.clear();
    add_text_listener(record, nullptr);
    dir.write_all(small_game());
  }
  void TearDown() override { text_stream_reset(); }

  // From the title to the end of the game or of the keys.
  static void play_from_title(const std::vector<uint16_t>& codes) {
    push_keys(codes);
    try {
      start_game();
      play_game();
    } catch (const OutOfKeys&) {
    }
  }

  test_support::GameDir dir;
  test_support::InDir in{dir.path()};
};

TEST_F(GameTextStream, APlayedGameReadsAsLines) {
  play_from_title(keys({{key::DOWN, key::UP, key::ENTER},
                        keys_of("look bx"),
                        {key::BACKSPACE, key::LEFT, key::RIGHT},
                        keys_of("ox"),
                        {key::ENTER},
                        {key::F1, key::SPACE},
                        end_the_game()}));
  const std::vector<std::string> expected = {
      "=",
      "|        VELDRASK",
      "|     START GAME",
      "|     LOAD GAME",
      "|     CREDITS",
      "|     QUIT",
      "* START GAME",
      "* LOAD GAME",
      "* START GAME",
      "chosen: START GAME",
      "> look box",
      "A plain box.",
      "| F1                 :Help",
      "| F2, F7 :Save      F3, F8 :Load",
      "| F9, Ctrl-Z :Undo  F5 :Inventory",
      "| F4, ESC            :Options",
      "| F10,Ctrl-X,Alt-X...:Exit",
      "| Cursors Up/Down    :Doskey",
      "| Home,End,Cursor L/R,Ins,Del:Edit",
      "| Typed: SAVE, LOAD or RESTORE,",
      "|   UNDO, RESTART, QUIT or Q",
      "> end game",
      "|    Retry",
      "|    Forget it",
      "* Retry",
      "* Forget it",
      "chosen: Forget it",
  };
  EXPECT_EQ(heard, expected);
}

TEST_F(GameTextStream, PopUpsSayTheirTextsBeforeTheyWait) {
  play_from_title({key::ENTER});
  heard.clear();
  // The keys run out while the exit confirmation waits for its answer.
  play(keys({{key::F5, key::SPACE, key::F2}, {key::ESC, key::F10}}));
  std::vector<std::string> expected = {"| *INVENTORY*", "| *SAVE GAME*"};
  for (int slot = 1; slot <= 9; ++slot) expected.push_back("| " + std::to_string(slot) + "  -");
  for (const char* row : {"* 1  -", "| 1-9, ENTER: SAVE     ESC: CANCEL", "|  Are you sure you",
                          "|    wanna exit?", "|       Y/N"})
    expected.push_back(row);
  EXPECT_EQ(heard, expected);
}

// What the engine does beside the game is story text, as the window shows
// it; a game without entry texts has the screen's name on the line.
TEST_F(GameTextStream, AnUndoAndANewStartAreSaidAsStory) {
  play_from_title(keys({{key::ENTER}, keys_of("look box"), {key::ENTER, key::F9}}));
  tell_started_again();
  text_stream_flush();
  const std::vector<std::string> told(heard.end() - 2, heard.end());
  EXPECT_EQ(told, (std::vector<std::string>{"[Taken back: LOOK BOX] [screen 0]", "[Started again]"}));
}

}  // namespace
