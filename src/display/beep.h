// Tones for keys that mean nothing, and written nags for runs of them,
// counted in session.beep_recency and session.consecutive_beeps.
#pragma once

#include <cstdint>

#include "base/state.h"

void beep_wrong_key();
void beep_edit_limit();
void print_nag();
