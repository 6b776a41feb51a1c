// The one way the running game stops on an error: back to the text screen,
// the message on standard output (and in a box for a desktop player), exit 1.
#pragma once

[[noreturn]] void fatal_error(const char* message);
// printf-style; the formatted message is cut at 512 bytes.
[[noreturn]] void fatal_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
