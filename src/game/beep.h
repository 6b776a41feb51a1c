// Tones for keys that mean nothing, written nags for runs of them, and the
// random source they share with the dispatcher and the end-message box.
#pragma once

#include <cstdint>

extern int16_t beep_recency;
extern int16_t consecutive_beeps;

uint16_t random_word();
void beep_wrong_key();
void beep_edit_limit();
void print_nag();
