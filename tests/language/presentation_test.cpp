/*
 * Checks the procedures that print text, wait, flash the screen, show the end message box and show
 * the final screen. They run against a headless platform whose keys, random words and clock are
 * under the test's control, so a procedure that waits for a key finds it already queued. What is
 * visible only during such a wait is read from the frame that KeyMoment keeps, because the
 * procedures clear or restore the screen before they return. Keys and random words must therefore
 * be set before the call, and files must be damaged before the procedure opens them.
 */
#include "language/presentation.h"

#include "display/palette.h"
#include "fixture.h"

using namespace lang_test;
using format::args::text;
using format::args::words;

namespace {

class Presentation : public LanguageTest {
 protected:
  // The palette bytes wrap at 256, so entry 20 is 260 - 256 = 4. Varied values make a palette that
  // was not restored show up in a comparison.
  void SetUp() override {
    LanguageTest::SetUp();
    files.game.objects = {object({"THING"})};
    for (size_t i = 0; i < files.game.palette.size(); ++i) files.game.palette[i] = uint8_t(i * 13);
  }
  // 256 colours with three components each make 768 bytes.
  static std::vector<uint8_t> dac() {
    std::vector<uint8_t> p(768);
    dac_read(p.data());
    return p;
  }
  static const Bytes none;
};
// The braces make a block of one zero byte, not an empty one. It serves the procedures that are
// called without arguments.
const Bytes Presentation::none{0};

TEST_F(Presentation, PrintDelayAndFlash) {
  start();
  EXPECT_EQ(in_p_print(args(text("Hello there\n\r"), 20)), ProcResult::GO_ON);
  EXPECT_EQ(line(TEXT_WINDOW_TOP), "Hello there");
  EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP + LINE_STEP);

  double t = headless::now_ms();
  EXPECT_EQ(in_p_delay(args(words({1234}), 41)), ProcResult::GO_ON);
  EXPECT_DOUBLE_EQ(headless::now_ms() - t, 1234);
  t = headless::now_ms();
  EXPECT_EQ(in_p_delay(args(words({0}), 41)), ProcResult::GO_ON);
  EXPECT_DOUBLE_EQ(headless::now_ms() - t, 0);

  std::vector<uint8_t> before = dac();
  uint64_t frames = headless::frames();
  // The lower bound below counts 127 frame periods for 128 frames, as the first wait can begin in
  // the middle of a frame. 127 * 1000 / 70.086 is about 1812 ms, so with the white pause at least
  // 3812 ms must pass.
  t = headless::now_ms();
  EXPECT_EQ(in_p_flash(args(none, 39)), ProcResult::GO_ON);
  EXPECT_EQ(dac(), before);
  EXPECT_EQ(headless::frames() - frames, 128u);
  // Two fades of 64 frames around 2 s of white.
  EXPECT_GE(headless::now_ms() - t, 2000 + 127 * 1000 / 70.086);
}

// On the bottom line the cursor cannot move down, so the window scrolls instead: the text ends up
// one LINE_STEP higher and text_y stays where it was.
TEST_F(Presentation, PrintScrollsFromTheBottomLine) {
  start();
  move_text_cursor(session.text_x, TEXT_BOTTOM_LINE);
  EXPECT_EQ(in_p_print(args(text("last\n\r"), 20)), ProcResult::GO_ON);
  EXPECT_EQ(session.text_y, TEXT_BOTTOM_LINE);
  EXPECT_EQ(line(TEXT_BOTTOM_LINE - LINE_STEP), "last");
}

TEST_F(Presentation, UnterminatedTextIsFatal) {
  start();
  // Two letters without an end mark: the search for the end has to stop at the edge of the block.
  const Bytes b{'a', 'b'};
  EXPECT_FATAL(
      in_p_print(args(b, 20)), 1,
      "^Data file error: text not ended inside the object block \\(object 1, command 0, procedure 0, in "
      "in_p_print\\)\n\\[mode 3\\]$");
}

struct BoxCase {
  const char* name;
  std::vector<uint16_t> keys;
  ProcResult result;
  size_t beeps;
  // googletest finds this through argument-dependent lookup and prints the name of the case
  // instead of its raw bytes.
  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

class EndMessage : public Presentation, public ::testing::WithParamInterface<BoxCase> {};

// The box must leave no trace: the pixels under it and the text cursor have to be as they were.
// The cursor is moved to (24, 148) first so that its restoration can be told from a default
// position.
TEST_P(EndMessage, ChoiceAndScreenRestored) {
  const BoxCase& c = GetParam();
  start();
  move_text_cursor(24, 148);
  std::vector<uint8_t> before = frame();
  headless::set_random_words({0});
  for (uint16_t k : c.keys) headless::push_key(k);
  EXPECT_EQ(in_p_endmsg(args(none, 42)), c.result);
  // Each key must have been consumed, which shows that the box closed on the final ENTER and not
  // earlier.
  EXPECT_EQ(headless::keys_left(), 0u);
  EXPECT_EQ(frame(), before);
  EXPECT_EQ(session.text_x, 24);
  EXPECT_EQ(session.text_y, 148);
  EXPECT_EQ(headless::tones().size(), c.beeps);
}

// With two choices, UP and DOWN both switch to the other one, and two steps lead back to Retry.
// 0x5032 has the scan code of the down arrow in its high byte and the character 2 in its low byte,
// and it counts as DOWN. Any of the three other keys beeps once and leaves the choice alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, EndMessage,
    ::testing::Values(BoxCase{"Retry", {key::ENTER}, ProcResult::RESTART, 0},
                      BoxCase{"ForgetIt", {key::DOWN, key::ENTER}, ProcResult::GAME_OVER, 0},
                      BoxCase{"UpToggles", {key::UP, key::ENTER}, ProcResult::GAME_OVER, 0},
                      BoxCase{"DownTwiceIsRetry", {key::DOWN, key::DOWN, key::ENTER}, ProcResult::RESTART, 0},
                      BoxCase{"ScanCodeCounts", {0x5032, key::ENTER}, ProcResult::GAME_OVER, 0},
                      BoxCase{
                          "OtherKeysBeep", {key::ESC, 0x1E61, key::F10, key::ENTER}, ProcResult::RESTART, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Presentation, EndMessageBoxLayout) {
  start();
  headless::set_random_words({3});  // end4.gfx
  // The box is gone when the procedure returns, so frame and cursor are recorded at the moment it
  // asks for the key.
  KeyMoment::arm({key::ENTER});
  EXPECT_EQ(in_p_endmsg(args(none, 42)), ProcResult::RESTART);
  const std::vector<uint8_t>& f = KeyMoment::frame;
  auto at = [&](int x, int y) { return f[size_t(y * 320 + x)]; };
  // The frame runs from x 77 to 241. Its horizontal lines are the top, the double line at 124 and
  // 125 between picture and choices, and the bottom.
  for (int x = 77; x <= 241; ++x) {
    for (int y : {54, 124, 125, 159}) EXPECT_EQ(at(x, y), 252) << x << "," << y;
  }
  for (int y = 54; y <= 159; ++y) {
    EXPECT_EQ(at(77, y), 252) << y;
    EXPECT_EQ(at(241, y), 252) << y;
  }
  EXPECT_EQ(at(100, 80), 4) << "the picture of end4.gfx";
  EXPECT_EQ(at(100, 162), 0) << "below the frame the saved area is cleared";
  // The asterisk marks the current choice, and the second choice stands 13 pixels lower, at 141.
  EXPECT_EQ(test_support::screen_text(f.data(), 81, 128, 8), "*  Retry");
  EXPECT_EQ(test_support::screen_text(f.data(), 81, 141, 12), "   Forget it");
  EXPECT_EQ(KeyMoment::x, 81);
  EXPECT_EQ(KeyMoment::y, 128);
}

// end3.gfx is short: only the random choice that falls on it fails.
class ShortEndMessage : public Presentation, public ::testing::WithParamInterface<uint16_t> {};

// The file number is random % 5 + 1, so both 2 and 7 pick end3.gfx (7 % 5 = 2) and must fail. The
// other values pick complete files and need the queued ENTER to close the box.
TEST_P(ShortEndMessage, FailsOnlyWhenChosen) {
  files.end_messages[2] = format::solid_picture(0, 0, 10, 10, 3);
  dir.write_all(files);
  // One byte less than a full picture is enough to fail. This has to come after write_all, which
  // writes the complete file.
  dir.write("end3.gfx", Bytes(format::ENDMSG_GFX_BYTES - 1, 0));
  in_dir.emplace(dir.path());
  ASSERT_EQ(load_database(), Load::OK);
  loaded = true;
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  uint16_t random = GetParam();
  headless::set_random_words({random});
  headless::push_key(key::ENTER);
  if (random % 5 + 1 == 3) {
    EXPECT_FATAL(in_p_endmsg(args(none, 42)), 1, "^Error reading end message file...Exiting\n\\[mode 3\\]$");
  } else {
    EXPECT_EQ(in_p_endmsg(args(none, 42)), ProcResult::RESTART);
  }
}

INSTANTIATE_TEST_SUITE_P(Choices, ShortEndMessage, ::testing::Values(0, 1, 2, 3, 4, 7));

TEST_F(Presentation, VictoryShowsTheFinalScreenAndEndsTheGame) {
  start();
  KeyMoment::arm({key::SPACE});
  // The time checked below adds up to about 4926 ms: 128 frames at 70.086 Hz take about 1826 ms,
  // and 3000 ms and 100 ms come on top.
  double t = headless::now_ms();
  EXPECT_EQ(in_p_victory(args(none, 43)), ProcResult::GAME_OVER);
  const std::vector<uint8_t>& f = KeyMoment::frame;
  EXPECT_EQ(test_support::screen_line(f.data(), 0), "*GREAT*, you finally persuaded the");
  EXPECT_EQ(test_support::screen_line(f.data(), 13), "'SPIRIT' to show you the way out");
  EXPECT_EQ(test_support::screen_line(f.data(), 26), "");
  EXPECT_EQ(test_support::screen_line(f.data(), 39), " YOU ARE FREE AT LAST");
  EXPECT_EQ(f[150 * 320 + 10], 9) << "END.gfx at its own place";
  EXPECT_EQ(f[60 * 320 + 10], 0);
  // Fade out, fade in, 1 s, 2 s, then the key.
  EXPECT_NEAR(headless::now_ms() - t, 128 * 1000 / 70.086 + 3000 + 100, 2.0);
  // After the key the screen is black and the palette is the one saved in the session, no longer
  // that of the game.
  EXPECT_EQ(frame(), std::vector<uint8_t>(format::SCREEN_BYTES, 0));
  EXPECT_EQ(dac(), std::vector<uint8_t>(session.saved_palette, session.saved_palette + 768));
}

// A row describes either a damaged file or a failed allocation. For an allocation row file is null
// and size 0, so the disk is left alone; for a file row fail_alloc 0 means that no allocation
// fails.
struct FileFailure {
  const char* name;
  bool victory;
  const char* file;  // removed or cut short
  size_t size;       // bytes left; SIZE_MAX removes the file
  unsigned fail_alloc;
  const char* message;
  friend void PrintTo(const FileFailure& c, std::ostream* os) { *os << c.name; }
};

class PictureFileFailures : public Presentation, public ::testing::WithParamInterface<FileFailure> {};

TEST_P(PictureFileFailures, EndTheProgram) {
  const FileFailure& c = GetParam();
  // The game starts with a complete set of files; the damage comes afterwards, so the failure
  // arises in the procedure and not while loading.
  start();
  if (c.size == SIZE_MAX) {
    dir.remove(c.file);
  } else if (c.file) {
    dir.write(c.file, Bytes(c.size, 0));
  }
  // Random word 0 picks end1.gfx, the file that the end message rows damage.
  headless::set_random_words({0});
  headless::push_key(key::ENTER);
  headless::push_key(key::ENTER);
  std::string expected = std::string("^") + c.message + "\n\\[mode 3\\]$";
  // Arming the failure here makes the count begin with the procedure's own allocations. In the end
  // message the second one is the picture's, while in the final screen it is already the first.
  EXPECT_FATAL(
      {
        if (c.fail_alloc) headless::set_fail_alloc(c.fail_alloc);
        c.victory ? in_p_victory(args(none, 43)) : in_p_endmsg(args(none, 42));
      },
      1, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PictureFileFailures,
    ::testing::Values(
        // The box's saved rectangle is the first allocation, the picture the second.
        FileFailure{"EndMessageMemory", false, nullptr, 0, 2,
                    "Error allocating memory for intro screen...Exiting"},
        FileFailure{"EndMessageMissing", false, "end1.gfx", SIZE_MAX, 0,
                    "Error opening end message file...Exiting"},
        FileFailure{"EndMessageShort", false, "end1.gfx", 100, 0, "Error reading end message file...Exiting"},
        FileFailure{"FinalMemory", true, nullptr, 0, 1, "Error allocating memory for final screen...Exiting"},
        FileFailure{"FinalMissing", true, "END.gfx", SIZE_MAX, 0,
                    "Error opening final screen file...Exiting"},
        FileFailure{"FinalShort", true, "END.gfx", 32007, 0, "Error reading intro file...Exiting"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
