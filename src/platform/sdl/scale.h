// Scaling of the 320x200 picture into 32-bit pixels, for the window's
// surface and for the renderer's texture. Pure: no SDL calls.
#pragma once

#include <cstdint>
#include <vector>

namespace sdl_scale {

constexpr int WIDTH = 320, HEIGHT = 200;

// Writes w x h pixels from dst on, one row every pitch bytes, and nothing
// else: pixel (x, y) shows picture pixel (x * 320 / w, y * 200 / h) through
// colours. Each picture row is converted once and its repeats are copied.
// column_of caches the column mapping between calls of the same width.
void scale_picture(const uint8_t picture[WIDTH * HEIGHT], uint8_t* dst, int pitch, int w, int h,
                   const uint32_t colours[256], std::vector<int>& column_of);

// Where one axis of the smooth scaling reads: between source pixel first
// and the next, weight/256 of the way.
struct Tap {
  int first = 0;
  int weight = 0;
};

// What scale_sharp keeps between calls of the same size.
struct SharpCache {
  int w = 0, h = 0;
  std::vector<Tap> columns, rows;
  std::vector<uint32_t> upper, lower;  // two source rows, scaled across
  int upper_row = -1, lower_row = -1;
};

// The taps of a sharp-edged smooth scaling of n source pixels to `size`:
// each pixel is first repeated the largest whole number of times that fits
// (at most size / n), and only the step from there to the final size is
// smoothed, so edges blur over at most one output pixel.
std::vector<Tap> sharp_taps(int n, int size);

// Writes w x h pixels from dst on, the picture stretched to exactly that
// size through colours, with the taps above in both directions.
void scale_sharp(const uint8_t picture[WIDTH * HEIGHT], uint8_t* dst, int pitch, int w, int h,
                 const uint32_t colours[256], SharpCache& cache);

}  // namespace sdl_scale
