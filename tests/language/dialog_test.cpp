#include "language/dialog.h"

#include "fixture.h"

using namespace lang_test;
using format::args::Dialog;
using format::args::dialog;
using format::args::text;
using format::args::words;

namespace {

enum : uint16_t { GOSCR = 7, SETSCR = 8, PRINT = 20, DIALOG = 40, VICTORY = 43 };
constexpr uint16_t KEY_0 = 0x0B30, KEY_1 = 0x0231, KEY_2 = 0x0332, KEY_3 = 0x0433;

class Dialogs : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    files.game.verbs = {{"TALK"}};
    files.game.objects = {object({"MAN"}), object({"MARK"})};
  }
  static ProcResult run(const Bytes& b) { return in_p_dialog(args(b, DIALOG)); }
  static Proc mark(uint16_t screen = 77) { return {SETSCR, words({2, screen})}; }
  static int16_t marks() { return database.object_states[1].SCR; }
  static void keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t k : codes) headless::push_key(k);
  }

  // Hello, two answers leading to blocks that print which one was taken.
  static Bytes two_answers() {
    return dialog({{"Hello\n\r", {}, {{"Yes\n\r", 1}, {"No\n\r", 2}}},
                   {"took yes\n\r", {}, {}},
                   {"took no\n\r", {mark()}, {}}});
  }
};

TEST_F(Dialogs, BlockWithoutAnswersRunsItsRecordsAndReturnsAtOnce) {
  start();
  Bytes b = dialog({{"Hello\n\r", {mark(5), {PRINT, text("spoken\n\r")}}, {}}});
  EXPECT_EQ(run(b), ProcResult::GO_ON);  // a key read would throw: the script is empty
  EXPECT_EQ(marks(), 5);
  EXPECT_EQ(window()[0], "Hello");
  EXPECT_EQ(window()[1], "spoken");
}

// Without records the first run word is the end word, and the count follows it.
TEST_F(Dialogs, AnswersAreListedAndADigitRunsItsSubDialog) {
  start();
  keys({KEY_3, KEY_0, key::F2, key::F3, key::F7, key::F8, key::F9, key::CTRL_Z, KEY_2});
  EXPECT_EQ(run(two_answers()), ProcResult::GO_ON);
  EXPECT_EQ(window(), (std::vector<std::string>{"Hello", "1)Yes", "2)No", "took no", "", "", ""}));
  EXPECT_EQ(marks(), 77);
  EXPECT_EQ(headless::tones().size(), 8u) << "3, 0, F2 and F3 beep, and the keys that save, load and undo";
}

TEST_F(Dialogs, PopUpsOpenAndTheDialogWaitsAgain) {
  start();
  // Esc opens the options menu and Esc closes it; F1 and F5 open boxes that
  // close on any key. Had any of them not opened, a key would be left over
  // or fall to the dialog and beep.
  keys({key::ESC, key::ESC, key::F4, key::ESC, key::F1, key::SPACE, key::F5, key::SPACE, KEY_1});
  EXPECT_EQ(run(two_answers()), ProcResult::GO_ON);
  EXPECT_TRUE(headless::tones().empty());
  EXPECT_EQ(headless::keys_left(), 0u);
  EXPECT_EQ(window()[3], "took yes");
}

TEST_F(Dialogs, NonzeroRecordResultEndsTheDialogBeforeItsAnswers) {
  start();
  Bytes b = dialog(
      {{"Hello\n\r", {mark(5), {GOSCR, words({0xFFFF})}, mark(6)}, {{"Yes\n\r", 1}}}, {"never\n\r", {}, {}}});
  EXPECT_EQ(run(b), ProcResult::STOP);
  EXPECT_EQ(marks(), 5);
}

// Two answers deep, the final screen: the 2 comes up through both dialogs
// and the command's list.
TEST_F(Dialogs, GameOverFromASubDialogEndsTheGame) {
  files.game.objects[0].block.commands = {
      {1,
       0,
       0,
       {{DIALOG, dialog({{"Hello\n\r", {}, {{"Go on\n\r", 1}}},
                         {"Sure?\n\r", {}, {{"No\n\r", 0}, {"Yes\n\r", 2}}},
                         {"Free\n\r", {{VICTORY, {}}}, {}}})},
        {PRINT, text("never\n\r")}}}};
  start();
  keys({KEY_1, KEY_2, key::SPACE});
  EXPECT_EQ(type("TALK MAN"), CommandEnd::GAME_OVER);
  EXPECT_EQ(headless::keys_left(), 0u);
}

TEST_F(Dialogs, EmptySlotInARecordIsFatal) {
  start();
  Bytes b = dialog({{"Hello\n\r", {mark(), {9, {}}}, {}}});
  EXPECT_FATAL(run(b), 1,
               "^\\*\\*\\*\\*Data file error: Reference to non existing internal function 9\nwhile in "
               "in_p_dialog\n\\[mode 3\\]$");
}

// An answer that leads back to its own block deepens the nesting with every
// key; the limit stops it with a message instead of exhausting the stack.
TEST_F(Dialogs, AnswerLeadingBackIntoItsBlockHitsTheNestingLimit) {
  start();
  Bytes b = dialog({{"Again\n\r", {}, {{"Once more\n\r", 0}}}});
  for (unsigned i = 0; i < MAX_NESTING + 5; ++i) headless::push_key(KEY_1);
  EXPECT_FATAL(
      run(b), 1,
      "^Data file error: procedures nested more than 64 levels deep \\(object 1, command 0, procedure 0, "
      "in in_p_dialog\\)\n\\[mode 3\\]$");
}

TEST_F(Dialogs, OffsetsAndTextsOutsideTheBlockAreFatal) {
  start();
  const Bytes unterminated{'H', 'i'};
  EXPECT_FATAL(run(unterminated), 1, "^Data file error: text not ended inside the object block \\(object 1");
  Bytes far = two_answers();
  // The answer offsets are the block's last words before the sub-dialogs;
  // find them through the first sub-dialog's text.
  std::string all(far.begin(), far.end());
  size_t first_sub = all.find("took yes");
  ASSERT_NE(first_sub, std::string::npos);
  format::put_u16(far, first_sub - 4, 0xFFF0);
  headless::push_key(KEY_1);
  EXPECT_FATAL(run(far), 1, "^Data file error: argument outside the object block \\(object 1");
}

}  // namespace
