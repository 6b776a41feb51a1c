/*
 * Prints letters at the cursor kept in session. Each printing function hides the caret, then
 * wraps, scrolls and draws as each character needs, and passes the character to the text stream if
 * anyone listens. print_text_n goes through print_char and so shares its wrapping, which differs
 * from print_text's.
 */
#include "display/text.h"

#include "display/picture.h"
#include "display/text_stream.h"

namespace {

constexpr uint8_t CARET_COLOUR = 15;

// One line at most: a line feed at 187 gives 200, the window moves up 13 rows and the cursor is
// back at 187.
void scroll_if_below_window() {
  if (session.text_y > TEXT_BOTTOM_LINE) {
    scroll_up(0, TEXT_WINDOW_TOP, 320, 200 - TEXT_WINDOW_TOP, LINE_STEP);
    session.text_y = int16_t(session.text_y - LINE_STEP);
  }
}

// The letter at 312 leaves the cursor at 320, and the wrap waits for the next letter. In
// print_text a full row of 40 letters followed by a line feed therefore leaves no blank line.
void wrap_if_past_edge() {
  if (session.text_x > LAST_LETTER_X) {
    session.text_x = 0;
    session.text_y = int16_t(session.text_y + LINE_STEP);
  }
}

// Characters outside ' '..'z' have no letter and draw nothing.
void draw_letter(uint8_t c) {
  // The cursor stays where it is too, though a wrap or scroll made just before remains.
  if (c < format::FONT_FIRST_CHAR || c > format::FONT_LAST_CHAR) return;
  size_t slot = (c - format::FONT_FIRST_CHAR) * format::FONT_SLOT;
  draw_glyph(session.text_x, session.text_y, format::ByteView{database.font + slot, format::FONT_SLOT});
  session.text_x = int16_t(session.text_x + LETTER_STEP);
}

// caret_x holds the column plus 1, so that 0 can mean no caret even though a caret may stand in
// column 0. The offsets here undo that and the 1 added to caret_y, and cover exactly the line
// show_caret drew.
void erase_caret() {
  if (session.caret_x != 0)
    hline(int16_t(session.caret_x - 1), int16_t(session.caret_y + 11), int16_t(session.caret_x + 7), 0);
}

}  // namespace

void move_text_cursor(int16_t x, int16_t y) {
  session.text_x = x;
  session.text_y = y;
}

void print_at(int16_t x, int16_t y, const char* text) {
  move_text_cursor(x, y);
  print_text(text);
}

uint16_t print_text(const char* text) {
  // Must come before any scroll, which would move the caret's pixels away from the position
  // remembered for erasing them.
  hide_caret();
  size_t length = 0;
  for (; text[length] != 0; ++length) {
    uint8_t c = uint8_t(text[length]);
    // Taken before the character moves the cursor, because observe compares them with where the
    // previous character ended.
    const int16_t x = session.text_x, y = session.text_y;
    if (c == '\n') {
      session.text_y = int16_t(session.text_y + LINE_STEP);
      scroll_if_below_window();
    } else if (c == '\r') {
      session.text_x = 0;
    } else {
      wrap_if_past_edge();
      scroll_if_below_window();
      draw_letter(c);
    }
    if (text_stream::listening()) text_stream::observe(c, x, y);
  }
  return uint16_t(length + 1);
}

// Unlike print_text, the wrap test also follows a line feed or a carriage
// return, so "\n" at the end of a full line moves two lines down.
void print_char(char ch) {
  hide_caret();
  uint8_t c = uint8_t(ch);
  const int16_t x = session.text_x, y = session.text_y;
  if (c == '\n') session.text_y = int16_t(session.text_y + LINE_STEP);
  if (c == '\r') session.text_x = 0;
  wrap_if_past_edge();
  scroll_if_below_window();
  draw_letter(c);
  if (text_stream::listening()) text_stream::observe(c, x, y);
}

uint16_t print_text_n(const char* text, uint16_t n) {
  uint16_t i = 0;
  for (; i < n && text[i] != 0; ++i) print_char(text[i]);
  return uint16_t(i + 1);
}

void show_caret() {
  // Removes a caret still shown elsewhere, whose position is overwritten below.
  erase_caret();
  hline(session.text_x, int16_t(session.text_y + 12), int16_t(session.text_x + 8), CARET_COLOUR);
  session.caret_x = int16_t(session.text_x + 1);
  session.caret_y = int16_t(session.text_y + 1);
}

void hide_caret() {
  erase_caret();
  session.caret_x = 0;
}
