#include "platform/sdl/scale.h"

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

}  // namespace sdl_scale
