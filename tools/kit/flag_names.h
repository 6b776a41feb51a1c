// The object flags the language names, for the compiler that reads them and
// the decompiler that writes them back.
#pragma once

#include <cstdint>

#include "format/format.h"

namespace kit {

struct FlagName {
  const char* name;
  uint16_t bit;
};

constexpr FlagName BUILTIN_FLAGS[] = {
    {"resident", format::FLG_RESIDENT},     {"carried", format::FLG_CARRIED},
    {"redraw_all", format::FLG_REDRAW_ALL}, {"hidden", format::FLG_HIDDEN},
    {"unnamed", format::FLG_UNNAMED},       {"not_global", format::FLG_NOT_GLOBAL},
};

// The bits no name stands for, which the decompiler writes as a number.
constexpr uint16_t unnamed_flag_bits() {
  uint16_t named = 0;
  for (const FlagName& f : BUILTIN_FLAGS) named |= f.bit;
  return uint16_t(~named);
}

}  // namespace kit
