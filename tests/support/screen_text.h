// Reads text back from the frame buffer, for text drawn with
// format::test_font: each 8 x 12 cell is matched against every glyph. A blank
// cell reads as a space, a cell that matches no glyph as '?'.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "format/builder.h"

namespace test_support {

inline char read_cell(const uint8_t* video, int x, int y, uint8_t ink = 15) {
  static format::Bytes font;
  static uint8_t font_ink = 0;
  if (font.empty() || font_ink != ink) {
    font = format::test_font(ink);
    font_ink = ink;
  }
  for (unsigned c = format::FONT_FIRST_CHAR; c <= format::FONT_LAST_CHAR; ++c) {
    const uint8_t* glyph =
        font.data() + (c - format::FONT_FIRST_CHAR) * format::FONT_SLOT + format::GLYPH_HEADER;
    bool same = true;
    for (int row = 0; row < 12 && same; ++row) {
      same = std::memcmp(video + (y + row) * 320 + x, glyph + row * 8, 8) == 0;
    }
    if (same) return char(c);
  }
  return '?';
}

// count cells from (x, y) to the right.
inline std::string screen_text(const uint8_t* video, int x, int y, int count, uint8_t ink = 15) {
  std::string s;
  for (int i = 0; i < count && x + 8 * i + 8 <= 320; ++i) s += read_cell(video, x + 8 * i, y, ink);
  return s;
}

// The 40 cells of the text line at y, without trailing spaces.
inline std::string screen_line(const uint8_t* video, int y, uint8_t ink = 15) {
  std::string s = screen_text(video, 0, y, 40, ink);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace test_support
