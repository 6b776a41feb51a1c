// Text in the graphics mode: letters of CHAR.DAT at the text cursor, wrapping
// at the right edge and scrolling the text window (rows 109..199). The
// cursor and the caret are session.text_x, text_y, caret_x and caret_y, the
// letters database.font (base/state.h). Only this layer writes the cursor:
// the layers above read it and move it with move_text_cursor or print_at.
#pragma once

#include <cstdint>

#include "base/state.h"
#include "format/format.h"

constexpr int16_t TEXT_WINDOW_TOP = 109;
constexpr int16_t TEXT_BOTTOM_LINE = 187;
constexpr int16_t LINE_STEP = 13;
constexpr int16_t LETTER_STEP = 8;
constexpr int16_t LAST_LETTER_X = 312;

struct TextCursor {
  int16_t x, y;
};
inline TextCursor text_cursor() { return {session.text_x, session.text_y}; }
// Where the next letter goes. Nothing is drawn, and the text stream takes a
// letter printed elsewhere than where the last one ended for a new line.
void move_text_cursor(int16_t x, int16_t y);
inline void move_text_cursor(TextCursor at) { move_text_cursor(at.x, at.y); }

uint16_t print_text(const char* text);  // returns its length plus 1
void print_at(int16_t x, int16_t y, const char* text);
void print_char(char c);
uint16_t print_text_n(const char* text, uint16_t n);  // characters printed plus 1
void show_caret();
void hide_caret();
