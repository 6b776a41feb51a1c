// What the page asks the program about the game and its saves (page.js):
// the game's name, a save exported to a file and one imported from a file.
// The answers come from the code that F7 and F8 run, so that the page takes
// and gives a save exactly as the game's own lists would, and knows nothing
// of a save's layout or its files' names.
//
// Every answer that can fail is a text: empty when it worked, else what to
// tell the player. Bytes go both ways through the program's memory: the
// page puts them in a block of malloc's and hands over its address.
#include <emscripten.h>

#include <cinttypes>
#include <cstdio>

#include "database/database.h"
#include "database/save_files.h"
#include "format/save.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

// The autosave read for the page, until it asks again.
struct {
  uint8_t* bytes = nullptr;
  size_t size = 0;
} exported;

const char* not_taken(format::ByteView save) {
  if (!database.game_file) return "No game is loaded to take the save";
  const SlotRead read = check_save_bytes(save);
  return read == SlotRead::GOOD ? "" : load_refusal(read);
}

}  // namespace

extern "C" {

// The name of the game whose GAME.DAT holds these bytes, as its saves'
// folder is named (16 hex digits).
EMSCRIPTEN_KEEPALIVE const char* vk_game_id(const uint8_t* bytes, size_t size) {
  static char text[17];
  format::GameIdHash hash;
  hash.add(bytes, size);
  std::snprintf(text, sizeof text, "%016" PRIx64, hash.result());
  return text;
}

// Reads the autosave of the game being played, checked as the load list
// checks it; the page then takes its bytes (vk_exported_save). The text says
// why there is none to take.
EMSCRIPTEN_KEEPALIVE const char* vk_export_autosave() {
  mem_free(exported.bytes);
  exported.bytes = nullptr;
  exported.size = 0;
  char refused[REFUSAL_TEXT];
  const SlotRead read = read_slot(AUTOSAVE_SLOT, exported.bytes, exported.size, refused);
  if (read == SlotRead::GOOD) return "";
  if (read == SlotRead::NONE) return "There is no save of this game yet: it is made after the first command";
  static char why[REFUSAL_TEXT + 32];
  std::snprintf(why, sizeof why, "%s", read == SlotRead::REFUSED ? refused : load_refusal(read));
  return why;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* vk_exported_save() { return exported.bytes; }
EMSCRIPTEN_KEEPALIVE size_t vk_exported_size() { return exported.size; }

// What the load list would say of a slot that held these bytes: empty when
// it would load them.
EMSCRIPTEN_KEEPALIVE const char* vk_check_save(const uint8_t* bytes, size_t size) {
  return not_taken({bytes, size});
}

// The slot an import puts its save into: the first of the player's without
// a file, or else the last. And whether a save is there already.
EMSCRIPTEN_KEEPALIVE int vk_import_slot() {
  int slot = 1;
  while (slot < SAVE_SLOTS && slot_info(slot).present) ++slot;
  return slot;
}
EMSCRIPTEN_KEEPALIVE int vk_slot_taken(int slot) { return slot_info(slot).present ? 1 : 0; }

// Checks the save once more and writes it into slot as F7 writes a save.
// The bytes are sealed in place, which leaves a save that passed the check
// as it was.
EMSCRIPTEN_KEEPALIVE const char* vk_import_save(int slot, uint8_t* bytes, size_t size) {
  if (slot < 1 || slot > SAVE_SLOTS) return "There is no such slot";
  if (const char* why = not_taken({bytes, size}); *why) return why;
  return write_slot(slot, bytes, size) ? "" : "The save could not be written";
}
}
