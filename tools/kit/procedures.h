// Questions about procedure numbers that the compiler, the reader and dump
// all ask.
#pragma once

#include "format/format.h"

namespace kit {

// Whether the engine has an internal function in slot n; naming any other
// number stops the game with a data error when it runs.
constexpr bool is_procedure(long n) {
  switch (n) {
    case format::P_SETC:
    case format::P_ANDF:
    case format::P_ORF:
    case format::P_XORF:
    case format::P_GOSCR:
    case format::P_SETSCR:
    case format::P_PRINT:
    case format::P_IFCEE:
    case format::P_IFCNEE:
    case format::P_IFFOEE:
    case format::P_IFFAEE:
    case format::P_IFFXEE:
    case format::P_FLASH:
    case format::P_DIALOG:
    case format::P_DELAY:
    case format::P_ENDMSG:
    case format::P_VICTORY:
      return true;
    default:
      return false;
  }
}

// andf, orf and xorf, which change an object's flags.
constexpr bool is_flag_op(long n) { return n == format::P_ANDF || n == format::P_ORF || n == format::P_XORF; }
// The tests, which run a nested list when they hold.
constexpr bool is_test(long n) { return n >= format::P_IFCEE && n <= format::P_IFFXEE; }
// The two tests on an object's condition; the others test its flags.
constexpr bool tests_condition(long n) { return n == format::P_IFCEE || n == format::P_IFCNEE; }

}  // namespace kit
