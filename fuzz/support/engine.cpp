#include "support/engine.h"

#include <cstring>

#include "database/database.h"
#include "display/beep.h"
#include "display/palette.h"
#include "display/text.h"
#include "game/command_line.h"
#include "platform/headless/headless.h"
#include "platform/keymap.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void throw_exit(int code) { throw fuzz::Exited{code}; }
void throw_out_of_keys() { throw fuzz::OutOfKeys{}; }

// The database's pointers, forgotten rather than freed: what they point to
// is given back by free_all_blocks, whatever state an input left them in.
void drop_database() {
  game_file = nullptr;
  object_states = nullptr;
  object_files = nullptr;
  object_blocks = nullptr;
  screen_files = nullptr;
  vocabulary_block = nullptr;
  screen_picture = nullptr;
}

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

  // Every global of the engine as a fresh process has it.
  drop_database();
  game_header = format::Header{};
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
  // held, halfway through loading. GAME.DAT is the only file the engine
  // keeps open while it does anything else; every other one it closes
  // before it reads on, stops or waits for a key, and a file still open
  // would be a leak of the engine's.
  if (game_file) file_close(game_file);
  if (headless::open_files() != 0) __builtin_trap();
  // The engine's globals are dropped, not trusted: the blocks they point to
  // go back here with everything else still out.
  headless::free_all_blocks();
  drop_database();
  headless::memfs_clear();
}

}  // namespace fuzz
