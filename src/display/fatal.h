// The one way the running game stops on an error: back to the text screen,
// the message on standard output (and in a box for a desktop player), exit 1.
#pragma once

[[noreturn]] void fatal_error(const char* message);
// printf-style; the formatted message is cut at 512 bytes.
[[noreturn]] void fatal_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What a check found wrong, in the words fatal_error would use, for checks
// whose callers may not end the game: a build taken while another is played
// is read through the same checks before the old one is let go.
struct Fault {
  char message[512];
};
// Formats the message into fault (cut as fatal_errorf's); always false, so
// that a check can `return fail_with(fault, ...)`.
bool fail_with(Fault& fault, const char* format, ...) __attribute__((format(printf, 2, 3)));
