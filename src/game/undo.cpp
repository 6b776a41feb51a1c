#include "game/undo.h"

#include "base/state.h"
#include "database/save_files.h"
#include "database/saved_game.h"
#include "display/beep.h"
#include "platform/platform.h"

namespace {

UndoHistory& h = undo_history;

constexpr int16_t RING = UNDO_STEPS + 1;

int16_t after(int16_t i) { return int16_t((i + 1) % RING); }
int16_t before(int16_t i) { return int16_t((i + RING - 1) % RING); }

// Every state of a game has the same size, so the blocks are made once and
// reused as the ring turns. Without memory for one the way back ends here:
// the states kept so far are forgotten rather than leaving a gap in it.
void take_state() {
  const int16_t next = h.kept == 0 ? 0 : after(h.newest);
  if (!h.states[next]) h.states[next] = static_cast<uint8_t*>(mem_alloc(saved_game_size()));
  if (!h.states[next]) {
    h.kept = 0;
    return;
  }
  save_game_state(h.states[next], wall_clock());
  h.newest = next;
  if (h.kept < RING) ++h.kept;
}

void autosave() {
  if (h.kept > 0 && autosave_wanted()) write_slot(AUTOSAVE_SLOT, h.states[h.newest], saved_game_size());
}

}  // namespace

void start_history() {
  h.kept = 0;
  take_state();
}

void remember_command() {
  take_state();
  autosave();
}

void undo_command() {
  if (h.kept < 2) {
    beep_edit_limit();
    return;
  }
  h.newest = before(h.newest);
  --h.kept;
  restore_game_state({h.states[h.newest], saved_game_size()}, Arrival::AT_ONCE);
  autosave();
}

void release_history() {
  for (uint8_t*& state : h.states) {
    mem_free(state);
    state = nullptr;
  }
  h.kept = 0;
}
