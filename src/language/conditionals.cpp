/*
 * Runs a list of nested procedures when a test on one object's state holds. The five entry points
 * each pass a constant row to run, which reads the operands and the list from the argument block,
 * has holds decide, and calls the entries in order. Nothing is kept here between calls; the state
 * tested is the one in database.object_states.
 */
#include "language/conditionals.h"

#include <cstdio>

#include "database/database.h"
#include "display/fatal.h"
#include "display/text.h"

namespace {

enum class Test { CDT_EQUAL, CDT_DIFFERENT, OR_EQUAL, AND_EQUAL, XOR_EQUAL };

// no_object is a printf format that takes one unsigned number, the object's.
struct Conditional {
  Test test;
  const char* no_object;  // printed in the text window, the list skipped
};

constexpr Conditional ifcee{Test::CDT_EQUAL, "*ERROR*: Object no %u not exist...\n\r"};
constexpr Conditional ifcnee{Test::CDT_DIFFERENT, "*ERROR*: Object no %u not exist...\n\r"};
constexpr Conditional iffoee{Test::OR_EQUAL, "*ERROR*: Object no %u not exist...\n\r"};
constexpr Conditional iffaee{Test::AND_EQUAL, "*ERROR*: Object no %u not exist..\n\r"};
constexpr Conditional iffxee{Test::XOR_EQUAL, "*ERROR*: Object no %u not exist...\n\r"};

// Leaves the state unchanged. With FLG 6 and mask 3, the OR test compares 7 with value, the AND
// test 2 and the XOR test 5.
bool holds(const Conditional& c, const ObjectState& s, uint16_t mask, uint16_t value) {
  switch (c.test) {
    case Test::CDT_EQUAL:
      return s.CDT == value;
    case Test::CDT_DIFFERENT:
      return s.CDT != value;
    case Test::OR_EQUAL:
      return uint16_t(s.FLG | mask) == value;
    case Test::AND_EQUAL:
      return uint16_t(s.FLG & mask) == value;
    case Test::XOR_EQUAL:
      return uint16_t(s.FLG ^ mask) == value;
  }
  return false;
}

[[noreturn]] void empty_slot(const Conditional& c, const ArgBlock& args, uint16_t number, size_t i) {
  char message[200];
  int n = std::snprintf(message, sizeof message,
                        "****Data file error: Reference to non existing internal function %u\nwhile in %s\n",
                        unsigned(number), internal_function_name(args.context.slot));
  // i counts from 1, so for the first entry the words at 4 to 10 are value, count and the entry's
  // number and offset. The check on n keeps the remaining size from wrapping.
  if (c.test == Test::AND_EQUAL && n > 0 && size_t(n) < sizeof message) {
    // The words around the bad entry, to find it in the data by hand.
    std::snprintf(message + n, sizeof message - size_t(n), "%d,%d,%d,%d,%d\n", int(i), int(args.u16(4 * i)),
                  int(args.u16(4 * i + 2)), int(args.u16(4 * i + 4)), int(args.u16(4 * i + 6)));
  }
  fatal_error(message);
}

ProcResult run(const Conditional& c, const ArgBlock& args) {
  uint16_t k = args.u16(0);
  // Object 0 has no state either: it gets the same message as a number
  // beyond the last object.
  if (!object_exists(k)) {
    char message[64];
    std::snprintf(message, sizeof message, c.no_object, unsigned(k));
    report_test(args, false);
    print_text(message);
    return ProcResult::GO_ON;
  }
  // The flag tests have a mask at 2, which moves value to 4 and the count to 6; the CDT tests have
  // them at 2 and 4.
  bool flag_test = c.test != Test::CDT_EQUAL && c.test != Test::CDT_DIFFERENT;
  uint16_t mask = flag_test ? args.u16(2) : 0;
  uint16_t value = args.u16(flag_test ? 4 : 2);
  size_t list = flag_test ? 6 : 4;
  // Objects count from 1, so the check above also keeps k - 1 from wrapping at 0.
  const bool held = holds(c, database.object_states[k - 1], mask, value);
  report_test(args, held);
  if (!held) return ProcResult::GO_ON;
  uint16_t count = args.u16(list);
  for (size_t i = 1; i <= count; ++i) {
    // The second entry of a CDT test is at 4 + 2 + 4 = 10.
    size_t entry = list + 2 + 4 * (i - 1);
    uint16_t number = args.u16(entry);
    uint16_t offset = args.u16(entry + 2);
    // Checked entry by entry, so those before a bad one have already run.
    if (!internal_function(number)) empty_slot(c, args, number, i);
    ProcResult result = call_nested(number, args, offset);
    // Any other result skips the remaining entries and goes up to the caller.
    if (result != ProcResult::GO_ON) return result;
  }
  return ProcResult::GO_ON;
}

}  // namespace

ProcResult in_p_ifcee(const ArgBlock& args) { return run(ifcee, args); }
ProcResult in_p_ifcnee(const ArgBlock& args) { return run(ifcnee, args); }
ProcResult in_p_iffoee(const ArgBlock& args) { return run(iffoee, args); }
ProcResult in_p_iffaee(const ArgBlock& args) { return run(iffaee, args); }
ProcResult in_p_iffxee(const ArgBlock& args) { return run(iffxee, args); }
