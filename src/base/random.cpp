#include "base/random.h"

#include "platform/platform.h"

uint16_t random_word() {
  // Two reads of the running counter without a latch: the first gives the
  // fast-changing low byte, which becomes the high byte of the result.
  const uint8_t first = timer_read_byte();
  const uint8_t second = timer_read_byte();
  return uint16_t(first * 256u + second);
}
