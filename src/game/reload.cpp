// New files of the game taken while it is being played, for authors who
// change their game and want to go on where they were.
#include <vector>

#include "base/state.h"
#include "database/database.h"
#include "database/saved_game.h"
#include "display/picture.h"
#include "display/text_stream.h"
#include "format/save.h"
#include "game/game.h"
#include "game/undo.h"
#include "platform/platform.h"

bool swap_in_new_files() {
  // Database is plain values and pointers: the old game's record waits aside
  // while the new files are read, untouched, so a failure can put it back.
  const Database old = database;
  database = Database{};
  int16_t loaded = load_database(true);
  TextsError bad{};
  if (loaded == LOAD_OK) loaded = load_game_texts(bad);
  if (loaded != LOAD_OK) {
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
  if (!swap_in_new_files()) {
    reload_done(ReloadOutcome::FAILED);
    return;
  }
  const format::ByteView view{save.data(), save.size()};
  if (check_saved_game(view, SaveMatch::FITTING) == SaveCheck::GOOD) {
    // The saved video memory comes back with it: the picture stays the old
    // build's until the next screen change, as after an undo.
    restore_game_state(view, Arrival::AT_ONCE);
    start_history();
    reload_done(ReloadOutcome::KEPT);
    return;
  }
  reload_done(ReloadOutcome::TITLE);
  clear_video(WHOLE_SCREEN_CLEAR);
  start_game_display();
  text_stream_line(TextKind::GAME, "");
  present_game();
  start_history();
}
