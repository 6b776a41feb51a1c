// Slot 40: a multiple-choice dialog. A block prints its text, runs its
// procedure records, lists its answers and waits for a digit; the chosen
// answer leads to the sub-dialog block at an offset from the current one.
//
// Block layout: text and its 0; records of 22 bytes (run word, procedure
// number, 18 bytes of arguments, which longer arguments may overrun); the end
// word; the answer count c (one byte); c texts; c offsets (16 bits each).
#pragma once

#include <cstdint>

#include "language/procedures.h"

constexpr size_t DIALOG_RECORD_SIZE = 22;
constexpr size_t DIALOG_RECORD_ARGS = 4;  // run word and procedure number come first

ProcResult in_p_dialog(const ArgBlock& args);
