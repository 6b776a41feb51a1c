/*
 * Turns the palette picture into 32-bit pixels in two ways: scale_picture repeats or drops whole
 * pixels, while scale_sharp blends neighbours where their copies meet. For the second, sharp_taps
 * works out once per size what each output column and row reads; scale_row applies the column taps
 * to a source row, and blend mixes two such rows by the row tap. The cached mappings depend on
 * size alone, but the scaled rows hold colours and last for one call.
 */
#include "platform/sdl/scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sdl_scale {

void scale_picture(const uint8_t picture[WIDTH * HEIGHT], uint8_t* dst, int pitch, int w, int h,
                   const uint32_t colours[256], std::vector<int>& column_of) {
  if (column_of.size() != size_t(w)) {
    column_of.resize(size_t(w));
    for (int x = 0; x < w; ++x) column_of[size_t(x)] = int(int64_t(x) * WIDTH / w);
  }
  const int* column = column_of.data();
  int last_source = -1;
  const uint8_t* last_row = nullptr;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = dst + size_t(y) * size_t(pitch);
    int source = int(int64_t(y) * HEIGHT / h);
    // At h = 400 rows 0 and 1 both give source 0, so the second is a copy of the first.
    if (source == last_source) {
      std::memcpy(row, last_row, size_t(w) * 4);
      continue;
    }
    uint32_t* out = reinterpret_cast<uint32_t*>(row);
    const uint8_t* in = picture + source * WIDTH;
    for (int x = 0; x < w; ++x) out[x] = colours[in[column[x]]];
    last_source = source;
    last_row = row;
  }
}

std::vector<Tap> sharp_taps(int n, int size) {
  std::vector<Tap> taps(size_t(std::max(size, 0)));
  double scale = double(size) / n;
  double prescale = std::max(1.0, std::floor(scale));
  double region = 0.5 - 0.5 / prescale;
  for (int i = 0; i < size; ++i) {
    // In source pixels, whose centres lie at k + 0.5: the output pixel's
    // centre, pulled to the centre of its source pixel except within the
    // band where two whole-step copies meet.
    double texel = (i + 0.5) / scale;
    double floored = std::floor(texel);
    double centre = texel - floored - 0.5;
    // For 320 to 800 the scale is 2.5, prescale 2 and region 0.25: i = 2 has texel 1.0, centre
    // -0.5, pulled 1.0 and at 0.5, so it mixes source pixels 0 and 1 evenly, while i = 1 lands on
    // pixel 0 with weight 0.
    double pulled = floored + (centre - std::clamp(centre, -region, region)) * prescale + 0.5;
    double at = pulled - 0.5;
    int first = int(std::floor(at));
    int weight = int(std::lround((at - first) * 256));
    // Rounding can reach 256, which is the next pixel alone; carrying it over keeps weights in
    // 0..255.
    if (weight >= 256) {
      ++first;
      weight = 0;
    }
    if (first < 0) first = 0, weight = 0;
    // The last pixel has no neighbour after it; weight 0 keeps first + 1 from being read.
    if (first >= n - 1) first = n - 1, weight = 0;
    taps[size_t(i)] = {first, weight};
  }
  return taps;
}

namespace {

uint32_t blend(uint32_t a, uint32_t b, int weight) {
  uint32_t w = uint32_t(weight), v = 256 - w;
  // Two channels at once, 16 bits apart: a channel's sum is at most 255 * 256 = 65,280, so neither
  // carries into the other.
  uint32_t even = ((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8;
  uint32_t odd = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) >> 8;
  return (even & 0x00FF00FFu) | ((odd & 0x00FF00FFu) << 8);
}

void scale_row(const uint8_t* in, const std::vector<Tap>& columns, const uint32_t colours[256],
               std::vector<uint32_t>& out) {
  for (size_t x = 0; x < columns.size(); ++x) {
    const Tap& t = columns[x];
    uint32_t c = colours[in[t.first]];
    out[x] = t.weight ? blend(c, colours[in[t.first + 1]], t.weight) : c;
  }
}

}  // namespace

void scale_sharp(const uint8_t picture[WIDTH * HEIGHT], uint8_t* dst, int pitch, int w, int h,
                 const uint32_t colours[256], SharpCache& cache) {
  if (w <= 0 || h <= 0) return;
  if (cache.w != w || cache.h != h) {
    cache.w = w;
    cache.h = h;
    cache.columns = sharp_taps(WIDTH, w);
    cache.rows = sharp_taps(HEIGHT, h);
    cache.upper.assign(size_t(w), 0);
    cache.lower.assign(size_t(w), 0);
  }
  // The colours may differ from the last call (a palette step), so the rows
  // scaled across are made anew for each picture.
  cache.upper_row = cache.lower_row = -1;
  auto row = [&](int r, std::vector<uint32_t>& buffer, int& held) {
    if (held != r) {
      scale_row(picture + r * WIDTH, cache.columns, colours, buffer);
      held = r;
    }
  };
  for (int y = 0; y < h; ++y) {
    const Tap& t = cache.rows[size_t(y)];
    uint32_t* out = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(pitch));
    // One source row further down, the old lower row becomes the upper one and need not be scaled
    // again.
    if (cache.lower_row == t.first) {
      std::swap(cache.upper, cache.lower);
      std::swap(cache.upper_row, cache.lower_row);
    }
    row(t.first, cache.upper, cache.upper_row);
    if (t.weight == 0) {
      std::memcpy(out, cache.upper.data(), size_t(w) * 4);
      continue;
    }
    row(t.first + 1, cache.lower, cache.lower_row);
    for (int x = 0; x < w; ++x) out[x] = blend(cache.upper[size_t(x)], cache.lower[size_t(x)], t.weight);
  }
}

}  // namespace sdl_scale
