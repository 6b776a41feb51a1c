#include "ui/box.h"

OpenBox open_box(const BoxGeometry& box, uint8_t frame_colour) {
  OpenBox open{nullptr, session.text_x, session.text_y};
  open.saved = save_rect(box.x, box.y, box.width, box.height);
  const int16_t right = int16_t(box.x + box.width - 1);
  const int16_t bottom = int16_t(box.y + box.height - 1);
  hline(box.x, box.y, right, frame_colour);
  hline(box.x, bottom, right, frame_colour);
  vline(box.x, box.y, bottom, frame_colour);
  vline(right, box.y, bottom, frame_colour);
  return open;
}

void close_box(const OpenBox& box) {
  restore_rect(box.saved);
  session.text_x = box.text_x;
  session.text_y = box.text_y;
}

void print_rows(int16_t x, int16_t y, const char* const* rows, int count) {
  for (int i = 0; i < count; ++i) {
    session.text_x = x;
    session.text_y = int16_t(y + i * LINE_STEP);
    print_text(rows[i]);
  }
}

void put_marker(const MenuMarker& menu, char c) {
  session.text_x = menu.marker_x;
  print_char(c);
  session.text_x = menu.marker_x;
}

void marker_down(const MenuMarker& menu) {
  put_marker(menu, ' ');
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

int marked_item(const MenuMarker& menu) { return (session.text_y - menu.first_row) / LINE_STEP; }
