// New files of the game taken while it is being played, for authors who
// change their game and want to go on where they were.
#include <cstring>
#include <string>
#include <vector>

#include "base/state.h"
#include "database/database.h"
#include "database/saved_game.h"
#include "display/fatal.h"
#include "display/gfx.h"
#include "display/picture.h"
#include "display/text_stream.h"
#include "format/card.h"
#include "format/save.h"
#include "game/game.h"
#include "game/undo.h"
#include "platform/platform.h"

namespace {

// What a build taken while playing gets wrong, as its author needs to hear
// it: the file and the fault, on one line.
bool tables_read(Fault& fault) {
  const char* const game = format::GAME_FILE_NAMES[format::GF_GAME_DAT];
  const char* const letters = format::GAME_FILE_NAMES[format::GF_CHAR_DAT];
  switch (load_database(true)) {
    case Load::OK:
      break;
    case Load::OPEN_FAILED:
      return fail_with(fault, "%s: cannot be opened", game);
    case Load::BAD_MAGIC:
      return fail_with(fault, "%s: not a game's data file, or its header is damaged", game);
    case Load::NO_MEMORY:
      return fail_with(fault, "%s: no memory for its tables", game);
    case Load::FONT_OPEN_FAILED:
      return fail_with(fault, "%s: cannot be opened", letters);
    case Load::FONT_SHORT:
      return fail_with(fault, "%s: holds fewer than the %lu bytes read", letters,
                       static_cast<unsigned long>(format::FONT_BYTES));
    case Load::READ_FAILED:
      return fail_with(fault, "%s: ends before its header and tables do", game);
  }
  TextsError bad{};
  switch (load_game_card(bad)) {
    case CardLoad::OK:
      break;
    case CardLoad::BROKEN:
    case CardLoad::REFUSED:
      return fail_with(fault, "%s: %s", format::PACKAGE_CARD_NAME, bad.message);
    case CardLoad::NO_MEMORY:
      return fail_with(fault, "%s: no memory to read it", format::PACKAGE_CARD_NAME);
  }
  switch (load_game_texts(bad)) {
    case TextsLoad::OK:
      return true;
    case TextsLoad::BROKEN:
      if (bad.line == 0) return fail_with(fault, "%s: %s", format::TEXT_FILE_NAME, bad.message);
      return fail_with(fault, "%s:%u: %s", format::TEXT_FILE_NAME, bad.line, bad.message);
    case TextsLoad::REFUSED:
    case TextsLoad::NO_MEMORY:
      break;
  }
  return fail_with(fault, "%s: no memory for its texts", format::TEXT_FILE_NAME);
}

// The checks of the blocks and pictures speak as the game would when it met
// the fault, one line each; the pictures name their files, and the blocks
// are all GAME.DAT's.
bool blocks_and_pictures_read(Fault& fault) {
  Fault found;
  const bool blocks = check_every_block(found);
  if (blocks && check_gfx_files(found)) return true;
  found.message[std::strcspn(found.message, "\n")] = 0;
  if (blocks) {
    fault = found;
  } else {
    fail_with(fault, "%s: %s", format::GAME_FILE_NAMES[format::GF_GAME_DAT], found.message);
  }
  return false;
}

}  // namespace

bool swap_in_new_files(Fault& fault) {
  // Database is plain values and pointers: the old game's record waits aside
  // while the new files are read, untouched, so a failure can put it back.
  // Everything the new build could be asked for later is read now, so that
  // nothing it holds can end the game once the old one is gone.
  const Database old = database;
  database = Database{};
  if (!tables_read(fault) || !blocks_and_pictures_read(fault)) {
    release_database();
    database = old;
    return false;
  }
  const Database fresh = database;
  database = old;
  release_history();
  free_screen();
  release_database();
  database = fresh;
  return true;
}

void reload_in_key_loop() {
  // The save stays in memory and is checked against the new files only, so
  // it needs its checksum but not the old game's name.
  std::vector<uint8_t> save(saved_game_size());
  save_game_state(save.data(), wall_clock());
  format::store_u32(save.data() + format::SH_CHECKSUM, format::save_checksum({save.data(), save.size()}));
  Fault fault{};
  if (!swap_in_new_files(fault)) {
    reload_done(ReloadOutcome::FAILED, fault.message);
    return;
  }
  // A save of a build with names holds them, which is all the carrying by
  // names needs of the old build; the check and the restore carry it again,
  // as they do for a save of another release.
  const format::ByteView view{save.data(), save.size()};
  std::vector<uint8_t> carried;
  std::string gone;
  const Carry carry = carry_by_names(view, carried, gone);
  const ReloadOutcome taken = carry == Carry::CARRIED ? ReloadOutcome::CARRIED : ReloadOutcome::KEPT;
  if (carry != Carry::PLACE_GONE && check_saved_game(view, SaveMatch::FITTING) == SaveCheck::GOOD) {
    // The saved video memory comes back with it: the picture stays the old
    // build's until the next screen change, as after an undo.
    restore_game_state(view, Arrival::AT_ONCE);
    start_history();
    reload_done(taken);
    return;
  }
  const std::string why = gone.empty() ? std::string() : "screen '" + gone + "' is gone";
  reload_done(ReloadOutcome::TITLE, why.empty() ? nullptr : why.c_str());
  clear_video(WHOLE_SCREEN_CLEAR);
  start_game_display();
  text_stream_line(TextKind::GAME, "");
  present_game();
  start_history();
}
