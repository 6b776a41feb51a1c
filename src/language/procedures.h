// The internal function table and the calling convention of its procedures.
//
// A procedure gets its argument block as a view into the object block that
// holds it, never as a bare pointer: every read goes through the accessors
// below, which end the program with a data error naming the object, command
// and procedure when the game data points outside the block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/format.h"
#include "language/language.h"

// Where a procedure's arguments came from, for the messages of data errors.
struct ProcContext {
  uint16_t object;     // the object whose command is running, from 1
  uint16_t command;    // its index in the object's command list, from 0
  uint16_t procedure;  // the entry of the command's own list, from 0
  uint16_t slot;       // the internal function that reads the block
  unsigned depth;      // nested lists and dialogs entered on the way here
};

struct ArgBlock {
  format::ByteView block;  // the whole object block
  size_t start;            // the argument block's first byte in it
  ProcContext context;

  uint8_t u8(size_t offset) const;
  uint16_t u16(size_t offset) const;
  int16_t s16(size_t offset) const;
  // The zero-terminated text at offset; its 0 must lie inside the block.
  const char* text(size_t offset, size_t* length = nullptr) const;
  // The argument block offset bytes further on, in the same object block.
  ArgBlock at(size_t offset) const;
};

// Ends the program: back to text mode, one line naming object, command,
// procedure and the internal function, exit code 1.
[[noreturn]] void data_error(const ProcContext& context, const char* what);

// What a procedure hands to the list that called it: on to the next entry,
// the list again from its first entry, the list ends here (a screen change:
// the block it was read from is gone), or the game is over. A nested list
// hands anything but GO_ON straight up.
enum class ProcResult { GO_ON, RESTART, STOP, GAME_OVER };

using InternalFunction = ProcResult (*)(const ArgBlock& args);

// The procedure in slot number (format::P_SETC and the others), or null when
// the slot is empty or there is no such slot (0, above 43).
InternalFunction internal_function(uint16_t number);
// "in_p_setc" and so on; "(empty slot)" for the others.
const char* internal_function_name(uint16_t number);

using format::MAX_NESTING;
// Entries of nested lists that lead to the same list multiply at every level
// (two such entries on each of 64 levels would call 2^64 procedures without
// ever nesting too deep): one procedure of a command's own list may set off
// at most this many nested calls, far more than any game's lists hold.
constexpr unsigned long MAX_NESTED_CALLS = 100000;

// Calls the procedure in slot number, which the caller has checked, on the
// argument block offset bytes after parent's, one level deeper than parent.
ProcResult call_nested(uint16_t number, const ArgBlock& parent, size_t offset);

// Tells the story listener that a test decided (base/story.h); the runner
// reports every other procedure as it calls it.
void report_test(const ArgBlock& args, bool held);

// Runs the procedure list of command `command` of resident object `object`
// until it ends, a procedure stops it or one ends the game.
CommandEnd run_command(uint16_t object, uint16_t command);
