// A GAME.DAT from the fuzzer's bytes, the rest of the folder the demo's:
// every screen is entered in turn, and on each every command of every object
// in memory runs, answering dialogs and boxes from a fixed key script.
#include "database/database.h"
#include "language/procedures.h"
#include "platform/keys.h"
#include "support/engine.h"

namespace {

// Enough for every screen of a small game; a cap keeps one input's run short.
constexpr int MAX_SCREENS = 16;
constexpr uint16_t MAX_OBJECTS = 64;
constexpr uint16_t MAX_COMMANDS = 16;
constexpr int MAX_RUNS = 256;

std::vector<uint16_t> key_script() {
  // Answers 1..3 of a dialog, Enter for boxes (Retry first), Down to reach
  // Forget it, Esc and F1 for the menus a dialog offers.
  const uint16_t round[] = {fuzz::key_of_char('1'),
                            key::ENTER,
                            fuzz::key_of_char('2'),
                            key::DOWN,
                            key::ENTER,
                            fuzz::key_of_char('3'),
                            key::ESC,
                            key::ESC,
                            key::F1,
                            key::SPACE};
  std::vector<uint16_t> keys;
  for (int i = 0; i < 24; ++i) keys.insert(keys.end(), std::begin(round), std::end(round));
  return keys;
}

void run_everything() {
  // As start_game loads a game but without the start's fades, which in a
  // fresh process leave the same palettes as showing the game's at once.
  if (load_database(true) != Load::OK || start_game_display() != Load::OK) return;
  int runs = 0;
  const int screens = database.game_header.SCR_NO < MAX_SCREENS ? database.game_header.SCR_NO : MAX_SCREENS;
  for (int s = 0; s < screens; ++s) {
    free_screen();
    if (change_screen(int16_t(s)) != BlockRead::OK) return;
    const uint16_t objects =
        database.game_header.OBJ_NO < MAX_OBJECTS ? database.game_header.OBJ_NO : MAX_OBJECTS;
    for (uint16_t k = 1; k <= objects; ++k) {
      for (uint16_t i = 0; i < MAX_COMMANDS; ++i) {
        // A command may have changed the screen: only what is in memory now runs.
        if (object_block(k).empty() || i >= database.object_blocks[k - 1].commands) break;
        if (++runs > MAX_RUNS) return;
        run_command(k, i);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Folder& demo = fuzz::demo_folder();
  static const std::vector<uint16_t> keys = key_script();
  fuzz::Folder folder = demo;
  folder.files[0] = std::make_shared<const fuzz::Bytes>(data, data + size);
  folder.texts = nullptr;  // the demo's texts are for the demo's screens
  fuzz::run_engine(folder, keys, run_everything);
  return 0;
}
