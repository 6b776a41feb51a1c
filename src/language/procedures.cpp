/*
 * Runs a command's list of numbered procedures out of an object block. run_command reads one entry
 * at a time, looks its number up in a table built at compile time, hands over a view of the
 * arguments and lets the returned ProcResult decide what comes next. Procedures that hold nested
 * lists come back through call_nested, which bounds both depth and number of calls. Argument reads
 * outside the block end the program through data_error.
 */
#include "language/procedures.h"

#include <array>

#include "base/story.h"
#include "database/database.h"
#include "display/fatal.h"
#include "language/conditionals.h"
#include "language/dialog.h"
#include "language/object_state.h"
#include "language/presentation.h"

using format::ByteView;

namespace {

// An empty slot has both pointers null, which the two lookups below turn into null and "(empty
// slot)".
struct Slot {
  InternalFunction function;
  const char* name;
};

// The table of internal functions, slot n at index n - 1; the slots that
// procedures.def does not list stay empty.
constexpr std::array<Slot, format::INTERNAL_FUNCTION_SLOTS> make_internal_functions() {
  std::array<Slot, format::INTERNAL_FUNCTION_SLOTS> t{};
#define PROCEDURE(id, name, slot, arguments, effect) t[slot - 1] = Slot{in_p_##name, "in_p_" #name};
#include "format/procedures.def"
#undef PROCEDURE
  return t;
}

constexpr auto internal_functions = make_internal_functions();

// Slot numbers start at 1, so 0 must be refused before number - 1 is used as an index.
bool is_slot(uint16_t number) { return number >= 1 && number <= format::INTERNAL_FUNCTION_SLOTS; }

}  // namespace

InternalFunction internal_function(uint16_t number) {
  return is_slot(number) ? internal_functions[number - 1].function : nullptr;
}

const char* internal_function_name(uint16_t number) {
  const char* name = is_slot(number) ? internal_functions[number - 1].name : nullptr;
  return name ? name : "(empty slot)";
}

void data_error(const ProcContext& c, const char* what) {
  // Slot 0, which run_command passes while an entry's procedure is not settled, has no function,
  // so the message then leaves out the name.
  if (internal_function(c.slot)) {
    fatal_errorf("Data file error: %s (object %u, command %u, procedure %u, in %s)\n", what,
                 unsigned(c.object), unsigned(c.command), unsigned(c.procedure),
                 internal_function_name(c.slot));
  }
  fatal_errorf("Data file error: %s (object %u, command %u, procedure %u)\n", what, unsigned(c.object),
               unsigned(c.command), unsigned(c.procedure));
}

uint8_t ArgBlock::u8(size_t offset) const {
  uint8_t v = 0;
  // data_error does not return, so the 0 in v is never handed out in place of an argument.
  if (!format::read_u8(block, start + offset, v)) data_error(context, "argument outside the object block");
  return v;
}

uint16_t ArgBlock::u16(size_t offset) const {
  uint16_t v = 0;
  if (!format::read_u16(block, start + offset, v)) data_error(context, "argument outside the object block");
  return v;
}

int16_t ArgBlock::s16(size_t offset) const { return int16_t(u16(offset)); }

const char* ArgBlock::text(size_t offset, size_t* length) const {
  size_t n = 0;
  // Checked apart from the terminator, so that a bad offset and an unended text get different
  // messages.
  if (!block.contains(start + offset, 1)) data_error(context, "argument outside the object block");
  if (!format::string_length(block, start + offset, n)) {
    data_error(context, "text not ended inside the object block");
  }
  if (length) *length = n;
  return reinterpret_cast<const char*>(block.data + start + offset);
}

ArgBlock ArgBlock::at(size_t offset) const { return ArgBlock{block, start + offset, context}; }

namespace {
unsigned long nested_calls;  // since run_command last called a procedure of its own list

// A test reports once it has decided (report_test), so that its report can
// say whether its list runs.
void report_call(const ArgBlock& args) {
  if (!story_listener || format::is_test(args.context.slot)) return;
  const ProcContext& c = args.context;
  story_procedure({c.slot, c.object, c.command, c.procedure, c.depth, uint32_t(args.start), -1});
}
}  // namespace

void report_test(const ArgBlock& args, bool held) {
  const ProcContext& c = args.context;
  story_procedure({c.slot, c.object, c.command, c.procedure, c.depth, uint32_t(args.start), int8_t(held)});
}

ProcResult call_nested(uint16_t number, const ArgBlock& parent, size_t offset) {
  ArgBlock args = parent.at(offset);
  // A caller at depth 63 may still go to 64; one already at 64 ends the program here.
  if (args.context.depth >= MAX_NESTING)
    data_error(parent.context, "procedures nested more than 64 levels deep");
  static_assert(MAX_NESTED_CALLS == 100000 && MAX_NESTING == 64, "the messages name the limits");
  // Counts calls across all branches, not just the current path: call 100000 still runs, call
  // 100001 does not.
  if (++nested_calls > MAX_NESTED_CALLS)
    data_error(parent.context, "nested lists call more than 100000 procedures");
  args.context.depth += 1;
  args.context.slot = number;
  report_call(args);
  return internal_function(number)(args);
}

CommandEnd run_command(uint16_t object, uint16_t command) {
  // This view is taken once and serves the whole list, so a procedure that frees the block must
  // not return GO_ON or RESTART.
  const ByteView block = object_block(object);
  uint32_t record = 0;
  if (!command_record_offset(object, command, record)) {
    data_error(ProcContext{object, command, 0, 0, 0}, "command record outside the object block");
  }
  size_t p = 0;
  for (;;) {
    ProcContext context{object, command, uint16_t(p), 0, 0};
    size_t entry = size_t(record) + format::COMMAND_RECORD_HEADER + p * format::PROCEDURE_ENTRY_SIZE;
    uint16_t number = 0;
    if (!format::read_u16(block, entry, number))
      data_error(context, "procedure list outside the object block");
    if (number == 0) return CommandEnd::PLAY_ON;
    InternalFunction function = internal_function(number);
    if (!function)
      fatal_errorf("Data file error: Reference to non existing internal function %u\n", unsigned(number));
    uint32_t offset = 0;
    if (!argument_offset(object, command, uint16_t(p), offset)) {
      data_error(context, "argument block outside the object block");
    }
    // Set only now, so that the data errors above report slot 0 and name no function.
    context.slot = number;
    // Each entry of the command's own list starts with a full allowance, also when RESTART brings
    // it round again.
    nested_calls = 0;
    const ArgBlock args{block, offset, context};
    report_call(args);
    switch (function(args)) {
      case ProcResult::GO_ON:
        ++p;
        break;
      case ProcResult::RESTART:
        p = 0;
        break;
      case ProcResult::STOP:
        return CommandEnd::PLAY_ON;
      case ProcResult::GAME_OVER:
        return CommandEnd::GAME_OVER;
    }
  }
}
