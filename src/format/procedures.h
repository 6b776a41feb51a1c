// The internal functions a game's procedure lists name: their slots, their
// names and what their arguments and their effect are, from procedures.def,
// for the engine's table and for every tool that reads or writes lists.
#pragma once

#include <cstdint>

namespace format {

enum Procedure : uint16_t {
#define PROCEDURE(id, name, slot, arguments, effect) id = slot,
#include "format/procedures.def"
#undef PROCEDURE
};

// The shape of a procedure's argument block, in 16-bit words unless said.
enum class Arguments : uint8_t {
  NONE,
  NUMBER,            // one word
  SCREEN,            // a screen, -1 for the current one
  TEXT,              // a zero-terminated text
  OBJECT_CONDITION,  // object, condition
  OBJECT_MASK,       // object, flag mask
  OBJECT_SCREEN,     // object, screen
  CONDITION_TEST,    // object, value, nested list
  FLAGS_TEST,        // object, mask, value, nested list
  DIALOG,            // a dialog block
};

// What running it does to the list it is in.
enum class Effect : uint8_t {
  CHANGES,       // changes the game's state and goes on
  SHOWS,         // shows or waits and changes nothing
  TESTS,         // runs its nested list when the test holds
  ENDS_COMMAND,  // the list stops after it
  ENDS_GAME,     // the list stops, and so may the game
};

struct ProcedureInfo {
  uint16_t slot;
  const char* name;
  Arguments arguments;
  Effect effect;
};

constexpr ProcedureInfo PROCEDURES[] = {
#define PROCEDURE(id, name, slot, arguments, effect) {slot, #name, Arguments::arguments, Effect::effect},
#include "format/procedures.def"
#undef PROCEDURE
};
constexpr unsigned PROCEDURE_COUNT = sizeof(PROCEDURES) / sizeof(PROCEDURES[0]);

// The last slot of the table, which a game's procedure numbers index.
constexpr unsigned INTERNAL_FUNCTION_SLOTS = PROCEDURES[PROCEDURE_COUNT - 1].slot;

// The entry of slot n, or null for an empty slot or a number outside.
constexpr const ProcedureInfo* procedure_info(long n) {
  for (const ProcedureInfo& p : PROCEDURES)
    if (p.slot == n) return &p;
  return nullptr;
}
constexpr bool is_procedure(long n) { return procedure_info(n) != nullptr; }
// The kit's name of slot n; null for an empty slot.
constexpr const char* procedure_name(long n) {
  const ProcedureInfo* p = procedure_info(n);
  return p ? p->name : nullptr;
}
constexpr bool has_effect(long n, Effect e) {
  const ProcedureInfo* p = procedure_info(n);
  return p && p->effect == e;
}
constexpr bool has_arguments(long n, Arguments a) {
  const ProcedureInfo* p = procedure_info(n);
  return p && p->arguments == a;
}
// The tests, which run a nested list when they hold.
constexpr bool is_test(long n) { return has_effect(n, Effect::TESTS); }
// Whether the list it is in stops after it: goscr, endmsg and victory.
constexpr bool ends_list(long n) {
  return has_effect(n, Effect::ENDS_COMMAND) || has_effect(n, Effect::ENDS_GAME);
}

}  // namespace format
