/*
 * Draws straight into video memory with a fixed palette. shelf_display has to run first, since the
 * other functions write colour numbers that only its palette gives a meaning. Each drawing
 * function keeps its writes on the screen and then reports the touched rows through rows_drawn,
 * which the row record in display/picture.h depends on.
 */
#include "display/shelf_screen.h"

#include <algorithm>

#include "display/picture.h"
#include "format/builtin_letters.h"
#include "format/format.h"
#include "platform/platform.h"

using format::SCREEN_H;
using format::SCREEN_W;

namespace {

// The cube's six steps, in the DAC's six bits.
constexpr uint8_t STEP[6] = {0, 12, 25, 38, 51, 63};

// Rounds 0..255 to the nearest of six steps: 25 gives 152 / 255 = 0, and 26 gives 257 / 255 = 1.
uint8_t cube_step(uint8_t component) { return uint8_t((component * 5 + 127) / 255); }

}  // namespace

void shelf_display() {
  uint8_t palette[768] = {};
  // Entry i is red * 36 + green * 6 + blue, the same sum draw_cover forms: 100 is steps 2, 4 and
  // 4. The two must change together.
  for (int i = 0; i < 216; ++i) {
    palette[i * 3] = STEP[i / 36];
    palette[i * 3 + 1] = STEP[i / 6 % 6];
    palette[i * 3 + 2] = STEP[i % 6];
  }
  const uint8_t own[][3] = {{63, 63, 58}, {44, 46, 50}, {6, 8, 16}, {14, 26, 44}, {63, 40, 20}, {0, 0, 0}};
  // The rows stand in the order of ShelfColour from SHELF_INK on, so a new colour there needs its
  // row at the same place here.
  for (int i = 0; i < int(std::size(own)); ++i)
    for (int c = 0; c < 3; ++c) palette[(SHELF_INK + i) * 3 + c] = own[i][c];
  set_video_mode(0x13);
  dac_write(palette);
}

void draw_cover(const uint8_t* rgb, int width, int height) {
  uint8_t* video = video_memory();
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) {
      uint8_t colour = SHELF_BLACK;
      if (rgb && width > 0 && height > 0) {
        // Takes one source pixel without blending: in a cover 640 wide, x 10 reads column 20 and x
        // 319 reads column 638, so the index stays below width.
        const uint8_t* p =
            rgb + (size_t(y * height / SCREEN_H) * size_t(width) + size_t(x * width / SCREEN_W)) * 3;
        colour = uint8_t(cube_step(p[0]) * 36 + cube_step(p[1]) * 6 + cube_step(p[2]));
      }
      video[y * SCREEN_W + x] = colour;
    }
  rows_drawn(0, SCREEN_H);
}

void fill_rect(int x, int y, int width, int height, uint8_t colour) {
  const int x0 = std::max(x, 0), x1 = std::min(x + width, int(SCREEN_W));
  const int y0 = std::max(y, 0), y1 = std::min(y + height, int(SCREEN_H));
  // A zero or negative width or height also ends here.
  if (x0 >= x1 || y0 >= y1) return;
  uint8_t* video = video_memory();
  for (int row = y0; row < y1; ++row)
    std::fill(video + row * SCREEN_W + x0, video + row * SCREEN_W + x1, colour);
  rows_drawn(y0, y1);
}

int draw_builtin_text(int x, int y, std::string_view text, uint8_t colour) {
  uint8_t* video = video_memory();
  for (char c : text) {
    for (int row = 0; row < format::BUILTIN_CELL_ROWS; ++row)
      for (int column = 0; column < format::BUILTIN_CELL_WIDTH; ++column) {
        const int px = x + column, py = y + row;
        // Only the pixel is skipped; x still moves on for letters off the screen, so the returned
        // x covers the whole text.
        if (px < 0 || py < 0 || px >= SCREEN_W || py >= SCREEN_H) continue;
        if (format::builtin_letter_pixel(c, column, row)) video[py * SCREEN_W + px] = colour;
      }
    x += format::BUILTIN_CELL_WIDTH;
  }
  rows_drawn(y, y + format::BUILTIN_CELL_ROWS);
  return x;
}
