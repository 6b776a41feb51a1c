// The DAC, the fades and the switches between the text screen and mode 0x13.
// The palettes they keep are session.text_palette, saved_palette and
// black_palette (base/state.h).
#pragma once

#include <cstdint>

#include "base/state.h"

void get_palette(uint8_t destination[768]);
void set_palette(const uint8_t source[768]);
// 64 steps always, one frame each; step_delay units (1 ms) after each step.
void fade_to(const uint8_t target[768], uint16_t step_delay);
void fade_out();
void fade_in();
// game_palette: 768 components 0..255 as stored in GAME.DAT.
void start_display(const uint8_t game_palette[768]);
// Its last step alone: mode 0x13 and the game's palette at once, for a new
// build taken while the game runs, where the fades would only hold it up.
void show_game_palette(const uint8_t game_palette[768]);
void restore_text_mode();
