// Questions about procedure numbers that the compiler, the reader and dump
// all ask; the table itself is format/procedures.def.
#pragma once

#include "format/format.h"

namespace kit {

using format::is_procedure;
using format::is_test;

// andf, orf and xorf, which change an object's flags.
constexpr bool is_flag_op(long n) { return format::has_arguments(n, format::Arguments::OBJECT_MASK); }
// The two tests on an object's condition; the others test its flags.
constexpr bool tests_condition(long n) { return format::has_arguments(n, format::Arguments::CONDITION_TEST); }

}  // namespace kit
