/*
 * Runs the title screen on a begin.gfx written by the test and checks the title line, the picture,
 * the four-item menu, the boxes it opens and the ways it ends. The fixture puts the file in a
 * directory of its own before title_screen reads it. run_stages feeds the keys and captures the
 * screen between stages, while run_to_exit covers the paths that end the program. A run under
 * run_stages has to finish on START GAME, so the last stage first brings the marker back to that
 * item.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "database/database.h"
#include "game/engine_fixture.h"
#include "support/game_dir.h"
#include "ui/ui.h"

using namespace engine_test;

namespace {

// Loops over cases call SetUp again to start each from a fresh screen and a whole begin.gfx.
class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_process();
    set_video_mode(0x13);
    headless::set_random_words({0});
    uint8_t palette[768];
    // Colour components go from 0 to 63, the range of the VGA DAC. The palette is mostly not
    // black, so a fade to black has something to change.
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i % 64);
    dac_write(palette);
    // The picture covers y 20 to 119, which leaves the title line above it and the menu from y 135
    // on free.
    write_title(format::solid_picture(0, 20, 320, 100, 7));
  }
  void write_title(const format::Picture& p) {
    // Replaces the begin.gfx of an earlier call, so a test can swap the picture after SetUp.
    dir.write("begin.gfx", format::gfx_bytes(p, format::TITLE_GFX_BYTES));
  }

  // Has to be declared before in, which is built from its path; members are destroyed in reverse
  // order, so the directory also outlives in.
  test_support::GameDir dir;
  test_support::InDir in{dir.path()};
};

std::string row(const Capture& c, int y) { return test_support::screen_line(c.screen.data(), y); }

int marker_row(const Capture& c) {
  int found = -1;
  // The four items are at y 135, 148, 161 and 174. The result is the lowest row with a marker, or
  // -1 if there is none.
  for (int y = 135; y <= 174; y += 13) {
    if (test_support::read_cell(c.screen.data(), 0, y) == '*') found = y;
  }
  return found;
}

// Enter starts the game only while the marker is on START GAME; from another item a stage needs
// the Ups or Downs back to it first.
const std::vector<uint16_t> START = {key::ENTER};
// The title as the game shows it, without asking which save it loaded.
void title_menu() { title_screen(); }

TEST_F(TitleTest, TitleLinePictureAndMenu) {
  const auto seen = run_stages(title_menu, {{}, START});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(row(seen[0], 0), "       VELDRASK");
  // A point in the middle of the picture, which is filled with colour 7.
  EXPECT_EQ(seen[0].screen[50 * 320 + 160], 7);
  EXPECT_EQ(row(seen[0], 135), "*   START GAME");
  EXPECT_EQ(row(seen[0], 148), "    LOAD GAME");
  EXPECT_EQ(row(seen[0], 161), "    CREDITS");
  EXPECT_EQ(row(seen[0], 174), "    QUIT");
  EXPECT_EQ(seen[0].text_x, 0);
  EXPECT_EQ(seen[0].text_y, 135);
  // The picture buffer is gone and begin.gfx closed while the menu waits.
  EXPECT_EQ(headless::open_files(), 0u);
}

TEST_F(TitleTest, PictureIsDrawnOverTheTitleLine) {
  // This picture begins at y 0, where the title line is. All of the top 12 rows must then have its
  // colour, so the picture is drawn after the line.
  write_title(format::solid_picture(0, 0, 320, 100, 7));
  const auto seen = run_stages(title_menu, {{}, START});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(std::all_of(seen[0].screen.begin(), seen[0].screen.begin() + 12 * 320,
                          [](uint8_t p) { return p == 7; }));
}

TEST_F(TitleTest, StartGameFadesToBlackAndClearsTheScreen) {
  video_memory()[65535] = 0xAB;  // the clear covers 65,535 bytes, not this one
  // The frame counter may already have run, so only the difference is checked.
  const uint64_t frames = headless::frames();
  run_stages(title_menu, {START});
  EXPECT_EQ(headless::frames() - frames, 64u);
  uint8_t dac[768];
  dac_read(dac);
  // The palette set by SetUp must have gone to 0 in all 768 components, apart from the clearing of
  // the pixels checked next.
  EXPECT_TRUE(std::all_of(dac, dac + 768, [](uint8_t c) { return c == 0; }));
  EXPECT_TRUE(std::all_of(video_memory(), video_memory() + 65535, [](uint8_t p) { return p == 0; }));
  EXPECT_EQ(video_memory()[65535], 0xAB);
  EXPECT_EQ(session.screen_faded, 1);
  EXPECT_EQ(headless::open_files(), 0u);
  EXPECT_EQ(headless::live_allocations(), 0u);
  // The start has taken its Enter and left nothing in the key queue for what follows.
  EXPECT_EQ(headless::keys_left(), 0u);
}

TEST_F(TitleTest, MarkerMovesAndWraps) {
  struct Case {
    std::vector<uint16_t> keys;
    int row;
  };
  const Case cases[] = {
      {{}, 135},        {{key::DOWN}, 148},       {repeat(key::DOWN, 3), 174}, {repeat(key::DOWN, 4), 135},
      {{key::UP}, 174}, {repeat(key::UP, 2), 161}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // One Up per row of 13 pixels: from y 174 that is (174 - 135) / 13 = 3, from 135 none.
    SetUp();
    // Back to START GAME from wherever the marker went, then start.
    const int to_start = (c.row - 135) / 13;
    // keys() joins the lists into one stage, so the way back to START GAME adds no capture.
    const auto seen = run_stages(title_menu, {c.keys, keys({repeat(key::UP, to_start), START})});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(marker_row(seen[0]), c.row);
    for (int y = 135; y <= 174; y += 13) {
      if (y != c.row) {
        // The marker must be wiped from the row it left, which marker_row alone would not show.
        EXPECT_EQ(test_support::read_cell(seen[0].screen.data(), 0, y), ' ');
      }
    }
    EXPECT_EQ(seen[0].text_x, 0);
    EXPECT_EQ(seen[0].text_y, c.row);
    EXPECT_EQ(session.screen_faded, 1);
  }
}

// Without a save, LOAD GAME says so under the menu, which goes on with its
// marker where it was.
TEST_F(TitleTest, LoadGameWithoutASaveSaysSo) {
  const auto seen =
      run_stages(title_menu, {{key::DOWN}, {key::ENTER}, {key::DOWN}, keys({{key::UP, key::UP}, START})});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(row(seen[1], 187), "    NO SAVED GAME TO LOAD");
  // Everything above the message at y 187 stays as it was, the marker included.
  EXPECT_TRUE(std::equal(seen[0].screen.begin(), seen[0].screen.begin() + 187 * 320, seen[1].screen.begin()));
  EXPECT_EQ(seen[1].text_y, 148);
  // The menu goes on after the message: Down moves from LOAD GAME to CREDITS at 161. The last
  // stage needs two Ups from there.
  EXPECT_EQ(marker_row(seen[2]), 161);
  EXPECT_TRUE(headless::tones().empty());
}

// CREDITS shows a box until any key, and the title as it was after it.
TEST_F(TitleTest, CreditsShowTheirBoxUntilAKey) {
  const auto seen = run_stages(
      title_menu, {{key::DOWN, key::DOWN}, {key::ENTER}, {key::SPACE}, keys({{key::UP, key::UP}, START})});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(test_support::screen_text(seen[1].screen.data(), 32, 42, 8), "VELDRASK");
  // The third row of the box, 42 + 2 * 13 = 68.
  EXPECT_EQ(test_support::screen_text(seen[1].screen.data(), 32, 68, 19), "The Veldrask engine");
  // The whole screen is compared, so the box must have put back the picture as well as the menu
  // below it.
  EXPECT_EQ(seen[2].screen, seen[0].screen);
  EXPECT_EQ(seen[2].text_y, 161);
}

// Unlike in the game, Esc asks to leave here; a declined exit changes nothing.
TEST_F(TitleTest, ExitKeysAndQuitOpenTheExitConfirmation) {
  struct Case {
    const char* name;
    // Three of the stages: the keys to an item, the keys that open the question there, and the way
    // back to START GAME after n has declined it.
    std::vector<uint16_t> to_item, open, back;
  };
  const Case cases[] = {
      {"esc", {key::DOWN}, {key::ESC}, {key::UP}},
      {"f10", {}, {key::F10}, {}},
      {"ctrl_x", {key::DOWN, key::DOWN}, {key::CTRL_X}, {key::UP, key::UP}},
      {"alt_x", {}, {key::ALT_X}, {}},
      {"quit", {key::UP}, {key::ENTER}, {key::DOWN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const auto seen = run_stages(title_menu, {c.to_item, c.open, {0x316E}, keys({c.back, START})});
    ASSERT_EQ(seen.size(), 3u);
    // The top left corner of the question's frame, at (88, 50).
    EXPECT_EQ(seen[1].screen[50 * 320 + 88], 252);
    EXPECT_EQ(seen[2].screen, seen[0].screen);
    // The text cursor has to return to the marker's row too, not only the pixels.
    EXPECT_EQ(seen[2].text_y, seen[0].text_y);
    EXPECT_TRUE(headless::tones().empty());
    EXPECT_EQ(session.screen_faded, 1);
  }
}

TEST_F(TitleTest, QuitConfirmedEndsInTextModeWithZero) {
  const Ending e = run_to_exit(
      [] {
        // Up wraps to QUIT, Enter opens the question and 0x1559, a capital Y, confirms it.
        push_keys({key::UP, key::ENTER, 0x1559});
        title_screen();
      },
      0);
  EXPECT_EQ(e.mode, 3);
  EXPECT_EQ(e.out, "");
}

// The keys that save, load and undo in the game are other keys here too.
TEST_F(TitleTest, OtherKeysBeepWithTheCaretAtTheMarker) {
  const auto seen = run_stages(title_menu, {{key::DOWN, 0x1E61},
                                            {key::F5, key::TAB, key::F7, key::F8, key::F9, key::CTRL_Z},
                                            keys({{key::UP}, START})});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].tones, 1u);
  // tones counts from the start of the run: one for the letter in the first stage and six for the
  // keys of the second.
  EXPECT_EQ(seen[1].tones, 7u);
  // Read after the run has ended, so it also shows that the Up and Enter of the last stage made no
  // tone.
  EXPECT_EQ(pitches(), std::vector<unsigned>(7, 300));
  EXPECT_EQ(seen[0].screen, seen[1].screen);  // the caret went with the tone
  EXPECT_EQ(session.caret_x, 0);
}

TEST_F(TitleTest, HelpBoxOpensAndLeavesNoTrace) {
  // The first F1 opens the box and the second only closes it; a box opened anew would differ from
  // seen[0].
  const auto seen = run_stages(title_menu, {{key::DOWN}, {key::F1}, {key::F1}, keys({{key::UP}, START})});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].screen[78 * 320 + 60], 249);
  // The corner opposite the one above: 60 + 201 - 1 = 260 and 78 + 55 - 1 = 132.
  EXPECT_EQ(seen[1].screen[132 * 320 + 260], 249);
  EXPECT_EQ(test_support::screen_text(seen[1].screen.data(), 68, 119, 18), "F1:           Help");
  EXPECT_EQ(seen[2].screen, seen[0].screen);
  EXPECT_EQ(seen[2].text_y, 148);
  EXPECT_TRUE(headless::tones().empty());
}

TEST_F(TitleTest, BrokenTitleFileEndsTheProgram) {
  struct Case {
    const char* name;
    size_t bytes;  // of begin.gfx; 0 = no file
    bool short_of_memory;
    const char* message;
  };
  // As 0 bytes stands for no file at all, the shortest file tried holds one byte. The last case
  // has a complete file, so only the failed allocation can stop it.
  const Case cases[] = {
      {"short_by_one", format::TITLE_GFX_BYTES - 1, false, "Error reading intro file...Exiting\n"},
      {"empty", 1, false, "Error reading intro file...Exiting\n"},
      {"missing", 0, false, "Error opening intro file...Exiting\n"},
      {"no_memory", format::TITLE_GFX_BYTES, true, "Error allocating memory for intro screen...Exiting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    format::Bytes gfx = format::gfx_bytes(format::solid_picture(0, 0, 320, 100, 7), format::TITLE_GFX_BYTES);
    // Cuts the file to the length of the case; at full length it changes nothing.
    gfx.resize(c.bytes);
    if (c.bytes == 0) {
      dir.remove("begin.gfx");
    } else {
      dir.write("begin.gfx", gfx);
    }
    const Ending e = run_to_exit(
        [&c] {
          // Set right before title_screen, after the test has finished its own work on the file.
          if (c.short_of_memory) headless::set_fail_alloc(1);
          title_screen();
        },
        1);
    EXPECT_EQ(e.out, c.message);
    // Even on these failures the program must leave graphics mode, or the message could not be
    // read as text.
    EXPECT_EQ(e.mode, 3);
  }
}

// A longer file is read only as far as the picture goes.
TEST_F(TitleTest, LongerTitleFileIsReadUpToItsPicture) {
  format::Bytes gfx = format::gfx_bytes(format::solid_picture(0, 20, 320, 100, 7), format::TITLE_GFX_BYTES);
  // Adds 100 bytes of 0xEE behind the picture; the title must come up as usual and close the file.
  gfx.resize(gfx.size() + 100, 0xEE);
  dir.write("begin.gfx", gfx);
  const auto seen = run_stages(title_menu, {{}, START});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].screen[50 * 320 + 160], 7);
  EXPECT_EQ(headless::open_files(), 0u);
}

}  // namespace
