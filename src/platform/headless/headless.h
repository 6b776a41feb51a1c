// Controls of the scripted backend, for veldrask-replay and the tests. The
// engine never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace headless {

// The status of a run that the game wanted a key from and got none.
constexpr int OUT_OF_KEYS = 3;

struct Tone {
  double t_ms;  // virtual time at tone_on
  unsigned hz;
  unsigned ms;  // how long it sounded
};

// Back to the state of a fresh process: clock 0, no keys queued, no
// handlers, counters 0, video mode 3, video memory and DAC all zero, no
// allocation failure armed, no trace, timer derived from the clock.
void reset();

// The keys the game reads, in order.
void push_key(uint16_t code);
size_t keys_left();
void clear_keys();

// Called when the game reads a key and none is queued. The handler may
// queue keys, let time pass (wait_ms) or ask for a reload; the game then
// gets the reload if it takes one there, else the first key queued. A
// handler that does neither has nothing more to give: the process ends with
// OUT_OF_KEYS, as it does when no handler is set. Tests may install one
// that throws to get control back.
using KeyWantedHandler = void (*)();
void set_key_wanted_handler(KeyWantedHandler handler);

// Called once, by the first exit_process, with its status, before the
// trace's last line: the status it returns is the one the process ends
// with (the replay's judgement of its script).
using ExitingHandler = int (*)(int code);
void set_exiting_handler(ExitingHandler handler);

void set_key_ms(unsigned ms);                    // virtual time a key takes (default 100)
void set_random_words(std::vector<uint16_t> v);  // random_word results, cycled; empty = clock-derived
void set_fail_alloc(unsigned nth);               // the nth mem_alloc from now returns null (0 = never)
bool set_trace_file(const std::string& path);    // JSON lines; false when it cannot be opened
void flush_trace();  // the trace is written in blocks: this writes what is waiting
// The place of the saves (the games' folders are made inside it); empty, the
// default, keeps none: writes fail and there is nothing to open. autosave is
// what autosave_wanted() answers. The wall clock reads 2000-01-01 00:00 plus
// the virtual clock, so that a list of saves looks the same in every run.
void set_save_dir(const std::string& dir, bool autosave);
// The local time instead, for a program that a player plays (the terminal
// player).
void set_real_wall_clock(bool real);

// Writes the screen as the player sees it: an 8-bit indexed PNG of the first
// 64,000 bytes of video memory with the DAC as palette. False on failure.
bool write_snapshot(const std::string& path);

// New game files from folder, handed to the game as key::RELOAD (after a
// change to that folder) the next time it reads a key where it takes
// reloads, which may be after later keys.
void request_reload(const std::string& folder);

// A reload the game did not take, for whoever asked for it: the folder could
// not be made the current one, or the game could not read the files there
// (why, when not null, says which and how).
enum class ReloadFailure { NO_FOLDER, NOT_READ };
using ReloadFailedHandler = void (*)(ReloadFailure failure, const std::string& folder, const char* why);
void set_reload_failed_handler(ReloadFailedHandler handler);

// Observations.
double now_ms();              // virtual clock
uint64_t frames();            // DAC writes, one frame each
uint64_t keys_read();         // keys read_key has returned
unsigned open_files();        // files open right now
unsigned alloc_calls();       // mem_alloc calls so far
unsigned live_allocations();  // blocks allocated and not freed
size_t live_bytes();
const std::vector<Tone>& tones();
bool tone_sounding();
const std::string& window_title();

}  // namespace headless

// ---- harnesses that run the engine many times in one process -----------------
// The fuzz targets: each input runs the engine from a fresh start, may end
// anywhere, and must come back to the harness.
namespace headless {

// Called by exit_process (after its trace line) instead of ending the
// process; a harness throws from it. Null, the default (also after reset()),
// ends the process.
using ExitHandler = void (*)(int code);
void set_exit_handler(ExitHandler handler);

// Frees every block mem_alloc handed out that mem_free has not taken back,
// also ones from before a reset(); the live counts go to 0. Whatever still
// points to them must be dropped.
void free_all_blocks();

// The files in memory (platform/memory_files.h) are served by file_open
// here as everywhere; reset() stops serving them and leaves them in the store.

}  // namespace headless
