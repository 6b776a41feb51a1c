#include "support/engine.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/state.h"
#include "database/database.h"
#include "database/saved_game.h"
#include "format/game_texts.h"
#include "game/game.h"
#include "key_script.h"
#include "platform/headless/headless.h"
#include "platform/keymap.h"
#include "platform/keys.h"
#include "platform/memory_files.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void throw_exit(int code) { throw fuzz::Exited{code}; }
void throw_out_of_keys() { throw fuzz::OutOfKeys{}; }

// The files in the store, held here too so that a file's address cannot
// come back as another file's while the store still has the first; GAME.TXT
// last.
constexpr size_t STORED = fuzz::FILE_COUNT + 1;
std::array<std::shared_ptr<const fuzz::Bytes>, STORED> stored;

const char* stored_name(size_t i) {
  return i < fuzz::FILE_COUNT ? fuzz::FILE_NAMES[i] : format::TEXT_FILE_NAME;
}

const std::shared_ptr<const fuzz::Bytes>& file_of(const fuzz::Folder& folder, size_t i) {
  return i < fuzz::FILE_COUNT ? folder.files[i] : folder.texts;
}

}  // namespace

namespace fuzz {

uint16_t key_of_char(char c) { return keymap::key_for_char(c); }

void engine_begin(const Folder& folder, const std::vector<uint16_t>& keys) {
  headless::reset();
  headless::set_key_wanted_handler(throw_out_of_keys);
  headless::set_exit_handler(throw_exit);
  for (uint16_t k : keys) headless::push_key(k);
  memory_files::use(true);
  for (size_t i = 0; i < STORED; ++i) {
    const std::shared_ptr<const Bytes>& file = file_of(folder, i);
    if (file == stored[i]) continue;
    if (file) {
      memory_files::put(stored_name(i), *file);
    } else {
      memory_files::remove(stored_name(i));
    }
    stored[i] = file;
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
  for (size_t i = 0; i < STORED; ++i) {
    if (!stored[i] || stored[i] == file_of(demo, i)) continue;
    memory_files::remove(stored_name(i));
    stored[i] = nullptr;
  }
}

namespace {

// The keys of the demo's walkthrough, from its title to the victory.
std::vector<uint16_t> walkthrough_keys() {
  const std::string path = source_dir() + "/games/demo/walkthrough.keys";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<key_script::Item> items;
  std::string error;
  if (!key_script::parse(text.str(), path, items, error)) {
    std::fprintf(stderr, "fuzz: %s\n", error.c_str());
    std::abort();
  }
  std::vector<uint16_t> keys;
  for (const key_script::Item& item : items)
    if (item.kind == key_script::Item::KEY) keys.push_back(item.code);
  return keys;
}

}  // namespace

const std::vector<Start>& demo_starts() {
  static const std::vector<Start> starts = [] {
    std::vector<Start> taken;
    run_engine(demo_folder(), walkthrough_keys(), [&] {
      auto take = [&] {
        Start s{std::vector<uint8_t>(saved_game_size()), game_id()};
        save_game_state(s.save.data(), WallClock{});
        seal_saved_game(s.save.data(), s.save.size());
        taken.push_back(std::move(s));
      };
      start_game();
      take();
      // The key loop as play_game runs it, without the way back, with its
      // keys read here so that a state can be taken between two commands;
      // a dialog still reads its answers itself.
      for (int16_t room = session.current_screen;;) {
        const uint16_t code = read_key();
        if (session.beep_recency > 0) --session.beep_recency;
        const KeyResult result = handle_key(code);
        if (result == KeyResult::GAME_OVER) return;
        if (result == KeyResult::LINE_ENTERED && session.current_screen != room) {
          room = session.current_screen;
          take();
        }
      }
    });
    // The demo that the targets play must come this far, in states its
    // own check takes.
    if (taken.size() < 2) __builtin_trap();
    for (const Start& s : taken) {
      run_engine(demo_folder(), {}, [&] {
        resume(s);
        if (check_saved_game({s.save.data(), s.save.size()}, SaveMatch::SAME_GAME) != SaveCheck::GOOD)
          __builtin_trap();
      });
    }
    return taken;
  }();
  return starts;
}

void resume(const Start& start) {
  TextsError bad{};
  if (load_database(true) != Load::OK || load_game_texts(bad) != TextsLoad::OK ||
      start_game_display() != Load::OK)
    __builtin_trap();
  database.game_id = start.game_id;
  restore_game_state({start.save.data(), start.save.size()}, Arrival::AT_ONCE);
}

}  // namespace fuzz
