#include "platform/sdl/scale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using sdl_scale::HEIGHT;
using sdl_scale::WIDTH;

namespace {

constexpr uint8_t GUARD = 0xAB;

// A window-sized buffer with room beside and below the picture, which the
// scaler must leave alone.
struct Target {
  int w, h, pitch;
  std::vector<uint8_t> bytes;
  Target(int w_, int h_) : w(w_), h(h_), pitch(w_ * 4 + 12), bytes(size_t(pitch) * size_t(h_ + 1), GUARD) {}
  uint32_t at(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, &bytes[size_t(y) * size_t(pitch) + size_t(x) * 4], 4);
    return v;
  }
  bool untouched_outside() const {
    for (int y = 0; y <= h; ++y) {
      for (int b = (y < h ? w * 4 : 0); b < pitch; ++b)
        if (bytes[size_t(y) * size_t(pitch) + size_t(b)] != GUARD) return false;
    }
    return true;
  }
};

// Colour i is i with an opaque alpha, so a pixel tells which index it shows.
std::vector<uint32_t> index_colours() {
  std::vector<uint32_t> c(256);
  for (uint32_t i = 0; i < 256; ++i) c[i] = 0xFF000000u | i;
  return c;
}

// The sequence of source positions seen along one axis must run from the
// first to the last without gaps or steps back, each repeated as evenly as
// the sizes allow.
void expect_even_mapping(const std::vector<int>& source, int count, const char* axis, int size) {
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(source.front(), 0) << axis << " at " << size;
  EXPECT_EQ(source.back(), count - 1) << axis << " at " << size;
  int run = 1, shortest = 1 << 30, longest = 0;
  for (size_t i = 1; i < source.size(); ++i) {
    int step = source[i] - source[i - 1];
    ASSERT_TRUE(step == 0 || step == 1) << axis << " " << i << " jumps by " << step << " at " << size;
    if (step == 0) {
      ++run;
    } else {
      shortest = std::min(shortest, run);
      longest = std::max(longest, run);
      run = 1;
    }
  }
  shortest = std::min(shortest, run);
  longest = std::max(longest, run);
  EXPECT_LE(longest - shortest, 1) << axis << " repeats unevenly at " << size;
}

struct Size {
  int w, h;
};

class ScalePicture : public testing::TestWithParam<Size> {};

TEST_P(ScalePicture, EveryRowAndColumnShownInOrderAndNothingWrittenOutside) {
  const Size s = GetParam();
  std::vector<uint32_t> colours = index_colours();
  std::vector<int> cache;

  // Rows: picture row y holds the value y.
  std::vector<uint8_t> rows(WIDTH * HEIGHT);
  for (int y = 0; y < HEIGHT; ++y) std::memset(&rows[size_t(y) * WIDTH], y, WIDTH);
  Target t(s.w, s.h);
  sdl_scale::scale_picture(rows.data(), t.bytes.data(), t.pitch, s.w, s.h, colours.data(), cache);
  std::vector<int> row_source;
  for (int y = 0; y < s.h; ++y) {
    uint32_t first = t.at(0, y);
    for (int x = 1; x < s.w; ++x) ASSERT_EQ(t.at(x, y), first) << "row " << y << " is not one picture row";
    row_source.push_back(int(first & 0xFF));
  }
  expect_even_mapping(row_source, HEIGHT, "row", s.w);
  EXPECT_TRUE(t.untouched_outside());

  // Columns: picture column x holds x & 255; the count of wraps restores x.
  std::vector<uint8_t> columns(WIDTH * HEIGHT);
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) columns[size_t(y) * WIDTH + size_t(x)] = uint8_t(x);
  Target c(s.w, s.h);
  sdl_scale::scale_picture(columns.data(), c.bytes.data(), c.pitch, s.w, s.h, colours.data(), cache);
  std::vector<int> column_source;
  int wraps = 0;
  for (int x = 0; x < s.w; ++x) {
    int v = int(c.at(x, s.h - 1) & 0xFF);
    if (!column_source.empty() && v + wraps * 256 < column_source.back()) ++wraps;
    column_source.push_back(v + wraps * 256);
  }
  expect_even_mapping(column_source, WIDTH, "column", s.w);
  EXPECT_TRUE(c.untouched_outside());
}

// One to one (the renderer's texture), the whole scales of the window and
// full screens, and sizes that are no whole multiple.
INSTANTIATE_TEST_SUITE_P(Sizes, ScalePicture,
                         testing::Values(Size{320, 200}, Size{320, 240}, Size{960, 720}, Size{1280, 960},
                                         Size{2880, 2160}, Size{500, 375}, Size{1366, 1024}),
                         [](const testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST(ScalePicture, CachedColumnsFollowAChangeOfWidth) {
  std::vector<uint32_t> colours = index_colours();
  std::vector<uint8_t> columns(WIDTH * HEIGHT);
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) columns[size_t(y) * WIDTH + size_t(x)] = uint8_t(x / 2);
  std::vector<int> cache;
  Target wide(1280, 960), narrow(640, 480);
  sdl_scale::scale_picture(columns.data(), wide.bytes.data(), wide.pitch, 1280, 960, colours.data(), cache);
  sdl_scale::scale_picture(columns.data(), narrow.bytes.data(), narrow.pitch, 640, 480, colours.data(),
                           cache);
  // At 640 wide, window column 639 shows picture column 319.
  EXPECT_EQ(narrow.at(639, 0) & 0xFF, 319u / 2);
  EXPECT_EQ(wide.at(1279, 0) & 0xFF, 319u / 2);
}

}  // namespace

// Filling the window: whole steps first, then one smooth step. Along each
// axis the taps walk through every source pixel in order and blend only
// where two of them meet: over a band of a whole step's share of a source
// pixel, at most two output pixels once the picture is twice its size.
TEST(SharpScale, BlendsOnlyWhereTwoSourcePixelsMeet) {
  struct Case {
    int n, size;
  };
  for (const Case c : {Case{320, 1280}, Case{200, 960}, Case{320, 1366}, Case{200, 1000}, Case{320, 400}}) {
    std::vector<sdl_scale::Tap> taps = sdl_scale::sharp_taps(c.n, c.size);
    ASSERT_EQ(taps.size(), size_t(c.size));
    EXPECT_EQ(taps.front().first, 0);
    EXPECT_EQ(taps.back().first + (taps.back().weight ? 1 : 0), c.n - 1);
    int blended_in_a_row = 0;
    for (size_t i = 0; i < taps.size(); ++i) {
      ASSERT_GE(taps[i].weight, 0);
      ASSERT_LT(taps[i].weight, 256);
      if (i) {
        double before = taps[i - 1].first + taps[i - 1].weight / 256.0,
               now = taps[i].first + taps[i].weight / 256.0;
        ASSERT_GE(now, before) << c.n << " to " << c.size << " at " << i;
      }
      blended_in_a_row = taps[i].weight ? blended_in_a_row + 1 : 0;
      if (c.size >= 2 * c.n) {
        EXPECT_LE(blended_in_a_row, 2) << c.n << " to " << c.size << " at " << i;
      }
    }
    if (c.size % c.n == 0) {
      for (size_t i = 0; i < taps.size(); ++i) EXPECT_EQ(taps[i].weight, 0) << "whole steps stay sharp";
    }
  }
}

TEST(SharpScale, KeepsColoursExactAwayFromTheEdges) {
  // Columns alternate between colours 1 and 2; at 1000 x 750 each is 3.125
  // pixels wide and 3.75 tall.
  std::vector<uint8_t> picture(WIDTH * HEIGHT);
  for (int i = 0; i < WIDTH * HEIGHT; ++i) picture[size_t(i)] = uint8_t(1 + (i % WIDTH) % 2);
  uint32_t colours[256] = {};
  colours[1] = 0xFF000000u;
  colours[2] = 0xFFC8C8C8u;
  Target t(1000, 750);
  sdl_scale::SharpCache cache;
  sdl_scale::scale_sharp(picture.data(), t.bytes.data(), t.pitch, t.w, t.h, colours, cache);
  EXPECT_TRUE(t.untouched_outside());
  int pure = 0, mixed = 0;
  for (int x = 0; x < t.w; ++x) {
    uint32_t v = t.at(x, 300);
    if (v == colours[1] || v == colours[2]) {
      ++pure;
    } else {
      ++mixed;
      EXPECT_EQ(v >> 24, 0xFFu);
      EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF) << "a grey between the two";
    }
    EXPECT_EQ(t.at(x, 300), t.at(x, 301)) << "rows of one source row alike";
  }
  EXPECT_GT(pure, mixed) << "sharp: most pixels keep their colour";
  EXPECT_GT(mixed, 0);
}
