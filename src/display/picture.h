// Everything that reaches the frame buffer. Pictures come from files, so each
// draw gets the bytes it may read as a view: it reads only inside them and
// writes only inside the 320x200 picture, clipping what would leave it.
#pragma once

#include <cstdint>

#include "format/format.h"

void draw_picture(format::ByteView picture);
void draw_glyph(int16_t x, int16_t y, format::ByteView glyph);
// Repaints the width x rows rectangle at (x, y) from what source shows there
// when drawn at its own place.
void draw_picture_part(format::ByteView source, int16_t x, int16_t y, uint16_t rows, uint16_t width);
void hline(int16_t x1, int16_t y, int16_t x2, uint8_t colour);
void vline(int16_t x, int16_t y1, int16_t y2, uint8_t colour);

// The screen under a box: one block of width * rows + 6 bytes from mem_alloc.
struct SavedRect;
SavedRect* save_rect(int16_t x, int16_t y, uint16_t width, uint16_t rows);  // null when memory is short
void restore_rect(SavedRect* rect);                                         // frees it; null does nothing

void scroll_up(int16_t x, int16_t y, uint16_t width, uint16_t height, uint16_t amount);

// Writes 0 over the first bytes of video memory.
void clear_video(unsigned bytes);
// What every whole-screen clear of the game writes: one byte short of the
// window, which still covers the 64,000-byte picture.
constexpr unsigned WHOLE_SCREEN_CLEAR = 65535;

// ---- what became of each row -------------------------------------------------
// Since the last forget_row_changes(), row r of the picture shows what row
// source[r] showed then: r itself while nothing wrote it, another row that
// the text window's scroll moved there, or ROW_DRAWN for a row that
// something was drawn into (which may have left it as it was). Every write
// to the picture keeps it, the functions here and rows_drawn for a writer
// that copies into video memory itself; the way back reads it after each
// command instead of comparing the whole picture with the one before.
constexpr int16_t ROW_DRAWN = -1;
struct RowChanges {
  const int16_t* source;  // format::SCREEN_H entries
  int16_t first, end;     // every row outside first .. end - 1 is its own source
};
RowChanges row_changes();
void forget_row_changes();
void rows_drawn(long first, long end);  // rows first .. end - 1, clipped to the picture
