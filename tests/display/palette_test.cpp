/*
 * Checks the palette fades and the switch into and out of the graphics mode on the headless
 * machine. Known palettes go into the DAC, a fade runs, and the DAC is read back, while the frame
 * counter, the clock or the trace shows how the fade got there. The saved palettes in session link
 * the calls: fade_out fills saved_palette for fade_in, and start_display keeps the text palette
 * for restore_text_mode.
 */
#include <fstream>

#include "fixture.h"
#include "support/game_dir.h"

using Palette = std::vector<uint8_t>;

static Palette ramp(int seed) {
  Palette p(768);
  // The modulo keeps every value in the DAC's 6-bit range of 0 to 63; seed 3 starts with 3, 8, 13.
  for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t((i * 5 + seed) % 64);
  return p;
}

struct FadeCase {
  const char* name;
  Palette from, to;
  uint16_t step_delay;
};
static void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class Fade : public DisplayTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(Fade, TakesSixtyFourFramesAndEndsOnTheTarget) {
  const FadeCase& c = GetParam();
  dac_write(c.from.data());
  uint64_t frames = headless::frames();
  double start = headless::now_ms();
  fade_to(c.to.data(), c.step_delay);
  EXPECT_EQ(headless::frames() - frames, 64u);
  EXPECT_EQ(dac(), c.to);
  if (c.step_delay == 0) {
    // 64 frames at 70.086 per second take about 913.2 ms.
    EXPECT_NEAR(headless::now_ms() - start, 64 * 1000 / 70.086, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Palettes, Fade,
                         ::testing::Values(FadeCase{"ToBlack", Palette(768, 63), Palette(768, 0), 0},
                                           FadeCase{"ToWhite", ramp(3), Palette(768, 63), 0},
                                           FadeCase{"FlashBackWithStepDelay", Palette(768, 63), ramp(11), 7},
                                           FadeCase{"AlreadyThere", ramp(5), ramp(5), 0},
                                           FadeCase{"Mixed", ramp(1), ramp(40), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One delay after every step, none without a step delay; read from the trace.
TEST_F(DisplayTest, StepDelayFollowsEveryStep) {
  test_support::GameDir dir;
  std::string trace = (dir.path() / "trace.jsonl").string();
  ASSERT_TRUE(headless::set_trace_file(trace));
  Palette white(768, 63);
  fade_to(white.data(), 7);
  // The DAC is white already, yet this fade must still write it 64 times, now without waits.
  fade_to(white.data(), 0);
  headless::reset();  // closes the trace
  std::ifstream in(trace);
  std::string line, events;
  while (std::getline(in, line)) {
    if (line.find("\"dac\"") != std::string::npos) events += 'D';
    if (line.find("\"wait\"") != std::string::npos) {
      EXPECT_NE(line.find("\"ms\":7"), std::string::npos) << line;
      events += 'w';
    }
  }
  std::string expected;
  for (int i = 0; i < 64; ++i) expected += "Dw";
  expected += std::string(64, 'D');
  EXPECT_EQ(events, expected);
}

TEST_F(DisplayTest, FadeOutSavesAndFadeInReturnsAsOftenAsAsked) {
  Palette game = ramp(9);
  dac_write(game.data());
  fade_out();
  EXPECT_EQ(dac(), Palette(768, 0));
  EXPECT_EQ(Palette(session.saved_palette, session.saved_palette + 768), game);
  fade_in();
  EXPECT_EQ(dac(), game);
  uint64_t frames = headless::frames();
  // The DAC already holds the target, so this shows that fade_in leaves saved_palette usable and
  // runs all 64 steps with nothing to change.
  fade_in();
  EXPECT_EQ(dac(), game);
  EXPECT_EQ(headless::frames() - frames, 64u);
}

TEST_F(DisplayTest, StartDisplayEntersTheGraphicsModeWithTheGamePalette) {
  Palette text = ramp(2);
  // These differ from the 1, 2, 3 put into saved_palette, so an overwritten entry 0 would show.
  text[0] = 10, text[1] = 20, text[2] = 30;
  dac_write(text.data());
  // As on a restart: colour 0 of the last faded-out screen is in entry 0.
  session.saved_palette[0] = 1, session.saved_palette[1] = 2, session.saved_palette[2] = 3;
  Palette stored(768, 0);
  stored[0] = 255, stored[1] = 254, stored[2] = 4, stored[3] = 3, stored[767] = 128;
  uint64_t frames = headless::frames();

  start_display(stored.data());

  EXPECT_EQ(current_video_mode(), 0x13);
  EXPECT_EQ(headless::frames() - frames, 64u + 64u + 1u);
  EXPECT_EQ(Palette(session.text_palette, session.text_palette + 768), text);
  Palette expected(768, 0);
  // Stored 8-bit values lose their two low bits: 255 and 254 give 63, 4 gives 1, 3 gives 0 and 128
  // gives 32.
  expected[0] = 63, expected[1] = 63, expected[2] = 1, expected[3] = 0, expected[767] = 32;
  EXPECT_EQ(dac(), expected);
  // Both fades aimed at saved_palette with its entry 0 left alone.
  Palette saved_after(768, 0);
  saved_after[0] = 1, saved_after[1] = 2, saved_after[2] = 3;
  EXPECT_EQ(Palette(session.saved_palette, session.saved_palette + 768), saved_after);

  restore_text_mode();
  EXPECT_EQ(current_video_mode(), 3);
  EXPECT_EQ(dac(), text);
}
