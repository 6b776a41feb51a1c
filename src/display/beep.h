// Tones for keys that mean nothing, and written nags for runs of them.
#pragma once

#include <cstdint>

#include "base/state.h"

void beep_wrong_key();
void beep_edit_limit();
void print_nag();
