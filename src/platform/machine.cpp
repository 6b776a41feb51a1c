/*
 * Converts between clock times and units, and derives frame boundaries, the timer count and DAC
 * values from its arguments alone; the only state is the caller's TimerPort.
 */
#include "platform/machine.h"

namespace machine {

namespace {

constexpr uint64_t NS_PER_MS = 1000000;

}  // namespace

double ms_of_units(uint64_t units) { return double(units) / double(UNITS_PER_MS); }

uint64_t units_of_ms(double ms) { return ms > 0 ? uint64_t(ms * double(UNITS_PER_MS)) : 0; }

// Whole milliseconds and the rest apart, so that no product overflows.
uint64_t units_of_ns(uint64_t ns) {
  return ns / NS_PER_MS * UNITS_PER_MS + ns % NS_PER_MS * UNITS_PER_MS / NS_PER_MS;
}

uint64_t ns_of_units(uint64_t units) {
  // Rounding up makes the round trip hold: 1 unit is 14.27 ns, given as 15, which converts back to
  // 1, where 14 would give 0.
  return units / UNITS_PER_MS * NS_PER_MS +
         (units % UNITS_PER_MS * NS_PER_MS + UNITS_PER_MS - 1) / UNITS_PER_MS;
}

uint64_t next_frame(uint64_t t) { return (t / UNITS_PER_FRAME + 1) * UNITS_PER_FRAME; }

uint16_t timer_counter(uint64_t t) {
  uint64_t whole = t / UNITS_PER_SECOND, part = t % UNITS_PER_SECOND;
  uint64_t ticks = whole * TIMER_HZ + part * TIMER_HZ / UNITS_PER_SECOND;
  // At 0 ticks the cast wraps 65,536 to 0; one tick later the counter reads 65,535.
  return uint16_t(0x10000 - ticks % 0x10000);
}

uint8_t timer_read(TimerPort& port, uint16_t value) {
  bool high = port.high_next;
  port.high_next = !high;
  return high ? uint8_t(value >> 8) : uint8_t(value & 0xFF);
}

void dac_load(uint8_t dac[768], const uint8_t palette[768]) {
  for (int i = 0; i < 768; ++i) dac[i] = palette[i] & 0x3F;
}

}  // namespace machine
