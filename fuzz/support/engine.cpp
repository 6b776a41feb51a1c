#include "support/engine.h"

#include "base/state.h"
#include "database/database.h"
#include "database/saved_game.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/keymap.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void throw_exit(int code) { throw fuzz::Exited{code}; }
void throw_out_of_keys() { throw fuzz::OutOfKeys{}; }

// The files in the store, held here too so that a file's address cannot
// come back as another file's while the store still has the first.
std::array<std::shared_ptr<const fuzz::Bytes>, fuzz::FILE_COUNT> stored;

}  // namespace

namespace fuzz {

uint16_t key_of_char(char c) { return keymap::key_for_char(c); }

void engine_begin(const Folder& folder, const std::vector<uint16_t>& keys) {
  headless::reset();
  headless::set_out_of_keys_handler(throw_out_of_keys);
  headless::set_exit_handler(throw_exit);
  for (uint16_t k : keys) headless::push_key(k);
  headless::memfs_use(true);
  for (size_t i = 0; i < size_t(FILE_COUNT); ++i) {
    if (folder.files[i] == stored[i]) continue;
    if (folder.files[i]) {
      headless::memfs_put(FILE_NAMES[i], *folder.files[i]);
    } else {
      headless::memfs_remove(FILE_NAMES[i]);
    }
    stored[i] = folder.files[i];
  }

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
  // The demo's files stay in the store for the next run, and nothing else
  // the run allocated outlives it: a run that leaves more allocations than
  // it found is taken for a leak and run again to make sure.
  headless::reset();
  const Folder& demo = demo_folder();
  for (size_t i = 0; i < size_t(FILE_COUNT); ++i) {
    if (!stored[i] || stored[i] == demo.files[i]) continue;
    headless::memfs_remove(FILE_NAMES[i]);
    stored[i] = nullptr;
  }
}

const Start& demo_start() {
  static const Start start = [] {
    Start s{};
    run_engine(demo_folder(), {key::ENTER /* START GAME */}, [&] {
      start_game();
      s.save.resize(saved_game_size());
      save_game_state(s.save.data(), WallClock{});
      s.game_id = game_id();
    });
    // The demo that the targets play must come this far.
    if (s.save.empty() || s.game_id == 0) __builtin_trap();
    return s;
  }();
  return start;
}

void resume(const Start& start) {
  TextsError bad{};
  if (load_database(true) != LOAD_OK || load_game_texts(bad) != LOAD_OK || start_game_display() != LOAD_OK)
    __builtin_trap();
  database.game_id = start.game_id;
  restore_game_state({start.save.data(), start.save.size()}, Arrival::AT_ONCE);
}

}  // namespace fuzz
