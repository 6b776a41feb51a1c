#include "language/procedures.h"

#include <iterator>

#include "database/database.h"
#include "display/fatal.h"
#include "language/conditionals.h"
#include "language/dialog.h"
#include "language/language.h"
#include "language/object_state.h"
#include "language/presentation.h"

using format::ByteView;

namespace {

struct Slot {
  InternalFunction function;
  const char* name;
};

// What register_internal_functions puts into internal_functions, slot by slot.
constexpr Slot registered_slots[] = {
    {nullptr, nullptr},              // 1
    {nullptr, nullptr},              // 2
    {in_p_setc, "in_p_setc"},        // 3
    {in_p_andf, "in_p_andf"},        // 4
    {in_p_orf, "in_p_orf"},          // 5
    {in_p_xorf, "in_p_xorf"},        // 6
    {in_p_goscr, "in_p_goscr"},      // 7
    {in_p_setscr, "in_p_setscr"},    // 8
    {nullptr, nullptr},              // 9
    {nullptr, nullptr},              // 10
    {nullptr, nullptr},              // 11
    {nullptr, nullptr},              // 12
    {nullptr, nullptr},              // 13
    {nullptr, nullptr},              // 14
    {nullptr, nullptr},              // 15
    {nullptr, nullptr},              // 16
    {nullptr, nullptr},              // 17
    {nullptr, nullptr},              // 18
    {nullptr, nullptr},              // 19
    {in_p_print, "in_p_print"},      // 20
    {nullptr, nullptr},              // 21
    {nullptr, nullptr},              // 22
    {nullptr, nullptr},              // 23
    {nullptr, nullptr},              // 24
    {nullptr, nullptr},              // 25
    {nullptr, nullptr},              // 26
    {nullptr, nullptr},              // 27
    {nullptr, nullptr},              // 28
    {nullptr, nullptr},              // 29
    {in_p_ifcee, "in_p_ifcee"},      // 30
    {in_p_ifcnee, "in_p_ifcnee"},    // 31
    {in_p_iffoee, "in_p_iffoee"},    // 32
    {in_p_iffaee, "in_p_iffaee"},    // 33
    {in_p_iffxee, "in_p_iffxee"},    // 34
    {nullptr, nullptr},              // 35
    {nullptr, nullptr},              // 36
    {nullptr, nullptr},              // 37
    {nullptr, nullptr},              // 38
    {in_p_flash, "in_p_flash"},      // 39
    {in_p_dialog, "in_p_dialog"},    // 40
    {in_p_delay, "in_p_delay"},      // 41
    {in_p_endmsg, "in_p_endmsg"},    // 42
    {in_p_victory, "in_p_victory"},  // 43
};
static_assert(std::size(registered_slots) == format::INTERNAL_FUNCTION_SLOTS);

bool is_slot(uint16_t number) { return number >= 1 && number <= format::INTERNAL_FUNCTION_SLOTS; }

}  // namespace

InternalFunction internal_functions[format::INTERNAL_FUNCTION_SLOTS];

void register_internal_functions() {
  for (size_t i = 0; i < std::size(registered_slots); ++i)
    internal_functions[i] = registered_slots[i].function;
}

InternalFunction internal_function(uint16_t number) {
  return is_slot(number) ? internal_functions[number - 1] : nullptr;
}

const char* internal_function_name(uint16_t number) {
  const char* name = is_slot(number) ? registered_slots[number - 1].name : nullptr;
  return name ? name : "(empty slot)";
}

void data_error(const ProcContext& c, const char* what) {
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
  if (!block.contains(start + offset, 1)) data_error(context, "argument outside the object block");
  if (!format::string_length(block, start + offset, n)) {
    data_error(context, "text not ended inside the object block");
  }
  if (length) *length = n;
  return reinterpret_cast<const char*>(block.data + start + offset);
}

ArgBlock ArgBlock::at(size_t offset) const { return ArgBlock{block, start + offset, context}; }

int16_t call_nested(uint16_t number, const ArgBlock& parent, size_t offset) {
  ArgBlock args = parent.at(offset);
  if (args.context.depth >= MAX_NESTING)
    data_error(parent.context, "procedures nested more than 64 levels deep");
  args.context.depth += 1;
  args.context.slot = number;
  return internal_function(number)(args);
}

int16_t run_command(uint16_t object, uint16_t command) {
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
    if (number == 0) return PROC_GO_ON;
    InternalFunction function = internal_function(number);
    if (!function)
      fatal_errorf("Data file error: Reference to non existing internal function %u\n", unsigned(number));
    uint32_t offset = 0;
    if (!argument_offset(object, command, uint16_t(p), offset)) {
      data_error(context, "argument block outside the object block");
    }
    context.slot = number;
    switch (int16_t result = function(ArgBlock{block, offset, context})) {
      case PROC_GO_ON:
        ++p;
        break;
      case PROC_RESTART:
        p = 0;
        break;
      case PROC_STOP:
        return PROC_GO_ON;
      default:
        return result;
    }
  }
}
