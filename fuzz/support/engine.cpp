#include "support/engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "database/database.h"
#include "display/palette.h"
#include "display/text.h"
#include "game/beep.h"
#include "game/command_line.h"
#include "platform/headless/headless.h"
#include "platform/keymap.h"
#include "platform/platform.h"

// ---- the routed platform calls ---------------------------------------------
// The linker sends the engine's calls of these functions to the __wrap_
// versions; __real_ names the backend's own.
extern "C" {
void* __real__Z9mem_allocm(size_t bytes);
void __real__Z8mem_freePv(void* block);
}

namespace {

std::unordered_set<void*> live_blocks;
std::unordered_set<headless::MemFile*> open_files;

void throw_out_of_keys() { throw fuzz::OutOfKeys{}; }

}  // namespace

extern "C" {

[[noreturn]] void __wrap__Z12exit_processi(int code) { throw fuzz::Exited{code}; }

PlatformFile* __wrap__Z9file_openPKc(const char* name) {
  headless::MemFile* f = headless::memfs_open(name);
  if (f) open_files.insert(f);
  return reinterpret_cast<PlatformFile*>(f);
}

size_t __wrap__Z9file_readPvmmP12PlatformFile(void* buffer, size_t size, size_t count, PlatformFile* file) {
  return headless::memfs_read(buffer, size, count, reinterpret_cast<headless::MemFile*>(file));
}

bool __wrap__Z9file_seekP12PlatformFilej(PlatformFile* file, uint32_t offset) {
  return headless::memfs_seek(reinterpret_cast<headless::MemFile*>(file), offset);
}

void __wrap__Z10file_closeP12PlatformFile(PlatformFile* file) {
  auto* f = reinterpret_cast<headless::MemFile*>(file);
  if (!f) return;
  // Closing what is not open would be a fault of the engine's.
  if (open_files.erase(f) != 1) __builtin_trap();
  headless::memfs_close(f);
}

void* __wrap__Z9mem_allocm(size_t bytes) {
  void* p = __real__Z9mem_allocm(bytes);
  if (p) live_blocks.insert(p);
  return p;
}

void __wrap__Z8mem_freePv(void* block) {
  if (!block) return;
  if (live_blocks.erase(block) != 1) __builtin_trap();
  __real__Z8mem_freePv(block);
}

}  // extern "C"

namespace fuzz {

uint16_t key_of_char(char c) { return keymap::key_for_char(c); }

void engine_begin(const Folder& folder, const std::vector<uint16_t>& keys) {
  headless::reset();
  headless::set_out_of_keys_handler(throw_out_of_keys);
  for (uint16_t k : keys) headless::push_key(k);
  headless::memfs_clear();
  for (int i = 0; i < FILE_COUNT; ++i)
    if (folder.files[size_t(i)]) headless::memfs_put(FILE_NAMES[i], *folder.files[size_t(i)]);

  // Every global of the engine as a fresh process has it.
  game_file = nullptr;
  game_header = format::Header{};
  object_states = nullptr;
  object_files = nullptr;
  object_blocks = nullptr;
  screen_files = nullptr;
  vocabulary_block = nullptr;
  screen_picture = nullptr;
  screen_picture_size = 0;
  current_screen = 0;
  screen_faded = 0;
  reset_command_line();
  beep_recency = 0;
  consecutive_beeps = 0;
  std::memset(font, 0, sizeof font);
  text_x = text_y = caret_x = caret_y = 0;
  std::memset(text_palette, 0, sizeof text_palette);
  std::memset(saved_palette, 0, sizeof saved_palette);
  std::memset(black_palette, 0, sizeof black_palette);
}

void engine_end() {
  // An input may end anywhere: inside a box whose saved screen is still
  // held, halfway through loading. The engine's globals are dropped, not
  // trusted, and every block and file still out is given back here.
  for (void* p : live_blocks) __real__Z8mem_freePv(p);
  live_blocks.clear();
  for (headless::MemFile* f : open_files) headless::memfs_close(f);
  open_files.clear();
  game_file = nullptr;
  object_states = nullptr;
  object_files = nullptr;
  object_blocks = nullptr;
  screen_files = nullptr;
  vocabulary_block = nullptr;
  screen_picture = nullptr;
  headless::memfs_clear();
}

}  // namespace fuzz
