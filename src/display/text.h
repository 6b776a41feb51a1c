// Text in the graphics mode: letters of CHAR.DAT at the text cursor, wrapping
// at the right edge and scrolling the text window (rows 109..199). The
// cursor and the caret are session.text_x, text_y, caret_x and caret_y, the
// letters database.font (base/state.h).
#pragma once

#include <cstdint>

#include "base/state.h"
#include "format/format.h"

constexpr int16_t TEXT_WINDOW_TOP = 109;
constexpr int16_t TEXT_BOTTOM_LINE = 187;
constexpr int16_t LINE_STEP = 13;
constexpr int16_t LETTER_STEP = 8;
constexpr int16_t LAST_LETTER_X = 312;

uint16_t print_text(const char* text);  // returns its length plus 1
void print_char(char c);
uint16_t print_text_n(const char* text, uint16_t n);  // characters printed plus 1
void show_caret();
void hide_caret();
