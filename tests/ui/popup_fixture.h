// The pop-up windows over a patterned picture, with the text cursor in the
// text window: shared by the windows' own tests (tests/ui) and those that
// open them from the key loop (tests/game).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/picture.h"
#include "game/engine_fixture.h"

namespace popup_test {

using engine_test::Capture;

struct Rect {
  int x, y, w, h;
};

// A picture that no window draws with: never 0, the letter ink 15 or the
// frame colours 249 and 252.
inline uint8_t pattern_at(int x, int y) { return uint8_t((x + 3 * y) % 200 + 20); }

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_test::fresh_process();
    set_video_mode(0x13);
    headless::set_random_words({0});
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) video_memory()[y * 320 + x] = pattern_at(x, y);
    picture.assign(video_memory(), video_memory() + format::SCREEN_BYTES);
    move_text_cursor(24, 135);
  }
  bool screen_unchanged() const { return std::equal(picture.begin(), picture.end(), video_memory()); }
  std::vector<uint8_t> picture;
};

inline std::string text_at(const Capture& c, int x, int y, size_t n) {
  return test_support::screen_text(c.screen.data(), x, y, int(n));
}

inline uint8_t pixel(const Capture& c, int x, int y) { return c.screen[size_t(y * 320 + x)]; }

}  // namespace popup_test
