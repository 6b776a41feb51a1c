// The PC's clock-driven parts as every backend models them: time in units
// that frames and milliseconds both divide, the 70.086 Hz frame boundaries a
// palette write waits for, the timer's channel 0 read through its flip-flop,
// and the DAC's six-bit components.
#pragma once

#include <cstdint>

namespace machine {

// Time since the backend started, in units of 1/70,086 ms: one millisecond
// and one frame of the 70.086 Hz display are then both whole numbers of
// units, and frame boundaries never drift through rounding.
constexpr uint64_t UNITS_PER_MS = 70086;
constexpr uint64_t UNITS_PER_FRAME = 1000000;
constexpr uint64_t UNITS_PER_SECOND = UNITS_PER_MS * 1000;

double ms_of_units(uint64_t units);
uint64_t units_of_ms(double ms);       // rounded down
uint64_t units_of_ns(uint64_t ns);     // rounded down
uint64_t ns_of_units(uint64_t units);  // rounded up, so it converts back to at least units

// The first frame boundary strictly after t: a retrace under way is let pass,
// so a palette written now lands whole at the start of the next frame.
uint64_t next_frame(uint64_t t);

// The timer's channel 0 at time t: a 16-bit down-counter at 1,193,182 Hz,
// reloaded with 0 (that is, 65,536) and free-running since time 0.
constexpr uint64_t TIMER_HZ = 1193182;
uint16_t timer_counter(uint64_t t);

// The data port's low/high flip-flop, which every read toggles; no latch.
struct TimerPort {
  bool high_next = false;
};
// One read: the low byte of value, then the high byte of the next value read.
uint8_t timer_read(TimerPort& port, uint16_t value);

// A palette written to the DAC keeps the low six bits of every component.
void dac_load(uint8_t dac[768], const uint8_t palette[768]);

}  // namespace machine
