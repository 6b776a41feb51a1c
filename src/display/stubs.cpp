// Placeholders until the display lands; delete each as it is implemented.
#include "display/palette.h"
#include "display/picture.h"
#include "display/text.h"

uint8_t text_palette[768], saved_palette[768], black_palette[768];
// Leaves the buffer as it was, so a caller's array keeps its earlier contents.
void get_palette(uint8_t*) {}
void set_palette(const uint8_t*) {}
void fade_to(const uint8_t*, uint16_t) {}
void fade_out() {}
void fade_in() {}
void start_display(const uint8_t*) {}
void restore_text_mode() {}
void draw_picture(format::ByteView) {}
void draw_glyph(int16_t, int16_t, format::ByteView) {}
void draw_picture_part(format::ByteView, int16_t, int16_t, uint16_t, uint16_t) {}
void hline(int16_t, int16_t, int16_t, uint8_t) {}
void vline(int16_t, int16_t, int16_t, uint8_t) {}
// Null is also the answer for short memory. Nothing is allocated, so restore_rect has nothing to
// free.
SavedRect* save_rect(int16_t, int16_t, uint16_t, uint16_t) { return nullptr; }
void restore_rect(SavedRect*) {}
void scroll_up(int16_t, int16_t, uint16_t, uint16_t, uint16_t) {}
void clear_video(unsigned) {}
int16_t text_x, text_y, caret_x, caret_y;
uint8_t font[format::FONT_BYTES];
// 1 is the length plus 1 of an empty text: it reports that no character was printed.
uint16_t print_text(const char*) { return 1; }
void print_char(char) {}
// The same count as for n = 0, whatever text and n are.
uint16_t print_text_n(const char*, uint16_t) { return 1; }
void show_caret() {}
void hide_caret() {}
