// Runs the game loop's pieces in-process on the headless backend: keys are
// pushed, the loop runs until the script is used up, and the test looks at
// the state and the screen. Shared by tests/game and tests/ui.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/state.h"
#include "database/database.h"
#include "display/beep.h"
#include "display/text.h"
#include "format/builder.h"
#include "game/command_line.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/keymap.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "support/files.h"
#include "support/game_dir.h"
#include "support/out_of_keys.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace engine_test {

using test_support::OutOfKeys;
using test_support::read_file;
using test_support::throw_out_of_keys;

// The keys that type text on a US keyboard, as the backends give them.
inline std::vector<uint16_t> keys_of(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(keymap::key_for_char(c));
  return keys;
}

inline std::vector<uint16_t> repeat(uint16_t code, int times) {
  return std::vector<uint16_t>(size_t(times), code);
}

// Concatenates key lists: keys({keys_of("ab"), {key::ENTER}}).
inline std::vector<uint16_t> keys(std::initializer_list<std::vector<uint16_t>> parts) {
  std::vector<uint16_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline void push_keys(const std::vector<uint16_t>& codes) {
  for (uint16_t c : codes) headless::push_key(c);
}

// A fresh process (backend and engine), the test letter set in place and the
// text cursor on the first row of the text window.
inline void fresh_process() {
  headless::reset();
  headless::set_key_wanted_handler(throw_out_of_keys);
  engine_reset();
  const format::Bytes letters = format::test_font();
  std::memcpy(database.font, letters.data(), sizeof database.font);
  move_text_cursor(session.text_x, TEXT_WINDOW_TOP);
}

// The key loop on the given keys; returns true when the game ended before the
// keys ran out. A run of beeps meant to be unbroken belongs in one call.
inline bool play(const std::vector<uint16_t>& codes) {
  push_keys(codes);
  try {
    play_game();
  } catch (const OutOfKeys&) {
    return false;
  }
  return true;
}

// A run in stages: the keys of stage 0 are read first; each time they are
// used up, what the player sees is captured and the next stage's keys
// follow. After the last stage the next read throws OutOfKeys. So a window
// can be looked at while it is open and then closed by the keys of the stage
// after, with nothing left behind by an unwound box.
struct Capture {
  std::vector<uint8_t> screen;  // the 64,000 bytes of the picture
  int16_t text_x, text_y;
  size_t tones;
};

inline std::vector<std::vector<uint16_t>> pending_stages;
inline std::vector<Capture> captures;

inline Capture capture_now() {
  return Capture{std::vector<uint8_t>(video_memory(), video_memory() + format::SCREEN_BYTES), session.text_x,
                 session.text_y, headless::tones().size()};
}

inline void next_stage_or_throw() {
  if (pending_stages.empty()) throw OutOfKeys();
  captures.push_back(capture_now());
  push_keys(pending_stages.front());
  pending_stages.erase(pending_stages.begin());
}

// Runs action with the stages; returns the captures taken between them.
template <typename Action>
std::vector<Capture> run_stages(Action action, std::vector<std::vector<uint16_t>> stages) {
  captures.clear();
  pending_stages = std::move(stages);
  if (!pending_stages.empty()) {
    push_keys(pending_stages.front());
    pending_stages.erase(pending_stages.begin());
  }
  headless::set_key_wanted_handler(next_stage_or_throw);
  try {
    action();
  } catch (const OutOfKeys&) {
  }
  headless::set_key_wanted_handler(throw_out_of_keys);
  pending_stages.clear();
  return captures;
}

inline std::string line() { return current_line(); }
inline const uint8_t* screen() { return video_memory(); }
inline std::string row_text(int y) { return test_support::screen_line(screen(), y); }

// Tones since index from, split by the range each base gives.
inline std::vector<unsigned> pitches(size_t from = 0) {
  std::vector<unsigned> hz;
  const auto& t = headless::tones();
  for (size_t i = from; i < t.size(); ++i) hz.push_back(t[i].hz);
  return hz;
}
inline bool is_wrong_key_pitch(unsigned hz) { return hz >= 300 && hz <= 1299; }
inline bool is_edit_limit_pitch(unsigned hz) { return hz >= 800 && hz <= 1799; }

// ---- a small game -----------------------------------------------------------

constexpr uint16_t VERB_LOOK = 1, VERB_END = 2;

inline format::Object object_on(int16_t screen, uint16_t flags, std::vector<std::string> names,
                                std::vector<format::Command> commands = {}) {
  format::Object o;
  o.scr = screen;
  o.flg = flags;
  o.block.pictures = {format::solid_picture(10, 10, 8, 8, 4)};
  o.block.names = std::move(names);
  o.block.commands = std::move(commands);
  return o;
}

// Screen 0 with a box to look at and a way to end the game: END GAME opens
// the end-message box, where Down and Enter choose "Forget it".
inline test_support::GameFiles small_game() {
  test_support::GameFiles files;
  format::Game& g = files.game;
  g.verbs = {{"LOOK"}, {"END"}};
  g.screens = {format::solid_picture(0, 0, 320, 109, 3), format::solid_picture(0, 0, 320, 109, 5)};
  g.objects = {
      object_on(0, 0, {"BOX"}, {{VERB_LOOK, 0, 0, {{20, format::args::text("A plain box.\n\r")}}}}),
      object_on(0, 0, {"GAME"}, {{VERB_END, 0, 0, {{42, {}}}}}),
  };
  for (size_t i = 0; i < g.palette.size(); ++i) g.palette[i] = uint8_t((i * 4) % 256);
  return files;
}

inline std::vector<uint16_t> end_the_game() {
  return keys({keys_of("end game"), {key::ENTER, key::DOWN, key::ENTER}});
}

// A game folder, current while it lives, with the game loaded and screen 0
// shown (without the title), the text cursor on the first row of the text window.
class LoadedGame {
 public:
  explicit LoadedGame(const test_support::GameFiles& files) {
    dir_.write_all(files);
    EXPECT_EQ(load_database(), Load::OK);
    EXPECT_EQ(change_screen(0), BlockRead::OK);
    move_text_cursor(0, TEXT_WINDOW_TOP);
  }
  ~LoadedGame() {
    free_screen();
    release_database();
  }
  LoadedGame(const LoadedGame&) = delete;
  LoadedGame& operator=(const LoadedGame&) = delete;
  const test_support::GameDir& dir() const { return dir_; }

 private:
  test_support::GameDir dir_;
  test_support::InDir in_{dir_.path()};
};

// ---- ways out of the process -------------------------------------------------

// What a run that ends the process left: its standard output, byte for byte,
// and the mode the display was in at the end (from the backend's trace).
struct Ending {
  std::string out;
  int mode = -1;
};

inline int last_mode(const std::string& trace) {
  int mode = -1;
  const std::string tag = "\"ev\":\"mode\",\"mode\":";
  for (size_t at = trace.find(tag); at != std::string::npos; at = trace.find(tag, at + 1)) {
    mode = std::atoi(trace.c_str() + at + tag.size());
  }
  return mode;
}

// Runs action in a child process that must end with code.
template <typename Action>
Ending run_to_exit(Action action, int code) {
  const test_support::TempDir scratch;
  const std::string out = scratch.path() / "out", trace = scratch.path() / "trace";
  EXPECT_EXIT(
      {
        if (!std::freopen(out.c_str(), "w", stdout)) std::abort();
        headless::set_trace_file(trace);
        action();
        std::fprintf(stderr, "returned instead of ending the process\n");
        std::exit(99);
      },
      ::testing::ExitedWithCode(code), "");
  return Ending{read_file(out), last_mode(read_file(trace))};
}

}  // namespace engine_test
