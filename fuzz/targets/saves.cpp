// Saves from the fuzzer's bytes against the demo game in its first room: the
// check that must refuse whatever was not made by the engine, and for what
// it lets through, putting the state back and playing on from it (typing,
// the history, a command, undo).
//
// A random file would almost never get past the checksum, so most inputs
// are changes to a real save of the demo, sealed again afterwards, which
// reach every check behind it. Byte 0 says how to read the rest:
//   bit 0  the rest is the whole save as it stands (header, checksum and all)
//   bit 1  leave the checksum as the changes left it
//   bit 2  check as the authors' tools do (a fitting build), not as the list
//   bit 3  put the state back with the fades
//   bit 4  cut the save after the last change's offset
// Otherwise the rest is changes of 4 bytes each: a 24-bit little-endian
// offset (taken modulo the save's size) and the byte to put there.
#include <cstring>

#include "database/saved_game.h"
#include "format/save.h"
#include "game/command_line.h"
#include "game/game.h"
#include "platform/keys.h"
#include "support/engine.h"

namespace {

// The demo two commands in, as the key loop holds it when F7 is pressed.
std::vector<uint8_t> demo_save(const fuzz::Folder& game, const fuzz::Start& start) {
  std::vector<uint8_t> save;
  fuzz::run_engine(game, {}, [&] {
    fuzz::resume(start);
    for (const char* line : {"pull stone", "take key"}) {
      for (const char* c = line; *c; ++c) handle_key(fuzz::key_of_char(*c));
      handle_key(key::ENTER);
    }
    save.resize(saved_game_size());
    save_game_state(save.data(), WallClock{2024, 1, 2, 3, 4});
    seal_saved_game(save.data(), save.size());
  });
  if (save.empty()) __builtin_trap();
  return save;
}

std::vector<uint8_t> save_of(const uint8_t* data, size_t size, const std::vector<uint8_t>& base) {
  const uint8_t how = data[0];
  if (how & 1) return std::vector<uint8_t>(data + 1, data + size);
  std::vector<uint8_t> save = base;
  size_t last = save.size();
  for (size_t i = 1; i + 4 <= size; i += 4) {
    last = (data[i] | size_t(data[i + 1]) << 8 | size_t(data[i + 2]) << 16) % base.size();
    save[last] = data[i + 3];
  }
  if (how & 16) {
    save.resize(last);
    // A cut that says so in the header, to reach what follows the size check.
    if (save.size() >= format::SAVE_HEADER_SIZE)
      format::store_u32(save.data() + format::SH_FILE_SIZE, uint32_t(save.size()));
  }
  if (!(how & 2) && save.size() >= format::SAVE_HEADER_SIZE) seal_saved_game(save.data(), save.size());
  return save;
}

// What is typed after a save was put back: a line, the history, a command,
// and undo further than the loaded game goes.
std::vector<uint16_t> play_on() {
  return {fuzz::key_of_char('l'),
          fuzz::key_of_char('o'),
          key::UP,
          key::HOME,
          key::DEL,
          key::INS,
          fuzz::key_of_char('l'),
          key::ENTER,
          key::UP,
          key::ENTER,
          key::F9,
          key::F9,
          key::CTRL_Z,
          key::F5,
          key::ESC,
          key::ESC};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Folder& game = fuzz::demo_folder();
  static const fuzz::Start& start = fuzz::demo_starts()[0];
  static const std::vector<uint8_t> base = demo_save(game, start);
  if (size == 0) return 0;
  const std::vector<uint8_t> save = save_of(data, size, base);
  const SaveMatch match = data[0] & 4 ? SaveMatch::FITTING : SaveMatch::SAME_GAME;
  const Arrival how = data[0] & 8 ? Arrival::FADE : Arrival::AT_ONCE;
  fuzz::run_engine(game, play_on(), [&] {
    fuzz::resume(start);
    const format::ByteView view{save.data(), save.size()};
    if (check_saved_game(view, match) != SaveCheck::GOOD) return;
    restore_game_state(view, how);
    play_game();
  });
  return 0;
}
