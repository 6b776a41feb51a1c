// Tones for keys that mean nothing, and written nags for runs of them.
#pragma once

#include <cstdint>

extern int16_t beep_recency;
extern int16_t consecutive_beeps;

void beep_wrong_key();
void beep_edit_limit();
void print_nag();
