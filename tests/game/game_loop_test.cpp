#include <gtest/gtest.h>

#include "display/palette.h"
#include "game/engine_fixture.h"
#include "game/undo.h"
#include "ui/ui.h"

using namespace engine_test;

namespace {

class GameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_process();
    dir.write_all(small_game());
  }
  test_support::GameDir dir;
  test_support::InDir in{dir.path()};
};

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(GameLoopTest, StartUpFailuresPrintTheirLineInTextModeTwo) {
  struct Case {
    const char* name;
    void (*spoil)(const test_support::GameDir&);
    const char* out;
  };
  const Case cases[] = {
      {"no_game_file", [](const test_support::GameDir& d) { d.remove("GAME.DAT"); },
       "1 Error while opening main game file....exiting\n"},
      {"short_header",
       [](const test_support::GameDir& d) {
         auto b = small_game().game.bytes();
         b.resize(21);
         d.write("GAME.DAT", b);
       },
       "2 Error while reading main game file....exiting\n"},
      {"bad_magic",
       [](const test_support::GameDir& d) {
         auto b = small_game().game.bytes();
         b[1] = 'X';
         d.write("GAME.DAT", b);
       },
       "3 Main game file has errors....exiting\n"},
      {"no_objects",
       [](const test_support::GameDir& d) {
         auto g = small_game().game;
         g.objects.clear();
         d.write("GAME.DAT", g.bytes());
       },
       "4 Not enough memory to initialise....exiting\n"},
      {"short_letter_set",
       [](const test_support::GameDir& d) {
         auto f = format::test_font();
         f.resize(format::FONT_BYTES - 1);
         d.write("CHAR.DAT", f);
       },
       "5 Error while reading characters file....exiting\n"},
      {"no_letter_set", [](const test_support::GameDir& d) { d.remove("CHAR.DAT"); },
       "6 Error while reading characters file....exiting\n"},
      {"screen_outside_the_file",
       [](const test_support::GameDir& d) {
         format::Game::Layout layout;
         auto b = small_game().game.bytes(&layout);
         format::put_u32(b, format::HEADER_SIZE + 2, uint32_t(b.size() + 4096));
         d.write("GAME.DAT", b);
       },
       " Error while reading main game file....exiting\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write_all(small_game());
    c.spoil(dir);
    const Ending e = run_to_exit(
        [] {
          push_keys({key::ENTER});
          start_game();
        },
        1);
    EXPECT_EQ(e.out, c.out);
    EXPECT_EQ(e.mode, 2);
  }
}

TEST_F(GameLoopTest, NoMemoryForScreenZero) {
  // Count what the load and the title ask for, then fail the next request:
  // the screen's picture.
  push_keys({key::ENTER});
  ASSERT_EQ(load_database(), Load::OK);
  title_screen();
  const unsigned before_screen = headless::alloc_calls();
  release_database();
  fresh_process();
  const Ending e = run_to_exit(
      [before_screen] {
        headless::set_fail_alloc(before_screen + 1);
        push_keys({key::ENTER});
        start_game();
      },
      1);
  EXPECT_EQ(e.out, " Not enough memory to load screen....exiting\n");
  EXPECT_EQ(e.mode, 2);
}

TEST_F(GameLoopTest, StartShowsScreenZeroAfterTheTitle) {
  const std::string trace = dir.path() / "trace.jsonl";
  headless::set_trace_file(trace);
  push_keys({key::ENTER});
  start_game();
  EXPECT_EQ(session.text_x, 0);
  EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP);
  EXPECT_EQ(line(), "");
  EXPECT_EQ(session.current_screen, 0);
  EXPECT_EQ(session.screen_faded, 0);
  EXPECT_EQ(video_memory()[50 * 320 + 50], 3);  // screen 0's background
  uint8_t dac[768];
  dac_read(dac);
  EXPECT_EQ(dac[3 * 10 + 1], (31 * 4) % 256 / 4);  // the game's palette, at full brightness
  EXPECT_EQ(headless::open_files(), 1u);           // GAME.DAT stays open
  headless::flush_trace();
  const std::string events = read_file(trace);
  EXPECT_EQ(count_of(events, "\"ev\":\"open\",\"file\":\"begin.gfx\""), 1u);
  // After the title is read: its fade to black and screen 0's fade in, 64
  // frames each, and no second fade out.
  const size_t title_read = events.find("\"ev\":\"close\",\"file\":\"begin.gfx\"");
  ASSERT_NE(title_read, std::string::npos);
  EXPECT_EQ(count_of(events.substr(title_read), "\"ev\":\"dac\""), 128u);
  end_game();
}

// Every game ends through a command and starts over from the title; what a
// game held is given back each time, and the history carries over.
TEST_F(GameLoopTest, ManyGamesInARow) {
  const std::string trace = dir.path() / "trace.jsonl";
  headless::set_trace_file(trace);
  const int games = 10;
  for (int g = 0; g < games; ++g) {
    SCOPED_TRACE(g);
    push_keys({key::ENTER});
    start_game();
    EXPECT_EQ(line(), "");
    EXPECT_EQ(session.command_line.cursor_column, 0);
    EXPECT_EQ(session.command_line.current_slot, g);
    if (g > 0) {
      EXPECT_STREQ(session.command_line.history[g - 1], "LOOK BOX ");
    }
    EXPECT_TRUE(play(keys({keys_of("look box"), {key::ENTER}, end_the_game()})));
    end_game();
    EXPECT_EQ(headless::open_files(), 0u);
    EXPECT_EQ(headless::live_allocations(), 0u);
    EXPECT_TRUE(std::all_of(video_memory(), video_memory() + 65535, [](uint8_t p) { return p == 0; }));
  }
  headless::flush_trace();
  const std::string events = read_file(trace);
  EXPECT_EQ(count_of(events, "\"ev\":\"open\",\"file\":\"begin.gfx\""), size_t(games));
  EXPECT_EQ(count_of(events, "\"ev\":\"close\",\"file\":\"begin.gfx\""), size_t(games));
  EXPECT_EQ(count_of(events, "\"ev\":\"open\",\"file\":\"GAME.DAT\""), size_t(games));
  EXPECT_EQ(count_of(events, "\"ev\":\"close\",\"file\":\"GAME.DAT\""), size_t(games));
}

TEST_F(GameLoopTest, NewGameStartsEmptyAndUpRecallsTheLastGame) {
  push_keys({key::ENTER});
  start_game();
  play(keys({keys_of("look box"), {key::ENTER}, end_the_game()}));
  end_game();
  push_keys({key::ENTER});
  start_game();
  EXPECT_EQ(line(), "");
  EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP);
  // The line that ended the last game stood in the slot this game starts on,
  // which the start empties; the entries before it stay.
  EXPECT_EQ(session.command_line.current_slot, 1);
  play({key::UP});
  EXPECT_EQ(line(), "LOOK BOX ");
  EXPECT_EQ(session.command_line.line_length, 8);
  end_game();
}

// What the harnesses rely on: after engine_reset (and a fresh backend) a game
// plays exactly as in a new process, however the run before it ended. The
// keys leave the game mid-way with a history, a run of beeps and a nag.
TEST_F(GameLoopTest, AfterEngineResetTheSameKeysPlayTheSameGame) {
  struct Run {
    std::vector<uint8_t> screen, dac;
    std::vector<unsigned> tones;
    Session session;
    size_t history;
  };
  const auto run = [] {
    headless::set_save_dir("", true);  // every autosave fails, and the first is told
    push_keys(
        keys({{key::ENTER}, keys_of("look box"), {key::ENTER}, repeat(0x1A7B, 12), {key::UP, key::HOME}}));
    try {
      game_loop();
    } catch (const OutOfKeys&) {
    }
    Run r{{video_memory(), video_memory() + format::SCREEN_BYTES},
          std::vector<uint8_t>(768),
          pitches(),
          session,
          history_bytes()};
    dac_read(r.dac.data());
    // The run ends anywhere: its blocks and GAME.DAT go back the way the
    // fuzz harness gives them back.
    if (database.game_file) file_close(database.game_file);
    headless::free_all_blocks();
    fresh_process();
    return r;
  };
  const Run first = run(), second = run();
  EXPECT_EQ(second.screen, first.screen);
  EXPECT_EQ(second.dac, first.dac);
  EXPECT_EQ(second.tones, first.tones);
  EXPECT_EQ(std::memcmp(&second.session, &first.session, sizeof(Session)), 0);
  EXPECT_EQ(second.history, first.history) << "the way back holds nothing of the run before";
  EXPECT_EQ(first.session.consecutive_beeps, 0) << "the twelfth beep nagged";
  EXPECT_STREQ(first.session.command_line.history[first.session.command_line.current_slot], "LOOK BOX ");
}

TEST_F(GameLoopTest, TheProgramRunsUntilTheConfirmedExit) {
  const Ending e = run_to_exit(
      [] {
        push_keys(keys({{key::ENTER},
                        keys_of("look box"),
                        {key::ENTER, key::F5, key::ENTER},
                        end_the_game(),
                        {key::ENTER, key::ESC, key::UP, key::ENTER, 0x1559}}));
        game_loop();
      },
      0);
  EXPECT_EQ(e.out, "");
  EXPECT_EQ(e.mode, 3);
}

}  // namespace
