/*
 * Feeds key codes to the game's command line editor and checks the text, cursor, length, tones and
 * screen rows that result. The editor's state lives in the global session, and play() can be
 * called repeatedly: each call carries on with the line as the last one left it. The fixture
 * builds a new game before every test, and tests that loop over cases call start() again so that
 * no history or beep count carries over. Tone pitches and nag texts depend on random words, which
 * the tests set to make them predictable.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/engine_fixture.h"

using namespace engine_test;

namespace {

constexpr unsigned WRONG_KEY_HZ = 300;  // with every random word 0
constexpr unsigned EDIT_LIMIT_HZ = 800;

// Holds the loaded game for one test. start() drops the old game before the process state is reset
// and only then loads a new one, so two games never exist at once. The random words are set last,
// and tests that need others set them after start().
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void start() {
    game.reset();
    fresh_process();
    game = std::make_unique<LoadedGame>(small_game());
    headless::set_random_words({0});
  }
  std::unique_ptr<LoadedGame> game;
};

// One typing case: the keys to play in the given mode, then the line, cursor column, length and
// tone pitches expected afterwards.
struct TypingCase {
  const char* name;
  bool insert;
  std::vector<uint16_t> keys;
  std::string line;
  int16_t cursor;
  int16_t length;
  std::vector<unsigned> tones;
};

// googletest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the shared fixture in a class of its own, so that the plain TEST_F tests
// can use CommandLineTest without one.
class Typing : public CommandLineTest, public ::testing::WithParamInterface<TypingCase> {};

// The longest lines that can be typed: 38 characters in insert mode, 39 in overwrite mode.
const std::string s38(38, 'a'), s39(39, 'a');

// A key code has the character in its low byte and the scan code in the high one: 0x4737 types
// '7', while 0x4700 from the same key has no character and acts as Home. In
// overwrite_at_38_extends_to_39, Left goes from column 38 to 37, "b" replaces the last "a", End
// stays at 38 and "c" fills the last place, giving 39.
INSTANTIATE_TEST_SUITE_P(
    Limits, Typing,
    ::testing::Values(
        TypingCase{"overwrite_39_fit", false, keys_of(s39), s39, 39, 39, {}},
        TypingCase{"overwrite_40th_beeps", false, keys_of(s39 + "b"), s39, 39, 39, {EDIT_LIMIT_HZ}},
        TypingCase{"insert_38_fit", true, keys_of(s38), s38, 38, 38, {}},
        TypingCase{"insert_39th_beeps", true, keys_of(s38 + "b"), s38, 38, 38, {EDIT_LIMIT_HZ}},
        TypingCase{"insert_39th_beeps_mid_line",
                   true,
                   keys({keys_of(s38), repeat(key::LEFT, 10), keys_of("b")}),
                   s38,
                   28,
                   38,
                   {EDIT_LIMIT_HZ}},
        TypingCase{"insert_mid_line_moves_the_rest",
                   true,
                   keys({keys_of("abc"), {key::HOME}, keys_of("X")}),
                   "Xabc",
                   1,
                   4,
                   {}},
        TypingCase{"overwrite_inside_replaces",
                   false,
                   keys({keys_of("abcd"), {key::HOME, key::RIGHT}, keys_of("X")}),
                   "aXcd",
                   2,
                   4,
                   {}},
        TypingCase{"overwrite_at_38_extends_to_39",
                   false,
                   keys({keys_of(s38), {key::LEFT}, keys_of("b"), {key::END}, keys_of("c")}),
                   s38.substr(0, 37) + "bc",
                   39,
                   39,
                   {}},
        TypingCase{"backspace_deletes_left",
                   false,
                   keys({keys_of("abc"), {key::LEFT, key::BACKSPACE}}),
                   "ac",
                   1,
                   2,
                   {}},
        TypingCase{
            "del_deletes_under_cursor", false, keys({keys_of("abc"), {key::HOME, key::DEL}}), "bc", 0, 2, {}},
        TypingCase{
            "home_and_end", false, keys({keys_of("abc"), {key::HOME, key::END, key::LEFT}}), "abc", 2, 3, {}},
        TypingCase{"keypad_7_numlock_on_types", false, keys({keys_of("ab"), {0x4737}}), "ab7", 3, 3, {}},
        TypingCase{"keypad_7_numlock_off_is_home", false, keys({keys_of("ab"), {0x4700}}), "ab", 0, 2, {}},
        TypingCase{"keypad_dot_numlock_on_types", false, keys({keys_of("ab"), {0x532E}}), "ab.", 3, 3, {}},
        TypingCase{"keypad_dot_numlock_off_is_del",
                   false,
                   keys({keys_of("ab"), {key::HOME, 0x5300}}),
                   "b",
                   0,
                   1,
                   {}},
        TypingCase{
            "brace_beeps_wrong_key", false, keys({keys_of("ab"), {0x1A7B}}), "ab", 2, 2, {WRONG_KEY_HZ}},
        TypingCase{"tilde_tab_f6_pgup_beep",
                   false,
                   keys({keys_of("a"), {0x297E, key::TAB, key::F6, key::PGUP}}),
                   "a",
                   1,
                   1,
                   {WRONG_KEY_HZ, WRONG_KEY_HZ, WRONG_KEY_HZ, WRONG_KEY_HZ}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(Typing, LineCursorLengthAndTones) {
  const TypingCase& c = GetParam();
  // Set directly, not with the Ins key, so the case's own keys and tones are all that is measured.
  session.command_line.insert_mode = c.insert;
  play(c.keys);
  EXPECT_EQ(line(), c.line);
  EXPECT_EQ(session.command_line.cursor_column, c.cursor);
  EXPECT_EQ(session.command_line.line_length, c.length);
  EXPECT_EQ(pitches(), c.tones);
  // The screen is compared as well as the buffer, since an edit could change one and not redraw
  // the other.
  EXPECT_EQ(row_text(TEXT_WINDOW_TOP), c.line);
  for (const auto& t : headless::tones()) EXPECT_EQ(t.ms, 50u);
}

TEST_F(CommandLineTest, InsTogglesBetweenOverwriteAndInsert) {
  EXPECT_FALSE(session.command_line.insert_mode);
  // Ins turns insert on, so X goes in front of "abc" and the cursor stands on the a. The second
  // Ins turns it off, and Y replaces that a.
  play(keys({keys_of("abc"), {key::HOME, key::INS}, keys_of("X"), {key::INS}, keys_of("Y")}));
  EXPECT_EQ(line(), "XYbc");
  EXPECT_FALSE(session.command_line.insert_mode);
}

// Each limit beeps and leaves every field of the editor as it was.
TEST_F(CommandLineTest, EditLimitsChangeNothing) {
  struct Case {
    const char* name;
    std::vector<uint16_t> setup;
    uint16_t key;
  };
  const Case cases[] = {
      {"backspace_at_0", {key::HOME}, key::BACKSPACE},
      {"del_at_end", {}, key::DEL},
      {"left_at_0", {key::HOME}, key::LEFT},
      {"right_at_end", {}, key::RIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    play(keys({keys_of("abc"), c.setup}));
    // A copy of the whole struct, so the comparison also covers fields this test does not name,
    // such as the history and the recall slot.
    const CommandLine before = session.command_line;
    const size_t tones_before = headless::tones().size();
    play({c.key});
    EXPECT_EQ(std::memcmp(&before, &session.command_line, sizeof before), 0);
    // Counts from tones_before, so a beep during the setup keys could not pass for the one
    // expected here.
    EXPECT_EQ(pitches(tones_before), std::vector<unsigned>{EDIT_LIMIT_HZ});
    EXPECT_EQ(row_text(TEXT_WINDOW_TOP), "abc");
  }
}

TEST_F(CommandLineTest, TonePitchesFollowTheRandomWord) {
  struct Case {
    uint16_t word;
    unsigned wrong_key, edit_limit;
  };
  // The pitch is the base, 300 or 800, plus the word modulo 1000. 65535 leaves 535, giving 835 and
  // 1335; 1000 leaves 0 and gives the same as word 0. The single word serves both tones.
  const Case cases[] = {
      {0, 300, 800}, {999, 1299, 1799}, {1000, 300, 800}, {65535, 835, 1335}, {0x1234, 960, 1460}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    start();
    headless::set_random_words({c.word});
    play({key::F6, key::LEFT});
    EXPECT_EQ(pitches(), (std::vector<unsigned>{c.wrong_key, c.edit_limit}));
  }
}

TEST_F(CommandLineTest, ClockDrivenPitchesStayInTheirRanges) {
  // With no words set the exact pitches cannot be foretold, so only their ranges are checked.
  headless::set_random_words({});
  std::vector<uint16_t> codes;
  // The line stays empty throughout, so Left hits the edit limit at even positions and F6 is a
  // wrong key at odd ones. Each key gives one tone, which lets the loop below match tones to keys
  // by index.
  for (int i = 0; i < 200; ++i) codes.push_back(i % 2 ? key::F6 : key::LEFT);
  play(codes);
  const auto hz = pitches();
  ASSERT_EQ(hz.size(), 200u);
  for (size_t i = 0; i < hz.size(); ++i) {
    if (i % 2) {
      EXPECT_TRUE(is_wrong_key_pitch(hz[i])) << hz[i];
    } else {
      EXPECT_TRUE(is_edit_limit_pitch(hz[i])) << hz[i];
    }
  }
}

// ---- history ----------------------------------------------------------------

// Enters each line; the stored form is whatever the dispatcher leaves.
std::vector<std::string> enter_lines(const std::vector<std::string>& lines) {
  std::vector<uint16_t> codes;
  for (const auto& l : lines) {
    auto k = keys_of(l);
    codes.insert(codes.end(), k.begin(), k.end());
    codes.push_back(key::ENTER);
  }
  play(codes);
  std::vector<std::string> stored;
  // Reads every slot, used or not, so the index in the result is the slot number. In a new game
  // the first line entered is in slot 0.
  for (int i = 0; i < HISTORY_SLOTS; ++i) stored.push_back(session.command_line.history[i]);
  return stored;
}

// One key at a time: what the line shows after it, or "beep".
std::vector<std::string> browse(const std::vector<uint16_t>& codes) {
  std::vector<std::string> seen;
  for (uint16_t code : codes) {
    // A beep leaves the line as it was, so the text alone could not tell a refused key from a
    // successful one; the number of tones can.
    const size_t tones = headless::tones().size();
    play({code});
    seen.push_back(headless::tones().size() > tones ? "beep" : line());
  }
  return seen;
}

TEST_F(CommandLineTest, ThreeEntriesUpThenDown) {
  const auto stored = enter_lines({"one", "two", "three"});
  // The entries fill slots 0 to 2, and slot 3 is the line now being edited. Up goes back to slot 0
  // and then beeps without moving; Down comes forward to the empty slot 3 and beeps there.
  EXPECT_EQ(session.command_line.current_slot, 3);
  EXPECT_EQ(browse({key::UP, key::UP, key::UP, key::UP}),
            (std::vector<std::string>{stored[2], stored[1], stored[0], "beep"}));
  EXPECT_EQ(session.command_line.recall_slot, 0);
  EXPECT_EQ(browse({key::DOWN, key::DOWN, key::DOWN, key::DOWN}),
            (std::vector<std::string>{stored[1], stored[2], "", "beep"}));
  EXPECT_EQ(session.command_line.recall_slot, 3);
  // From the empty line Up starts again at the newest entry.
  EXPECT_EQ(browse({key::UP}), std::vector<std::string>{stored[2]});
}

TEST_F(CommandLineTest, NoHistoryYetUpAndDownBeep) {
  EXPECT_EQ(browse({key::UP, key::DOWN}), (std::vector<std::string>{"beep", "beep"}));
}

TEST_F(CommandLineTest, TwentyEntersWrapTheRing) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("line" + std::to_string(i));
  const auto stored = enter_lines(lines);
  // Twenty lines fill slots 0 to 19, and the line being edited takes slot 0 again. The oldest
  // entry therefore cannot be recalled: Up shows slots 19 down to 1, and the 20th press beeps.
  EXPECT_EQ(session.command_line.current_slot, 0);
  EXPECT_TRUE(session.command_line.history_wrapped);
  std::vector<std::string> expected;
  for (int slot = 19; slot >= 1; --slot) expected.push_back(stored[size_t(slot)]);
  expected.push_back("beep");
  EXPECT_EQ(browse(repeat(key::UP, 20)), expected);
  // Back down to slot 19, then one more Down reaches the empty line.
  browse(repeat(key::DOWN, 18));
  EXPECT_EQ(session.command_line.recall_slot, 19);
  EXPECT_EQ(browse({key::DOWN, key::DOWN}), (std::vector<std::string>{"", "beep"}));
  EXPECT_EQ(session.command_line.recall_slot, 0);
}

TEST_F(CommandLineTest, TypingEndsBrowsingAndLosesNothingButTheRecall) {
  const auto stored = enter_lines({"one", "two"});
  play({key::UP, key::UP});
  play(keys_of("x"));
  // -1 means that no recall is under way. Down then has nowhere to go and beeps, although an older
  // entry was on show a moment before.
  EXPECT_EQ(session.command_line.recall_slot, -1);
  EXPECT_EQ(browse({key::DOWN}), std::vector<std::string>{"beep"});
  // Up starts again from the newest entry.
  EXPECT_EQ(browse({key::UP}), std::vector<std::string>{stored[1]});
}

// The parser stores a line in capitals with single spaces and one space at
// the end; Up keeps that space outside the editable line, Down inside.
TEST_F(CommandLineTest, LookAtBoxComesBackWithItsTrailingSpace) {
  const auto stored = enter_lines({"first", "look  at box", "last"});
  EXPECT_EQ(stored[1], "LOOK AT BOX ");
  // Up twice goes past "last" in slot 2 to slot 1. The stored text has 12 characters, of which Up
  // makes 11 editable; coming back to the same slot with Down makes it 12.
  play({key::UP, key::UP});
  EXPECT_EQ(line(), "LOOK AT BOX ");
  EXPECT_EQ(session.command_line.cursor_column, 0);
  EXPECT_EQ(session.command_line.line_length, 11);
  play({key::END});
  EXPECT_EQ(session.command_line.cursor_column, 11);
  play({key::UP, key::DOWN});
  EXPECT_EQ(line(), "LOOK AT BOX ");
  EXPECT_EQ(session.command_line.line_length, 12);
  play({key::END});
  EXPECT_EQ(session.command_line.cursor_column, 12);
  // A typed character drops the space that Up left outside the line.
  play({key::DOWN, key::UP, key::END});
  EXPECT_EQ(session.command_line.line_length, 11);
  play(keys_of("x"));
  EXPECT_EQ(line(), "LOOK AT BOXx");
}

TEST_F(CommandLineTest, UpOnAnEmptyEntryGivesLengthZero) {
  // An empty line takes a history slot too, so the Up below recalls it instead of beeping. Up
  // normally leaves the last character outside the line, and here the length must stop at 0 and
  // not become -1.
  enter_lines({""});
  play({key::UP});
  EXPECT_EQ(line(), "");
  EXPECT_EQ(session.command_line.line_length, 0);
  EXPECT_EQ(session.command_line.cursor_column, 0);
  play({key::END, key::BACKSPACE});
  EXPECT_EQ(session.command_line.line_length, 0);
  // One tone in all, from Backspace: Enter, Up and End are silent even on an empty line.
  EXPECT_EQ(pitches(), std::vector<unsigned>{EDIT_LIMIT_HZ});
}

TEST_F(CommandLineTest, ShorteningTheLineBlanksTheLeftovers) {
  // The slots are written directly and current_slot is set to match, as if two lines had been
  // entered, without the game acting on them.
  std::strcpy(session.command_line.history[0], "OPEN THE BIG WOODEN DOOR ");
  std::strcpy(session.command_line.history[1], "GO ");
  session.command_line.current_slot = 2;
  play({key::UP, key::UP});
  EXPECT_EQ(row_text(TEXT_WINDOW_TOP), "OPEN THE BIG WOODEN DOOR");
  play({key::DOWN});
  EXPECT_EQ(row_text(TEXT_WINDOW_TOP), "GO");
  play({key::DOWN});
  EXPECT_EQ(row_text(TEXT_WINDOW_TOP), "");
  // The longest length shown so far, 24 for the first entry without its final space. It does not
  // shrink with the line, so a redraw knows how many columns may still hold old characters.
  EXPECT_EQ(session.command_line.high_water, 24);
}

// After a Down recall of a 40-character entry an Up recall of another one
// would blank one column past the row; the redraw stops at the row's end.
TEST_F(CommandLineTest, RedrawAfterFortyCharacterRecallsStaysInTheRow) {
  const std::string a = std::string(39, 'A') + " ", b = std::string(39, 'B') + " ";
  std::strcpy(session.command_line.history[0], a.c_str());
  std::strcpy(session.command_line.history[1], b.c_str());
  session.command_line.current_slot = 2;
  // Each entry is 40 characters. Both Ups give length 39; the Down gives 40 and raises high_water
  // to the full width of the row.
  play({key::UP, key::UP, key::DOWN});
  EXPECT_EQ(session.command_line.high_water, 40);
  play({key::UP});
  EXPECT_EQ(session.command_line.line_length, 39);
  // Had the redraw gone past the last column, the text position would have moved on to the next
  // row.
  EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP);
  EXPECT_EQ(row_text(TEXT_WINDOW_TOP), std::string(39, 'A'));
  EXPECT_EQ(row_text(TEXT_WINDOW_TOP + LINE_STEP), "");
}

// ---- runs of beeps ----------------------------------------------------------

// One unbroken run of beeps per case, each in a single play().
TEST_F(CommandLineTest, EveryEleventhBeepAfterTheFirstNags) {
  struct Case {
    int lefts;
    int nags;
  };
  // The number of nags is (lefts - 1) / 11: 11 beeps give none, 12 give one, 22 still one and 23
  // two.
  const Case cases[] = {{11, 0}, {12, 1}, {22, 1}, {23, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lefts);
    start();
    headless::set_random_words({2});  // nag 2, "Shut up!!!"
    play(keys({keys_of("abc"), {key::HOME}, repeat(key::LEFT, c.lefts)}));
    EXPECT_EQ(headless::tones().size(), size_t(c.lefts));
    // Each nag takes two rows, one for its text and one for the command line drawn again below it.
    EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP + 2 * LINE_STEP * c.nags);
    EXPECT_EQ(line(), "abc");
    EXPECT_EQ(session.command_line.cursor_column, 0);
    // The row of the command line above a nag keeps its text, and the line
    // comes back under the nag.
    for (int n = 0; n < c.nags; ++n) {
      EXPECT_EQ(row_text(TEXT_WINDOW_TOP + 2 * LINE_STEP * n), "abc");
      EXPECT_EQ(row_text(TEXT_WINDOW_TOP + 2 * LINE_STEP * n + LINE_STEP), "Shut up!!!");
    }
    EXPECT_EQ(row_text(session.text_y), "abc");
    EXPECT_EQ(row_text(session.text_y + LINE_STEP), "");
  }
}

TEST_F(CommandLineTest, AKeyThatDoesNotBeepBreaksTheRun) {
  // Twenty-two beeps in one run would bring a nag at the twelfth. The x and the Home between the
  // two halves make no sound, so the count starts again and neither half gets that far.
  play(keys({repeat(key::LEFT, 11), keys_of("x"), {key::HOME}, repeat(key::LEFT, 11)}));
  EXPECT_EQ(headless::tones().size(), 22u);
  EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP);
  EXPECT_EQ(row_text(TEXT_WINDOW_TOP + LINE_STEP), "");
}

TEST_F(CommandLineTest, NagTexts) {
  const char* expected[] = {"Stop playing with that...", "This is a game not a piano...stop it!",
                            "Shut up!!!", "Cut it off", "Don't waste my time...PLEASE"};
  for (uint16_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    start();
    // The words 5 to 9 select nags 0 to 4, so the choice is the word modulo 5.
    headless::set_random_words({uint16_t(i + 5)});
    move_text_cursor(session.text_x, TEXT_WINDOW_TOP + LINE_STEP);
    // Any count above zero will do; print_nag must set it back to 0 so that the next run starts
    // afresh.
    session.consecutive_beeps = 7;
    print_nag();
    EXPECT_EQ(session.consecutive_beeps, 0);
    // The nag goes on the row below the cursor's, and the cursor ends at the left edge of the row
    // after that.
    EXPECT_EQ(row_text(TEXT_WINDOW_TOP + 2 * LINE_STEP), expected[i]);
    EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP + 3 * LINE_STEP);
    EXPECT_EQ(session.text_x, 0);
  }
}

// While a tone sounds the caret stands where the key acted; afterwards it is gone.
TEST_F(CommandLineTest, BeepShowsTheCaretOnlyDuringTheTone) {
  move_text_cursor(24, TEXT_WINDOW_TOP);
  beep_wrong_key();
  EXPECT_EQ(session.caret_x, 0);
  // One byte per pixel, 320 to a row. The pixel is in the column where the key acted, and 0 there
  // means the caret was erased again.
  EXPECT_EQ(screen()[(TEXT_WINDOW_TOP + 12) * 320 + 24], 0);
}

}  // namespace
