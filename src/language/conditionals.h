// Slots 30 to 34: run a nested list when one value of an object's state
// passes a test. The nested entries (procedure number, offset from the
// conditional's own argument block) have no terminator; a count gives them.
#pragma once

#include <cstdint>

#include "language/procedures.h"

ProcResult in_p_ifcee(const ArgBlock& args);   // object, value: CDT == value
ProcResult in_p_ifcnee(const ArgBlock& args);  // object, value: CDT != value
ProcResult in_p_iffoee(const ArgBlock& args);  // object, mask, value: (FLG | mask) == value
ProcResult in_p_iffaee(const ArgBlock& args);  // object, mask, value: (FLG & mask) == value
ProcResult in_p_iffxee(const ArgBlock& args);  // object, mask, value: (FLG ^ mask) == value
