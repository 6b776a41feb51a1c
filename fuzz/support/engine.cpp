#include "support/engine.h"

#include "base/state.h"
#include "platform/headless/headless.h"
#include "platform/keymap.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void throw_exit(int code) { throw fuzz::Exited{code}; }
void throw_out_of_keys() { throw fuzz::OutOfKeys{}; }

}  // namespace

namespace fuzz {

uint16_t key_of_char(char c) { return keymap::key_for_char(c); }

void engine_begin(const Folder& folder, const std::vector<uint16_t>& keys) {
  headless::reset();
  headless::set_out_of_keys_handler(throw_out_of_keys);
  headless::set_exit_handler(throw_exit);
  for (uint16_t k : keys) headless::push_key(k);
  headless::memfs_clear();
  headless::memfs_use(true);
  for (int i = 0; i < FILE_COUNT; ++i)
    if (folder.files[size_t(i)]) headless::memfs_put(FILE_NAMES[i], *folder.files[size_t(i)]);

  engine_reset();
}

void engine_end() {
  // An input may end anywhere: inside a box whose saved screen is still
  // held, halfway through loading. GAME.DAT is the only file the engine
  // keeps open while it does anything else; every other one it closes
  // before it reads on, stops or waits for a key, and a file still open
  // would be a leak of the engine's.
  if (database.game_file) file_close(database.game_file);
  if (headless::open_files() != 0) __builtin_trap();
  // The engine's pointers are dropped, not trusted: the blocks they point to
  // go back here with everything else still out.
  headless::free_all_blocks();
  engine_reset();
  headless::memfs_clear();
}

}  // namespace fuzz
