// A whole game folder from the fuzzer's bytes: load it, pass the title,
// show screen 0, open the inventory (which reads the carried objects' names)
// and type one line.
#include "game/game.h"
#include "platform/keys.h"
#include "support/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Folder& defaults = fuzz::demo_folder();
  const fuzz::Folder folder = fuzz::unpack_folder(data, size, defaults);
  static const std::vector<uint16_t> keys = {key::ENTER,
                                             key::F5,
                                             key::SPACE,
                                             fuzz::key_of_char('L'),
                                             fuzz::key_of_char('O'),
                                             fuzz::key_of_char('O'),
                                             fuzz::key_of_char('K'),
                                             key::ENTER};
  fuzz::run_engine(folder, keys, [] { game_loop(); });
  return 0;
}
