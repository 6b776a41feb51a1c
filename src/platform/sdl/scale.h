// Nearest-neighbour scaling of the 320x200 picture into 32-bit pixels, for
// the window's surface and for the renderer's texture. Pure: no SDL calls.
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

}  // namespace sdl_scale
