// What the shelf of games draws with, having no game loaded to take a
// palette or letters from: a palette of its own, a game's cover scaled to
// the screen in that palette, and text in the programs' built-in letters
// (format/builtin_letters.h).
#pragma once

#include <cstdint>
#include <string_view>

// Colours 0 .. 215 are a 6x6x6 cube, which a cover is mapped to; the
// shelf's own colours follow.
enum ShelfColour : uint8_t {
  SHELF_INK = 216,    // text
  SHELF_FAINT = 217,  // the second line of a row, the key hints
  SHELF_PAPER = 218,  // behind the list's rows
  SHELF_MARK = 219,   // behind the chosen row
  SHELF_ALERT = 220,  // a damaged game, a question
  SHELF_BLACK = 221,
};

// Mode 0x13 with the shelf's palette.
void shelf_display();

// The cover (width * height pixels of 8-bit RGB) stretched over the whole
// screen, each pixel the nearest colour of the cube; null: the screen black.
void draw_cover(const uint8_t* rgb, int width, int height);

void fill_rect(int x, int y, int width, int height, uint8_t colour);

// Text in the built-in letters, one cell a character from x, y; what falls
// off the screen is left out, and a character without a letter is a blank.
// Returns the x after the last character.
int draw_builtin_text(int x, int y, std::string_view text, uint8_t colour);
