// Keys from the fuzzer's bytes against the demo game: the key loop with its
// editor, history, pop-ups, debug commands, parser and dispatcher, whatever
// the commands the lines reach go on to do, and after the game's end the
// title and the next game.
//
// Byte 0 picks where the game stands when the keys begin (modulo the
// number of states, support/engine.h): 0 in the first room, as START GAME
// leaves it, the others where the walkthrough has come into another room.
// Of the bytes after it, ' '..'~' type their character, '\n' is Enter, and
// every other byte picks one of the other keys the game knows.
#include "game/game.h"
#include "platform/keys.h"
#include "support/engine.h"

namespace {

constexpr uint16_t OTHER_KEYS[] = {
    key::BACKSPACE, key::DEL,   key::INS,  key::HOME,        key::END, key::LEFT,   key::RIGHT, key::UP,
    key::DOWN,      key::ENTER, key::ESC,  key::F1,          key::F2,  key::F3,     key::F4,    key::F5,
    key::F10,       key::TAB,   key::PGUP, 0x4737 /* KP7 */, 0x0000,   key::CTRL_X, key::ALT_X,
};

uint16_t key_of_byte(uint8_t b) {
  if (b == '\n') return key::ENTER;
  if (b >= ' ' && b <= '~') return fuzz::key_of_char(char(b));
  return OTHER_KEYS[b % (sizeof OTHER_KEYS / sizeof OTHER_KEYS[0])];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Folder& game = fuzz::demo_folder();
  static const std::vector<fuzz::Start>& starts = fuzz::demo_starts();
  if (size == 0) return 0;
  const fuzz::Start& start = starts[data[0] % starts.size()];
  std::vector<uint16_t> keys;
  for (size_t i = 1; i < size; ++i) keys.push_back(key_of_byte(data[i]));
  fuzz::run_engine(game, keys, [&] {
    fuzz::resume(start);
    // game_loop from where start_game has left it.
    play_game();
    end_game();
    game_loop();
  });
  return 0;
}
