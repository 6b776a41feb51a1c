/*
 * Both variadic functions format into a Fault's fixed buffer; fatal_errorf then ends the process
 * through fatal_error, while fail_with only hands the text back to its caller.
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
  Fault fault;
  va_list ap;
  va_start(ap, format);
  vsnprintf(fault.message, sizeof fault.message, format, ap);
  va_end(ap);
  fatal_error(fault.message);
}

bool fail_with(Fault& fault, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(fault.message, sizeof fault.message, format, ap);
  va_end(ap);
  return false;
}
