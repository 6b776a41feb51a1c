#include "display/picture.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

using format::ByteView;
using format::SCREEN_H;
using format::SCREEN_W;

namespace {

// Pixel rows of a record: the bytes that exist and how far apart rows lie.
struct Pixels {
  const uint8_t* data;
  size_t size;
  size_t stride;
};

// A rectangle in screen coordinates, wide enough for any 16-bit sum.
struct Rect {
  long x, y, w, h;
};

Rect intersect(Rect a, Rect b) {
  long x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  long x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return Rect{x0, y0, std::max(0L, x1 - x0), std::max(0L, y1 - y0)};
}

constexpr Rect SCREEN{0, 0, SCREEN_W, SCREEN_H};

struct RowRecord {
  int16_t source[SCREEN_H];
  int16_t changed_first, changed_end;  // the rows that may not be their own source
  // Rows known_first .. known_end - 1 are all ROW_DRAWN already: the letters
  // of a line mark the same rows one after another, and each then costs two
  // comparisons.
  long known_first, known_end;
};

constexpr RowRecord untouched_rows() {
  RowRecord r{};
  for (int i = 0; i < SCREEN_H; ++i) r.source[i] = int16_t(i);
  r.changed_first = SCREEN_H;
  return r;
}
constexpr RowRecord UNTOUCHED = untouched_rows();
RowRecord rows = UNTOUCHED;

void rows_changed(long first, long end) {
  rows.changed_first = int16_t(std::min<long>(first, rows.changed_first));
  rows.changed_end = int16_t(std::max<long>(end, rows.changed_end));
}

// Rows first .. end - 1, inside the picture.
[[gnu::noinline]] void mark_rows(long first, long end) {
  if (first >= end) return;
  std::fill(rows.source + first, rows.source + end, ROW_DRAWN);
  rows_changed(first, end);
  if (first <= rows.known_end && end >= rows.known_first) {
    rows.known_first = std::min(first, rows.known_first);
    rows.known_end = std::max(end, rows.known_end);
  } else {
    rows.known_first = first;
    rows.known_end = end;
  }
}

inline void mark_drawn(long first, long end) {
  if (first < rows.known_first || end > rows.known_end) mark_rows(first, end);
}

// Copies the part `clip` of a rectangle whose top left pixel (at screen
// position origin_x, origin_y) is src's byte 0. Rows stop where src's bytes
// end, so a short record draws only the pixels it has.
void copy_out(Pixels src, long origin_x, long origin_y, Rect clip) {
  if (clip.w <= 0 || clip.h <= 0) return;
  mark_drawn(clip.y, clip.y + clip.h);
  uint8_t* to = video_memory() + clip.y * SCREEN_W + clip.x;
  size_t first = size_t(clip.y - origin_y) * src.stride + size_t(clip.x - origin_x);
  for (long r = 0; r < clip.h && first < src.size; ++r, to += SCREEN_W, first += src.stride) {
    const size_t n = std::min(size_t(clip.w), src.size - first);
    // A letter's rows are 8 pixels: a copy of that size is a move, not a call.
    if (n == 8)
      std::memcpy(to, src.data + first, 8);
    else
      std::memcpy(to, src.data + first, n);
  }
}

// Draws a record whose pixels start at header bytes into the view, at (x, y).
void draw_record(ByteView v, size_t header, long x, long y, uint16_t rows, uint16_t width) {
  if (v.size < header) return;
  Pixels px{v.data + header, v.size - header, width};
  copy_out(px, x, y, intersect(Rect{x, y, width, rows}, SCREEN));
}

}  // namespace

void draw_picture(ByteView picture) {
  format::PictureHeader h;
  if (!format::read_picture_header(picture, h)) return;
  draw_record(picture, format::PICTURE_HEADER, h.x, h.y, h.rows, h.width);
}

void draw_glyph(int16_t x, int16_t y, ByteView glyph) {
  uint16_t rows, width;
  if (!format::read_u16(glyph, 0, rows) || !format::read_u16(glyph, 2, width)) return;
  draw_record(glyph, format::GLYPH_HEADER, x, y, rows, width);
}

void draw_picture_part(ByteView source, int16_t x, int16_t y, uint16_t rows, uint16_t width) {
  format::PictureHeader h;
  if (!format::read_picture_header(source, h)) return;
  Rect area = intersect(intersect(Rect{x, y, width, rows}, Rect{h.x, h.y, h.width, h.rows}), SCREEN);
  Pixels px{source.data + format::PICTURE_HEADER, source.size - format::PICTURE_HEADER, h.width};
  copy_out(px, h.x, h.y, area);
}

void hline(int16_t x1, int16_t y, int16_t x2, uint8_t colour) {
  if (y < 0 || y >= SCREEN_H) return;
  long a = std::max<long>(x1, 0), b = std::min<long>(x2, SCREEN_W - 1);
  if (a > b) return;
  mark_drawn(y, y + 1);
  std::memset(video_memory() + y * SCREEN_W + a, colour, size_t(b - a + 1));
}

void vline(int16_t x, int16_t y1, int16_t y2, uint8_t colour) {
  if (x < 0 || x >= SCREEN_W) return;
  long a = std::max<long>(y1, 0), b = std::min<long>(y2, SCREEN_H - 1);
  mark_drawn(a, b + 1);
  uint8_t* screen = video_memory();
  for (long y = a; y <= b; ++y) screen[y * SCREEN_W + x] = colour;
}

// The record is the three words and the pixels, one block; only the part of
// the rectangle on the screen is kept, so restoring never writes outside it.
struct SavedRect {
  uint16_t offset;
  uint16_t width;
  uint16_t rows;
};
static_assert(sizeof(SavedRect) == 6);

SavedRect* save_rect(int16_t x, int16_t y, uint16_t width, uint16_t rows) {
  Rect r = intersect(Rect{x, y, width, rows}, SCREEN);
  size_t pixels = size_t(r.w) * size_t(r.h);
  auto* block = static_cast<uint8_t*>(mem_alloc(pixels + sizeof(SavedRect)));
  if (!block) return nullptr;
  auto* rect = reinterpret_cast<SavedRect*>(block);
  rect->offset = uint16_t(r.y * SCREEN_W + r.x);
  rect->width = uint16_t(r.w);
  rect->rows = uint16_t(r.h);
  if (r.w > 0) mark_drawn(r.y, r.y + r.h);
  uint8_t* screen = video_memory();
  uint8_t* saved = block + sizeof(SavedRect);
  for (long row = 0; row < r.h; ++row) {
    uint8_t* line = screen + (r.y + row) * SCREEN_W + r.x;
    std::memcpy(saved + row * r.w, line, size_t(r.w));
    std::memset(line, 0, size_t(r.w));
  }
  return rect;
}

void restore_rect(SavedRect* rect) {
  if (!rect) return;
  if (rect->width > 0) mark_drawn(rect->offset / SCREEN_W, rect->offset / SCREEN_W + rect->rows);
  uint8_t* screen = video_memory();
  const uint8_t* saved = reinterpret_cast<uint8_t*>(rect) + sizeof(SavedRect);
  for (unsigned row = 0; row < rect->rows; ++row) {
    std::memcpy(screen + rect->offset + row * SCREEN_W, saved + row * rect->width, rect->width);
  }
  mem_free(rect);
}

void scroll_up(int16_t x, int16_t y, uint16_t width, uint16_t height, uint16_t amount) {
  Rect r = intersect(Rect{x, y, width, height}, SCREEN);
  if (r.w == 0 || r.h == 0) return;
  long shift = std::min<long>(amount, r.h);
  if (r.w == SCREEN_W) {
    // Whole rows move: each keeps the source it had, the rows cleared below
    // are drawn.
    std::memmove(rows.source + r.y, rows.source + r.y + shift, size_t(r.h - shift) * sizeof rows.source[0]);
    rows_changed(r.y, r.y + r.h);
    rows.known_first = rows.known_end = 0;
    mark_drawn(r.y + r.h - shift, r.y + r.h);
  } else {
    mark_drawn(r.y, r.y + r.h);
  }
  uint8_t* screen = video_memory();
  for (long j = 0; j + shift < r.h; ++j) {
    std::memmove(screen + (r.y + j) * SCREEN_W + r.x, screen + (r.y + j + shift) * SCREEN_W + r.x,
                 size_t(r.w));
  }
  for (long j = r.h - shift; j < r.h; ++j) std::memset(screen + (r.y + j) * SCREEN_W + r.x, 0, size_t(r.w));
}

void clear_video(unsigned bytes) {
  rows_drawn(0, long((std::min<size_t>(bytes, format::SCREEN_BYTES) + SCREEN_W - 1) / SCREEN_W));
  std::memset(video_memory(), 0, std::min<size_t>(bytes, 65536));
}

RowChanges row_changes() { return RowChanges{rows.source, rows.changed_first, rows.changed_end}; }

void forget_row_changes() { rows = UNTOUCHED; }

void rows_drawn(long first, long end) { mark_drawn(std::max(first, 0L), std::min(end, long(SCREEN_H))); }
