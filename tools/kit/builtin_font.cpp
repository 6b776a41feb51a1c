// The kit's own letter set, used when a game names none: the programs'
// built-in letters (format/builtin_letters.h).
#include "format/builtin_letters.h"
#include "letters.h"

namespace kit {

LetterSet builtin_letters() {
  LetterSet set;
  set.cell_width = format::BUILTIN_CELL_WIDTH;
  set.cell_rows = format::BUILTIN_CELL_ROWS;
  for (int k = 0; k < 91; ++k) {
    BitGlyph g;
    g.present = true;
    g.bits.assign(size_t(set.cell_width * set.cell_rows), false);
    for (int y = 0; y < set.cell_rows; ++y)
      for (int x = 0; x < set.cell_width; ++x)
        g.bits[size_t(y * set.cell_width + x)] =
            format::builtin_letter_pixel(char(format::BUILTIN_FIRST + k), x, y);
    set.glyphs[size_t(k)] = g;
  }
  return set;
}

}  // namespace kit
