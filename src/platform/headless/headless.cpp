// The scripted backend: keys from a list, a virtual clock instead of real
// time, and counters that tests read back. Nothing here sleeps, so a whole
// game replays in milliseconds and every run of the same script is the same.
#include "platform/headless/headless.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/headless/trace.h"
#include "platform/hooks.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/live.h"
#include "platform/machine.h"
#include "platform/memory_files.h"
#include "platform/platform.h"
#include "platform/save_places.h"
#include "platform/snapshot.h"
#include "platform/stdio_files.h"
#include "platform/whole_file.h"

namespace {

using machine::UNITS_PER_MS;

// Blocks handed out by mem_alloc carry their size in front, so mem_free can
// keep the live byte count without a table, and a link to the other live
// blocks, so that free_all_blocks can find them.
struct BlockHeader {
  size_t bytes;
  BlockHeader* previous;
  BlockHeader* next;
};
constexpr size_t BLOCK_HEADER = (sizeof(BlockHeader) + alignof(std::max_align_t) - 1) /
                                alignof(std::max_align_t) * alignof(std::max_align_t);
// Outside State: reset() forgets the counts, not the blocks still out.
BlockHeader* live_blocks = nullptr;

struct State {
  uint64_t clock = 0;  // in machine units
  uint64_t frames = 0;
  std::vector<uint16_t> keys;
  size_t next_key = 0;
  headless::KeyWantedHandler key_wanted = nullptr;
  headless::ExitingHandler exiting_handler = nullptr;
  headless::ExitHandler exit_handler = nullptr;
  headless::ReloadFailedHandler reload_failed = nullptr;
  uint64_t keys_read = 0;
  bool exiting = false;
  unsigned key_ms = 100;
  std::vector<uint16_t> random_words;
  size_t next_random = 0;
  machine::TimerPort timer;
  unsigned alloc_calls = 0;
  unsigned fail_alloc_at = 0;  // alloc_calls value whose call fails; 0 = none
  unsigned open_files = 0;
  unsigned live_allocations = 0;
  size_t live_bytes = 0;
  int mode = 3;
  uint8_t dac[768] = {};
  std::string save_dir;
  bool autosave = false;
  bool real_wall_clock = false;
  std::vector<headless::Tone> tones;
  bool tone_sounding = false;
  uint64_t tone_start = 0;
  unsigned tone_hz = 0;
  std::string window_title = "Veldrask";
  bool reloads_taken = false;  // the game reads a key where it can take a reload
  bool reload_pending = false;
  unsigned reload_requests = 0;
  std::string reload_folder;
};

State state;
uint8_t vram[65536];

double ms_of(uint64_t units) { return machine::ms_of_units(units); }

void advance_ms(unsigned ms) { state.clock += uint64_t(ms) * UNITS_PER_MS; }

void trace_wait(unsigned ms) {
  headless_trace::begin_event(ms_of(state.clock), "wait");
  headless_trace::field("ms", int64_t(ms));
  headless_trace::end_event();
}

// A tone is logged when it stops, because only then is its length known; the
// line carries the time it started.
void finish_tone() {
  if (!state.tone_sounding) return;
  uint64_t length = state.clock - state.tone_start;
  unsigned ms = unsigned((length + UNITS_PER_MS / 2) / UNITS_PER_MS);
  state.tones.push_back({ms_of(state.tone_start), state.tone_hz, ms});
  headless_trace::begin_event(ms_of(state.tone_start), "tone");
  headless_trace::field("hz", int64_t(state.tone_hz));
  headless_trace::field("ms", int64_t(ms));
  headless_trace::end_event();
  state.tone_sounding = false;
}

void reload_failed(headless::ReloadFailure failure, const char* why) {
  if (state.reload_failed) state.reload_failed(failure, state.reload_folder, why);
}

}  // namespace

// ---- the platform ------------------------------------------------------------

void platform_init() {}

void set_window_title(const char* title) {
  state.window_title = title;
  headless_trace::begin_event(ms_of(state.clock), "title");
  headless_trace::field("text", title);
  headless_trace::end_event();
}

void player_notice(const char* text) {
  headless_trace::begin_event(ms_of(state.clock), "notice");
  headless_trace::field("text", text);
  headless_trace::end_event();
}

// A folder that cannot be made the current one leaves the request unanswered:
// the game's files are still the old ones, and the reload never happens.
bool take_pending_reload() {
  if (!state.reload_pending || !state.reloads_taken) return false;
  state.reload_pending = false;
  if (live::enter_build(state.reload_folder)) return true;
  reload_failed(headless::ReloadFailure::NO_FOLDER, nullptr);
  return false;
}

const char* outcome_name(ReloadOutcome outcome) {
  switch (outcome) {
    case ReloadOutcome::KEPT:
      return "kept";
    case ReloadOutcome::TITLE:
      return "title";
    case ReloadOutcome::ON_TITLE:
      return "on_title";
    case ReloadOutcome::CARRIED:
      return "carried";
    case ReloadOutcome::FAILED:
      break;
  }
  return "failed";
}

uint16_t read_key() {
  platform_hooks::before_waiting();
  for (;;) {
    if (take_pending_reload()) return key::RELOAD;
    if (state.next_key >= state.keys.size()) {
      const unsigned requests = state.reload_requests;
      if (state.key_wanted) state.key_wanted();
      // Handing back a made-up key when the handler gave nothing could leave
      // the game waiting forever (the exit confirmation ignores it).
      if (state.next_key >= state.keys.size() && state.reload_requests == requests)
        exit_process(headless::OUT_OF_KEYS);
      continue;
    }
    const uint16_t code = state.keys[state.next_key++];
    advance_ms(state.key_ms);
    ++state.keys_read;
    headless_trace::begin_event(ms_of(state.clock), "key");
    headless_trace::field("code", int64_t(code));
    headless_trace::end_event();
    // Whatever the game did up to here is on disk before it goes on, should
    // the next key crash it.
    headless_trace::flush();
    platform_hooks::after_key(code);
    return code;
  }
}

void take_reloads(bool ready) { state.reloads_taken = ready; }

// Nothing can be dropped where there is no window to drop it on.
void take_drops(bool) {}
const char* dropped_path() { return ""; }

void reload_done(ReloadOutcome outcome, const char* why) {
  if (outcome == ReloadOutcome::FAILED) {
    live::back_from_failed_build();
    reload_failed(headless::ReloadFailure::NOT_READ, why);
  }
  headless_trace::begin_event(ms_of(state.clock), "reload");
  headless_trace::field("outcome", outcome_name(outcome));
  if (why) headless_trace::field("why", why);
  headless_trace::end_event();
}

void set_video_mode(int mode) {
  // Video memory and the DAC stay as they are: the game always writes the
  // palette and clears the picture itself after a switch.
  state.mode = mode;
  headless_trace::begin_event(ms_of(state.clock), "mode");
  headless_trace::field("mode", int64_t(mode));
  headless_trace::end_event();
}

int current_video_mode() { return state.mode; }

uint8_t* video_memory() { return vram; }

void dac_write(const uint8_t palette[768]) {
  state.clock = machine::next_frame(state.clock);
  ++state.frames;
  machine::dac_load(state.dac, palette);
  headless_trace::begin_event(ms_of(state.clock), "dac");
  headless_trace::field("frame", int64_t(state.frames));
  headless_trace::end_event();
}

void dac_read(uint8_t palette[768]) { std::memcpy(palette, state.dac, 768); }

uint8_t timer_read_byte() {
  if (!state.random_words.empty()) {
    // random_word puts the first byte read into its high byte, so the word
    // goes out through the port with its bytes swapped.
    uint16_t word = state.random_words[state.next_random];
    if (state.timer.high_next) state.next_random = (state.next_random + 1) % state.random_words.size();
    return machine::timer_read(state.timer, uint16_t(word << 8 | word >> 8));
  }
  return machine::timer_read(state.timer, machine::timer_counter(state.clock));
}

void tone_on(unsigned hz) {
  finish_tone();
  state.tone_sounding = true;
  state.tone_start = state.clock;
  state.tone_hz = hz;
}

void tone_off() { finish_tone(); }

void wait_ms(unsigned ms) {
  trace_wait(ms);
  advance_ms(ms);
}

void delay_units(unsigned units) {
  trace_wait(units);
  advance_ms(units);
}

struct PlatformFile {
  FILE* file;                   // a real file, or
  memory_files::MemFile* held;  // one of the in-memory store
  std::string name;
};

PlatformFile* file_open(const char* name, const char** refused) {
  FILE* f = nullptr;
  memory_files::MemFile* held = nullptr;
  const char* why = nullptr;
  if (memory_files::in_use()) {
    held = memory_files::open(name);
  } else {
    f = stdio_files::open(name, why);
  }
  if (refused) *refused = why;
  if (!f && !held) return nullptr;
  ++state.open_files;
  headless_trace::begin_event(ms_of(state.clock), "open");
  headless_trace::field("file", name);
  headless_trace::end_event();
  return new PlatformFile{f, held, name};
}

size_t file_read(void* buffer, size_t size, size_t count, PlatformFile* file) {
  if (file && file->held) return memory_files::read(buffer, size, count, file->held);
  return stdio_files::read(buffer, size, count, file ? file->file : nullptr);
}

bool file_seek(PlatformFile* file, uint32_t offset) {
  if (file && file->held) return memory_files::seek(file->held, offset);
  return stdio_files::seek(file ? file->file : nullptr, offset);
}

void file_close(PlatformFile* file) {
  if (!file) return;
  if (file->held) {
    memory_files::close(file->held);
  } else {
    stdio_files::close(file->file);
  }
  --state.open_files;
  headless_trace::begin_event(ms_of(state.clock), "close");
  headless_trace::field("file", file->name.c_str());
  headless_trace::end_event();
  delete file;
}

bool save_write(const char* folder, const char* name, const void* bytes, size_t size, bool to_disk) {
  if (!whole_file::write(save_places::path_in(state.save_dir, folder, name), bytes, size, to_disk))
    return false;
  headless_trace::begin_event(ms_of(state.clock), "save");
  headless_trace::field("file", name);
  headless_trace::end_event();
  return true;
}

PlatformFile* save_open(const char* folder, const char* name, const char** refused) {
  FILE* f = save_places::open_save(save_places::path_in(state.save_dir, folder, name), refused);
  if (!f) return nullptr;
  ++state.open_files;
  headless_trace::begin_event(ms_of(state.clock), "open");
  headless_trace::field("file", name);
  headless_trace::end_event();
  return new PlatformFile{f, nullptr, name};
}

void save_clear_leftovers(const char* folder) {
  save_places::clear_leftovers(save_places::path_in(state.save_dir, folder, ""));
}

bool autosave_wanted() { return state.autosave; }

WallClock wall_clock() {
  if (state.real_wall_clock) return save_places::local_clock();
  const uint64_t minutes = state.clock / (UNITS_PER_MS * 60000);
  const uint64_t days = minutes / (24 * 60);
  return WallClock{2000, 1, uint8_t(1 + days % 28), uint8_t(minutes / 60 % 24), uint8_t(minutes % 60)};
}

void* mem_alloc(size_t bytes) {
  ++state.alloc_calls;
  bool injected = state.fail_alloc_at != 0 && state.alloc_calls == state.fail_alloc_at;
  if (injected) state.fail_alloc_at = 0;
  if (bytes == 0) return nullptr;
  void* raw = injected || bytes > SIZE_MAX - BLOCK_HEADER ? nullptr : std::malloc(bytes + BLOCK_HEADER);
  if (!raw) {
    headless_trace::begin_event(ms_of(state.clock), "alloc_failed");
    headless_trace::field("bytes", int64_t(bytes));
    headless_trace::end_event();
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(raw);
  *header = BlockHeader{bytes, nullptr, live_blocks};
  if (live_blocks) live_blocks->previous = header;
  live_blocks = header;
  ++state.live_allocations;
  state.live_bytes += bytes;
  return static_cast<uint8_t*>(raw) + BLOCK_HEADER;
}

void mem_free(void* block) {
  if (!block) return;
  auto* header = reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(block) - BLOCK_HEADER);
  if (header->previous) {
    header->previous->next = header->next;
  } else {
    live_blocks = header->next;
  }
  if (header->next) header->next->previous = header->previous;
  --state.live_allocations;
  state.live_bytes -= header->bytes;
  std::free(header);
}

void console_write(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Nobody looks at a message box in a replay; the message is on stdout already.
void fatal_notice(const char*) {}

void exit_process(int code) {
  // The exiting handler may itself end up here; the second call only exits.
  if (!state.exiting) {
    state.exiting = true;
    if (state.exiting_handler) code = state.exiting_handler(code);
  }
  finish_tone();
  headless_trace::begin_event(ms_of(state.clock), "exit");
  headless_trace::field("code", int64_t(code));
  headless_trace::end_event();
  headless_trace::close();
  std::fflush(stdout);
  if (state.exit_handler) state.exit_handler(code);
  std::exit(code);
}

// ---- the controls ------------------------------------------------------------

namespace headless {

void reset() {
  headless_trace::close();
  state = State{};
  memory_files::use(false);
  std::memset(vram, 0, sizeof vram);
}

void push_key(uint16_t code) { state.keys.push_back(code); }

size_t keys_left() { return state.keys.size() - state.next_key; }

void clear_keys() {
  state.keys.clear();
  state.next_key = 0;
}

void set_key_wanted_handler(KeyWantedHandler handler) { state.key_wanted = handler; }

void set_exiting_handler(ExitingHandler handler) { state.exiting_handler = handler; }

void set_reload_failed_handler(ReloadFailedHandler handler) { state.reload_failed = handler; }

void set_exit_handler(ExitHandler handler) { state.exit_handler = handler; }

void free_all_blocks() {
  while (live_blocks) {
    BlockHeader* header = live_blocks;
    live_blocks = header->next;
    std::free(header);
  }
  state.live_allocations = 0;
  state.live_bytes = 0;
}

void set_key_ms(unsigned ms) { state.key_ms = ms; }

void set_random_words(std::vector<uint16_t> v) {
  state.random_words = std::move(v);
  state.next_random = 0;
  state.timer = {};
}

void set_fail_alloc(unsigned nth) { state.fail_alloc_at = nth == 0 ? 0 : state.alloc_calls + nth; }

void set_save_dir(const std::string& dir, bool autosave) {
  state.save_dir = dir;
  state.autosave = autosave;
}

void set_real_wall_clock(bool real) { state.real_wall_clock = real; }

bool set_trace_file(const std::string& path) { return headless_trace::open(path); }

void flush_trace() { headless_trace::flush(); }

bool write_snapshot(const std::string& path) { return snapshot::write_png(path, vram, state.dac); }

void request_reload(const std::string& folder) {
  ++state.reload_requests;
  state.reload_pending = true;
  state.reload_folder = folder;
}

double now_ms() { return ms_of(state.clock); }
uint64_t frames() { return state.frames; }
uint64_t keys_read() { return state.keys_read; }
unsigned open_files() { return state.open_files; }
unsigned alloc_calls() { return state.alloc_calls; }
unsigned live_allocations() { return state.live_allocations; }
size_t live_bytes() { return state.live_bytes; }
const std::vector<Tone>& tones() { return state.tones; }
bool tone_sounding() { return state.tone_sounding; }
const std::string& window_title() { return state.window_title; }

}  // namespace headless
