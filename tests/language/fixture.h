// A game made with the builder, loaded for real from a temporary folder and
// shown on screen 0, for calling the command language in-process.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/state.h"
#include "database/database.h"
#include "display/beep.h"
#include "display/text.h"
#include "format/builder.h"
#include "language/language.h"
#include "language/procedures.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "support/death.h"
#include "support/game_dir.h"
#include "support/out_of_keys.h"
#include "support/screen_text.h"

namespace lang_test {

using format::Bytes;
using format::Proc;

using test_support::OutOfKeys;

// Pixels that differ from place to place, so a rectangle repainted from the
// wrong spot shows.
inline format::Picture pattern_picture(uint16_t x, uint16_t y, uint16_t width, uint16_t rows, uint8_t seed) {
  format::Picture p = format::solid_picture(x, y, width, rows, 0);
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint8_t(16 + (i * 7 + seed) % 200);
  return p;
}

// An object with one solid picture of its own colour at (x, y).
inline format::Object object(std::vector<std::string> names, int16_t scr = 0, uint16_t flg = 0,
                             std::vector<format::Command> commands = {}) {
  format::Object o;
  o.scr = scr;
  o.flg = flg;
  o.block.names = std::move(names);
  o.block.commands = std::move(commands);
  o.block.pictures = {format::solid_picture(10, 10, 8, 8, 240)};
  return o;
}

// What the screen showed the moment the game first asked for a key beyond
// the script; the keys in `then` are handed over after that.
struct KeyMoment {
  static inline std::vector<uint8_t> frame;
  static inline std::vector<uint16_t> then;
  static inline int16_t x = 0, y = 0;
  static inline bool seen = false;
  static void handler() {
    if (seen) throw OutOfKeys();
    seen = true;
    frame.assign(video_memory(), video_memory() + format::SCREEN_BYTES);
    x = session.text_x;
    y = session.text_y;
    for (uint16_t k : then) headless::push_key(k);
  }
  static void arm(std::vector<uint16_t> keys) {
    then = std::move(keys);
    seen = false;
    headless::set_key_wanted_handler(handler);
  }
};

class LanguageTest : public ::testing::Test {
 protected:
  test_support::GameFiles files;
  test_support::GameDir dir;
  std::optional<test_support::InDir> in_dir;
  bool loaded = false;
  std::string last_line;  // the line after dispatch_command normalised it

  void SetUp() override {
    headless::reset();
    headless::set_key_wanted_handler([] { throw OutOfKeys(); });
    engine_reset();
    files.game.screens = {pattern_picture(0, 0, 320, 109, 1), pattern_picture(0, 0, 320, 109, 2)};
  }

  void TearDown() override {
    if (loaded) {
      free_screen();
      release_database();
    }
    in_dir.reset();
  }

  // Writes the game folder, loads the database and shows screen 0 with the
  // text cursor on the first row of the text window.
  void start() {
    dir.write_all(files);
    in_dir.emplace(dir.path());
    ASSERT_EQ(load_database(), Load::OK);
    loaded = true;
    ASSERT_EQ(change_screen(0), BlockRead::OK);
    move_text_cursor(0, TEXT_WINDOW_TOP);
  }

  // A history slot's worth of room, as the command line hands it over.
  CommandEnd type(const std::string& text) {
    char slot[60] = {};
    std::strncpy(slot, text.c_str(), sizeof slot - 2);
    const CommandEnd result = dispatch_command(slot);
    last_line = slot;
    return result;
  }

  // Blank text window, cursor on its first row: each case of a table reads
  // only what it printed itself.
  static void clear_text_window() {
    std::memset(video_memory() + TEXT_WINDOW_TOP * 320, 0, size_t(200 - TEXT_WINDOW_TOP) * 320);
    move_text_cursor(0, TEXT_WINDOW_TOP);
  }

  static std::vector<uint8_t> frame() {
    return std::vector<uint8_t>(video_memory(), video_memory() + format::SCREEN_BYTES);
  }
  static std::string line(int y) { return test_support::screen_line(video_memory(), y); }
  // The seven rows of the text window, top first, empty ones included.
  static std::vector<std::string> window() {
    std::vector<std::string> rows;
    for (int y = TEXT_WINDOW_TOP; y <= TEXT_BOTTOM_LINE; y += LINE_STEP) rows.push_back(line(y));
    return rows;
  }

  // An argument block of its own for a direct call; bytes must outlive it.
  static ArgBlock args(const Bytes& bytes, uint16_t slot, uint16_t object = 1) {
    return ArgBlock{format::ByteView{bytes.data(), bytes.size()}, 0, ProcContext{object, 0, 0, slot, 0}};
  }
};

}  // namespace lang_test
