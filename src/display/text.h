// Text in the graphics mode: letters of CHAR.DAT at the text cursor, wrapping
// at the right edge and scrolling the text window (rows 109..199).
#pragma once

#include <cstdint>

#include "format/format.h"

extern int16_t text_x, text_y;
extern uint8_t font[format::FONT_BYTES];
extern int16_t caret_x, caret_y;  // each stored plus 1; caret_x == 0: no caret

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
