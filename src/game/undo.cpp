#include "game/undo.h"

#include <cstdlib>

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

// The blocks the states are kept in belong to the process, not to a game:
// they come from the C library rather than mem_alloc, like file2mempnt's
// record of entries seen, so that undo changes neither what the game
// allocates (the count a test sees given back after a game, the numbering
// --fail-alloc goes by) nor whether its own requests succeed; and they stay
// from one game to the next, so that a new game does not pay for fresh pages
// again. Every state of a game has the same size; a game of another size
// gets new blocks.
struct StateBlocks {
  uint8_t* block[RING];
  size_t size;
} blocks;

uint8_t* block_for(int16_t i) {
  const size_t size = saved_game_size();
  if (blocks.size != size) {
    for (uint8_t*& b : blocks.block) {
      std::free(b);
      b = nullptr;
    }
    blocks.size = size;
  }
  if (!blocks.block[i]) blocks.block[i] = static_cast<uint8_t*>(std::malloc(size));
  return blocks.block[i];
}

// Without memory for a state the way back ends here: the states kept so far
// are forgotten rather than leaving a gap.
void take_state() {
  const int16_t next = h.kept == 0 ? 0 : after(h.newest);
  uint8_t* block = block_for(next);
  if (!block) {
    h.kept = 0;
    return;
  }
  save_game_state(block, wall_clock());
  h.newest = next;
  if (h.kept < RING) ++h.kept;
}

void autosave() {
  if (h.kept > 0 && autosave_wanted()) write_slot(AUTOSAVE_SLOT, blocks.block[h.newest], blocks.size);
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
  restore_game_state({blocks.block[h.newest], blocks.size}, Arrival::AT_ONCE);
  autosave();
}

void release_history() { h.kept = 0; }
