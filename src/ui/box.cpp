/*
 * Draws pop-up boxes and moves the marker of their menus. Opening a box yields the state that
 * closing it needs, so each OpenBox goes back to close_box once the box is done with. A menu
 * stores no selection: the shared text cursor's row is the selection, so mark_first_item must come
 * before the other marker calls, and whatever runs between them has to leave that row as it was.
 */
#include "ui/box.h"

#include "display/game_texts.h"
#include "platform/platform.h"

OpenBox open_unframed_box(const BoxGeometry& box) {
  // The braces evaluate from left to right; set_text_kind hands back the kind it replaces, which
  // is the caller's.
  return OpenBox{save_rect(box.x, box.y, box.width, box.height), text_cursor(), set_text_kind(TextKind::BOX)};
}

void draw_frame(const BoxGeometry& frame, uint8_t frame_colour) {
  // The last column inside the box: x 70 and width 181 give 250.
  const int16_t right = int16_t(frame.x + frame.width - 1);
  const int16_t bottom = int16_t(frame.y + frame.height - 1);
  hline(frame.x, frame.y, right, frame_colour);
  hline(frame.x, bottom, right, frame_colour);
  vline(frame.x, frame.y, bottom, frame_colour);
  vline(right, frame.y, bottom, frame_colour);
}

OpenBox open_box(const BoxGeometry& box, uint8_t frame_colour) {
  // Saving comes first, or the copy would contain the frame.
  const OpenBox open = open_unframed_box(box);
  draw_frame(box, frame_colour);
  return open;
}

void close_box(const OpenBox& box) {
  restore_rect(box.saved);
  move_text_cursor(box.cursor);
  set_text_kind(box.text_kind);
}

void print_rows(int16_t x, int16_t y, const char* const* rows, int count) {
  for (int i = 0; i < count; ++i) {
    print_at(x, int16_t(y + i * LINE_STEP), rows[i]);
    text_stream_flush();
  }
}

void help_box(const BoxGeometry& geometry, int16_t x, int16_t y, const char* const* rows, int count) {
  const OpenBox box = open_box(geometry, FRAME_PLAIN);
  print_rows(x, y, rows, count);
  read_key();
  close_box(box);
}

void help_box(const BoxGeometry& geometry, int16_t x, int16_t y, const char* const* rows, int count,
              format::SingleText own) {
  // The game's rows replace the engine's as a whole, with their own count; the two are never
  // mixed.
  if (const format::Rows* own_rows_of = own_text(own)) {
    const char* list[format::MAX_BOX_ROWS];
    help_box(geometry, x, y, list, own_rows(*own_rows_of, list, format::MAX_BOX_ROWS));
  } else {
    help_box(geometry, x, y, rows, count);
  }
}

void put_marker(const MenuMarker& menu, char c) {
  move_text_cursor(menu.marker_x, session.text_y);
  const TextKind kind = set_text_kind(TextKind::SILENT);
  print_char(c);
  set_text_kind(kind);
  // Printing moves the cursor on, and the row and column must again be the marker's for the next
  // key.
  move_text_cursor(menu.marker_x, session.text_y);
  if (c != ' ') text_stream_mark(session.text_y);
}

void mark_first_item(const MenuMarker& menu) {
  move_text_cursor(menu.marker_x, menu.first_row);
  put_marker(menu, '*');
}

namespace {
void move_marker(const MenuMarker& menu, int16_t row) {
  // The blank goes out first, while text_y is still the old row.
  put_marker(menu, ' ');
  move_text_cursor(menu.marker_x, row);
  put_marker(menu, '*');
}
}  // namespace

void marker_down(const MenuMarker& menu) {
  // Counts steps from one row above the first item. With five items, the second is 2 steps down,
  // and 2 % 5 leads to the third; the last is 5 steps down, and 5 % 5 = 0 leads to the first.
  move_marker(menu, int16_t((session.text_y - (menu.first_row - LINE_STEP)) % (menu.items * LINE_STEP) +
                            menu.first_row));
}

void marker_up(const MenuMarker& menu) {
  const int16_t above = int16_t(session.text_y - LINE_STEP);
  move_marker(menu, above < menu.first_row ? int16_t(menu.first_row + (menu.items - 1) * LINE_STEP) : above);
}

int marked_item(const MenuMarker& menu) { return (session.text_y - menu.first_row) / LINE_STEP; }

int chosen_item(const MenuMarker& menu) {
  // Reports the row as CHOSEN, where moving the marker only reports it as pointed at.
  text_stream_mark(session.text_y, TextKind::CHOSEN);
  return marked_item(menu);
}
