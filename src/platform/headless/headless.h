// Controls of the scripted backend, for veldrask-replay and the tests. The
// engine never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace headless {

// One item of a key script, consumed when the game reads a key: snaps and
// waits act at that moment, then the next key item is the key returned.
struct ScriptItem {
  enum Kind { KEY, SNAP, WAIT } kind = KEY;
  uint16_t code = 0;  // KEY
  std::string name;   // SNAP: file name without ".png"
  unsigned ms = 0;    // WAIT
};

struct Tone {
  double t_ms;  // virtual time at tone_on
  unsigned hz;
  unsigned ms;  // how long it sounded
};

// Back to the state of a fresh process: clock 0, no script, counters 0,
// video mode 3, video memory and DAC all zero, no allocation failure armed,
// no snapshot folder, no trace, timer derived from the clock.
void reset();

void set_script(std::vector<ScriptItem> items);
void push_key(uint16_t code);  // appends one KEY item
size_t keys_left();

// Called when the game reads a key and the script has ended. The default
// writes final.png into the snapshot folder (when one is set) and exits with
// status 3. Tests may install a handler that throws to get control back.
using OutOfKeysHandler = void (*)();
void set_out_of_keys_handler(OutOfKeysHandler handler);

void set_key_ms(unsigned ms);                    // virtual time a key takes (default 100)
void set_random_words(std::vector<uint16_t> v);  // random_word results, cycled; empty = clock-derived
void set_fail_alloc(unsigned nth);               // the nth mem_alloc from now returns null (0 = never)
void set_snap_dir(const std::string& dir);       // empty = snapshots are not written
bool set_trace_file(const std::string& path);    // JSON lines; false when it cannot be opened

// Writes the screen as the player sees it: an 8-bit indexed PNG of the first
// 64,000 bytes of video memory with the DAC as palette. False on failure.
bool write_snapshot(const std::string& path);

// Observations.
double now_ms();              // virtual clock
uint64_t frames();            // DAC writes, one frame each
unsigned open_files();        // files open right now
unsigned alloc_calls();       // mem_alloc calls so far
unsigned live_allocations();  // blocks allocated and not freed
size_t live_bytes();
const std::vector<Tone>& tones();
bool tone_sounding();

}  // namespace headless
