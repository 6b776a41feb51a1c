// What every pop-up box shares: the caller's text cursor kept and put back,
// the screen under the box saved and restored, and the one-pixel frame.
#pragma once

#include <cstdint>

#include "display/picture.h"
#include "display/text.h"
#include "display/text_stream.h"
#include "format/game_texts.h"

constexpr uint8_t FRAME_PLAIN = 249;
constexpr uint8_t FRAME_ALERT = 252;

struct BoxGeometry {
  int16_t x, y;
  uint16_t width, height;
};

// Whether fit.rows rows of fit.columns letters, printed from (x, y) one line
// step apart, stay inside the box's frame; and whether that is all the box
// holds, so that the limits GAME.TXT is checked against are the box's own.
constexpr int16_t LETTER_ROWS = 12;
constexpr bool box_holds(const BoxGeometry& box, int16_t x, int16_t y, int rows, int columns) {
  return x + LETTER_STEP * columns <= box.x + box.width - 1 &&
         y + LINE_STEP * (rows - 1) + LETTER_ROWS <= box.y + box.height - 1;
}
constexpr bool box_fits(const BoxGeometry& box, int16_t x, int16_t y, format::TextFit fit) {
  return box_holds(box, x, y, fit.rows, fit.columns) && !box_holds(box, x, y, fit.rows + 1, fit.columns) &&
         !box_holds(box, x, y, fit.rows, fit.columns + 1);
}

// Opening saves the rectangle (cleared to colour 0) and draws the frame on its
// edge. When memory for the copy is short the box is drawn over the picture as
// it is, and closing leaves its pixels there until the screen is next drawn.
// What is printed while a box is open is BOX text.
struct OpenBox {
  SavedRect* saved;
  TextCursor cursor;   // the caller's text cursor
  TextKind text_kind;  // the caller's
};
OpenBox open_box(const BoxGeometry& box, uint8_t frame_colour);
void close_box(const OpenBox& box);
// The two halves of open_box, for a box whose frame goes over what it shows
// and need not lie on the edge of the saved rectangle.
OpenBox open_unframed_box(const BoxGeometry& box);
void draw_frame(const BoxGeometry& frame, uint8_t frame_colour);

// Prints rows at x, one every line step from y, each from the row's start;
// each row is a line of the text stream.
void print_rows(int16_t x, int16_t y, const char* const* rows, int count);

template <int N>
void print_rows(int16_t x, int16_t y, const char* const (&rows)[N]) {
  print_rows(x, y, rows, N);
}

// A box that shows its rows (printed as print_rows does) until any key; the
// key does nothing else.
void help_box(const BoxGeometry& geometry, int16_t x, int16_t y, const char* const* rows, int count);

template <int N>
void help_box(const BoxGeometry& geometry, int16_t x, int16_t y, const char* const (&rows)[N]) {
  help_box(geometry, x, y, rows, N);
}

// The same with the game's own rows of that kind instead, when it has them.
void help_box(const BoxGeometry& geometry, int16_t x, int16_t y, const char* const* rows, int count,
              format::SingleText own);

template <int N>
void help_box(const BoxGeometry& geometry, int16_t x, int16_t y, const char* const (&rows)[N],
              format::SingleText own) {
  help_box(geometry, x, y, rows, N, own);
}

// A menu's items stand one line step apart from first_row; the chosen one is
// the row of the '*' marker at marker_x, which is text_y. Between keys the
// text cursor rests on the marker's spot, which is also where a wrong-key
// beep shows its caret. The marker itself is no text: the stream names the
// item it points at.
struct MenuMarker {
  int16_t marker_x;
  int16_t first_row;
  int16_t items;
};
void put_marker(const MenuMarker& menu, char c);
void mark_first_item(const MenuMarker& menu);  // the marker on the first item
void marker_down(const MenuMarker& menu);      // the last item wraps to the first
void marker_up(const MenuMarker& menu);        // the first item wraps to the last
int marked_item(const MenuMarker& menu);       // 0 for the first item
int chosen_item(const MenuMarker& menu);       // marked_item, which Enter chose: the stream hears which
