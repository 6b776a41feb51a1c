/*
 * Ends the process with status 1 after restoring text mode and showing a message, which
 * fatal_errorf cuts to 511 characters.
 */
#include "display/fatal.h"

#include <cstdarg>
#include <cstdio>

#include "display/palette.h"
#include "platform/platform.h"

void fatal_error(const char* message) {
  restore_text_mode();
  console_write(message);
  fatal_notice(message);
  exit_process(1);
}

void fatal_errorf(const char* format, ...) {
  char message[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  fatal_error(message);
}
