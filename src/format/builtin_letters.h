// The letters built into the programs, for whatever draws text without a
// game's own letter set: the kit's games that name none, and the player's
// shelf of games, which has no game loaded to take letters from. 5x7
// letters with descenders, placed in an 8x12 cell.
#pragma once

namespace format {

constexpr int BUILTIN_CELL_WIDTH = 8;
constexpr int BUILTIN_CELL_ROWS = 12;
constexpr char BUILTIN_FIRST = ' ';
constexpr char BUILTIN_LAST = 'z';

// Whether the pixel at x, y of c's cell is set; false for a character
// outside ' ' .. 'z' and for any pixel outside the cell.
bool builtin_letter_pixel(char c, int x, int y);

}  // namespace format
