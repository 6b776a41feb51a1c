// A game folder in a temporary directory, the process working in it, and a
// fresh headless machine; every test leaves the database released.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/state.h"
#include "database/database.h"
#include "display/palette.h"
#include "display/text.h"
#include "format/builder.h"
#include "platform/headless/headless.h"
#include "support/death.h"
#include "support/game_dir.h"

using format::Bytes;
using format::Game;
using format::Object;
using format::Picture;
using format::Proc;
using format::solid_picture;

// An object on screen scr showing a solid square of colour at (x, y).
inline Object object_at(int16_t scr, uint16_t flg, uint16_t x, uint16_t y, uint8_t colour,
                        uint16_t side = 10) {
  Object o;
  o.scr = scr;
  o.flg = flg;
  o.block.pictures = {solid_picture(x, y, side, side, colour)};
  o.block.names = {"THING"};
  return o;
}

// Three screens of different colours and two objects on screen 0.
inline Game small_game() {
  Game g;
  g.verbs = {{"TAKE"}};
  g.screens = {solid_picture(0, 0, 320, 109, 1), solid_picture(0, 0, 320, 109, 2),
               solid_picture(0, 0, 320, 109, 3)};
  g.objects = {object_at(0, 0, 10, 10, 20), object_at(0, 0, 50, 10, 21)};
  for (size_t i = 0; i < g.palette.size(); ++i) g.palette[i] = uint8_t(4 * (i % 64));
  return g;
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    engine_reset();
  }
  void TearDown() override {
    free_screen();
    release_database();
  }

  // Writes the folder and loads it; the game's block offsets land in layout.
  void write(const Game& g) {
    files.game = g;
    dir.write_all(files);
    g.bytes(&layout);
  }
  void write_and_load(const Game& g) {
    write(g);
    ASSERT_EQ(load_database(), Load::OK);
  }
  // The loaded game as the title screen leaves it: faded to black.
  void as_after_title() {
    fade_out();
    session.screen_faded = 1;
  }

  static std::vector<uint8_t> dac() {
    std::vector<uint8_t> p(768);
    dac_read(p.data());
    return p;
  }
  static uint8_t pixel(int x, int y) { return video_memory()[y * 320 + x]; }

  test_support::GameDir dir;
  test_support::InDir in_dir{dir.path()};
  test_support::GameFiles files;
  Game::Layout layout;
};
