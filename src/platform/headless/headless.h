// Controls of the scripted backend, for veldrask-replay and the tests. The
// engine never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace headless {

// One item of a key script, consumed when the game reads a key: snaps,
// waits and expectations act at that moment, then the next key item is the
// key returned.
// A RELOAD item asks for new game files from its folder: the request is
// handed to the game as key::RELOAD (after a change to that folder) the next
// time it reads a key where it takes reloads, which may be after later keys.
struct ScriptItem {
  enum Kind { KEY, SNAP, WAIT, EXPECT, RELOAD } kind = KEY;
  // What an EXPECT item asks of the game; the expectation handler judges it.
  enum Expect { TEXT, NO_TEXT, SCREEN, END } expect = TEXT;
  uint16_t code = 0;              // KEY
  std::string name;               // SNAP: file name without ".png"; EXPECT: the text, or the end's name;
                                  // RELOAD: the folder
  unsigned ms = 0;                // WAIT
  int number = 0;                 // EXPECT SCREEN
  unsigned line = 0, column = 0;  // EXPECT: where the script says it, for the message
};

// The exit status of a replay stopped by an expectation that failed.
constexpr int EXPECTATION_FAILED = 4;
// The exit status of a replay that would have ended well (0, or 3 when out
// of keys) but where a snapshot could not be written or a reload was not
// taken; the game plays on after such an action.
constexpr int ACTION_FAILED = 5;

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

// Judges an EXPECT item: true when the game did what it says. A false
// result ends the process with EXPECTATION_FAILED; the handler reports why.
// Without a handler, EXPECT items are passed over. Items still waiting when
// the game exits (those before the next key) are judged then.
using ExpectHandler = bool (*)(const ScriptItem& item);
void set_expect_handler(ExpectHandler handler);

void set_key_ms(unsigned ms);                    // virtual time a key takes (default 100)
void set_random_words(std::vector<uint16_t> v);  // random_word results, cycled; empty = clock-derived
void set_fail_alloc(unsigned nth);               // the nth mem_alloc from now returns null (0 = never)
void set_snap_dir(const std::string& dir);       // empty = snapshots are not written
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

// A reload asked for now, as a RELOAD item of the script would (tests).
void request_reload(const std::string& folder);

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

// A small file store for bytes that never touch the disk. While memfs_use is
// on, file_open looks names up only here (a name not put is a file that does
// not exist); off is the default, also after reset(), which leaves the store's
// files alone. A handle keeps its bytes alive, so putting or removing a file
// while it is open changes nothing for that handle.
void memfs_use(bool on);

struct MemFile;

void memfs_put(const std::string& name, std::vector<uint8_t> bytes);
void memfs_remove(const std::string& name);
void memfs_clear();  // every file; open handles stay valid until closed

// The same contract as file_open, file_read, file_seek and file_close: names
// found regardless of letter case as on disk, whole items counted, partial
// items still copied, seeks past the end allowed (reads there return 0 items).
MemFile* memfs_open(const char* name);  // null when there is no such file
size_t memfs_read(void* buffer, size_t size, size_t count, MemFile* file);
bool memfs_seek(MemFile* file, uint32_t offset);
void memfs_close(MemFile* file);  // null is ignored

}  // namespace headless
