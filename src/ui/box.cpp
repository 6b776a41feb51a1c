/*
 * Draws boxes over the screen and moves the marker of a menu. Opening a box returns what it
 * covered along with the text position and kind, and close_box needs that same OpenBox to put them
 * back. The marker's row is kept only in session.text_y, so other printing between marker calls
 * must restore it.
 */
#include "ui/box.h"

#include "platform/platform.h"

OpenBox open_unframed_box(const BoxGeometry& box) {
  // Braces evaluate left to right: the screen is saved before anything is drawn, and set_text_kind
  // hands back the previous kind.
  return OpenBox{save_rect(box.x, box.y, box.width, box.height), session.text_x, session.text_y,
                 set_text_kind(TextKind::BOX)};
}

void draw_frame(const BoxGeometry& frame, uint8_t frame_colour) {
  // The last column is inside the box: x 10 and width 100 give 109.
  const int16_t right = int16_t(frame.x + frame.width - 1);
  const int16_t bottom = int16_t(frame.y + frame.height - 1);
  hline(frame.x, frame.y, right, frame_colour);
  hline(frame.x, bottom, right, frame_colour);
  vline(frame.x, frame.y, bottom, frame_colour);
  vline(right, frame.y, bottom, frame_colour);
}

OpenBox open_box(const BoxGeometry& box, uint8_t frame_colour) {
  const OpenBox open = open_unframed_box(box);
  draw_frame(box, frame_colour);
  return open;
}

void close_box(const OpenBox& box) {
  restore_rect(box.saved);
  session.text_x = box.text_x;
  session.text_y = box.text_y;
  set_text_kind(box.text_kind);
}

void print_rows(int16_t x, int16_t y, const char* const* rows, int count) {
  for (int i = 0; i < count; ++i) {
    session.text_x = x;
    session.text_y = int16_t(y + i * LINE_STEP);
    print_text(rows[i]);
    text_stream_flush();
  }
}

void help_box(const BoxGeometry& geometry, int16_t x, int16_t y, const char* const* rows, int count) {
  const OpenBox box = open_box(geometry, FRAME_PLAIN);
  print_rows(x, y, rows, count);
  read_key();
  close_box(box);
}

void put_marker(const MenuMarker& menu, char c) {
  // The column is set again after printing, so the next marker lands on the same spot.
  session.text_x = menu.marker_x;
  const TextKind kind = set_text_kind(TextKind::SILENT);
  print_char(c);
  set_text_kind(kind);
  session.text_x = menu.marker_x;
  if (c != ' ') text_stream_mark(session.text_y);
}

void marker_down(const MenuMarker& menu) {
  put_marker(menu, ' ');
  // With first_row 50, three items and a step of 10, row 50 gives 10 % 30 + 50 = 60, and the last
  // row, 70, wraps to 30 % 30 + 50 = 50. items must not be 0.
  session.text_y =
      int16_t((session.text_y - (menu.first_row - LINE_STEP)) % (menu.items * LINE_STEP) + menu.first_row);
  put_marker(menu, '*');
}

void marker_up(const MenuMarker& menu) {
  put_marker(menu, ' ');
  session.text_y = int16_t(session.text_y - LINE_STEP);
  if (session.text_y < menu.first_row)
    session.text_y = int16_t(menu.first_row + (menu.items - 1) * LINE_STEP);
  put_marker(menu, '*');
}

// Counts from 0 for the first row.
int marked_item(const MenuMarker& menu) { return (session.text_y - menu.first_row) / LINE_STEP; }
