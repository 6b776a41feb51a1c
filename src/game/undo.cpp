#include "game/undo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/state.h"
#include "database/save_files.h"
#include "database/saved_game.h"
#include "display/beep.h"
#include "display/picture.h"
#include "display/text.h"
#include "format/save.h"
#include "game/game.h"
#include "platform/platform.h"

// Every command keeps a state, so keeping one must cost next to nothing: a
// whole copy of video memory for each, and the fresh pages a hundred of them
// fill, would add a fifth to a replay. Most of the picture is the same from
// one state to the next (the room stays, the text window scrolls), so a
// state keeps its 200 rows as numbers of rows in a shared pool. The display
// layer says what became of each row since the state before
// (display/picture.h): a row nothing wrote, or that the text window's
// scroll moved, is that state's row, without a look at its pixels; only a
// row drawn into is compared, and copied when it is new. A row of the pool
// counts its users by runs, one for each place at which consecutive states
// hold it: a state that holds the row of the state before at the same
// place, as most do, counts nothing, so taking or dropping a state looks
// only at the places the display layer says were written.
//
// The memory is the process's, not a game's: it comes from the C library
// rather than mem_alloc, like file2mempnt's record of entries seen, so that
// undo changes neither what the game allocates (the count a test sees given
// back after a game, the numbering --fail-alloc goes by) nor whether its own
// requests succeed; and it stays from one game to the next, so that a new
// game does not pay for fresh pages again.

namespace {

constexpr int16_t RING = UNDO_STEPS + 1;
constexpr int ROWS = format::SCREEN_H;
constexpr size_t ROW = format::SCREEN_W;
constexpr size_t TAIL = format::SAVE_VIDEO_BYTES - format::SCREEN_BYTES;  // the window past the picture

// ---- the pool of rows ------------------------------------------------------------
constexpr uint16_t NO_ROW = 0xFFFF;
constexpr size_t MAX_ROWS = size_t(RING + 1) * ROWS;  // every row of every state different
constexpr size_t ROWS_PER_CHUNK = 1024;
static_assert(MAX_ROWS < NO_ROW);

struct RowPool {
  uint8_t* chunk[(MAX_ROWS + ROWS_PER_CHUNK - 1) / ROWS_PER_CHUNK];
  uint16_t users[MAX_ROWS];
  uint16_t next_free[MAX_ROWS];
  uint16_t free_head = NO_ROW;
  size_t made = 0;
} pool;

uint8_t* pixels_of(uint16_t row) { return pool.chunk[row / ROWS_PER_CHUNK] + row % ROWS_PER_CHUNK * ROW; }

uint16_t new_row() {
  if (pool.free_head != NO_ROW) {
    const uint16_t row = pool.free_head;
    pool.free_head = pool.next_free[row];
    return row;
  }
  if (pool.made == MAX_ROWS) return NO_ROW;
  uint8_t*& chunk = pool.chunk[pool.made / ROWS_PER_CHUNK];
  if (!chunk) chunk = static_cast<uint8_t*>(std::malloc(ROWS_PER_CHUNK * ROW));
  if (!chunk) return NO_ROW;
  return uint16_t(pool.made++);
}

// The row of the pool that holds a blank row, while a state uses it.
uint16_t blank_row = NO_ROW;

void let_go(uint16_t row) {
  if (--pool.users[row] != 0) return;
  if (row == blank_row) blank_row = NO_ROW;
  pool.next_free[row] = pool.free_head;
  pool.free_head = row;
}

// ---- the states ------------------------------------------------------------------
// Each state in a block of its own: this, then the OBJ_NO object states.
struct Kept {
  Session session;
  uint16_t row[ROWS];
  // The rows that may differ from the state before's; every other one is
  // the same row of the pool as there.
  int16_t changed_first, changed_end;
  uint8_t tail[TAIL];
  uint8_t dac[format::PALETTE_SIZE];
};

struct Blocks {
  uint8_t* block[RING];
  size_t size;
  uint8_t* autosave;  // a whole save, made afresh for each write
  size_t autosave_size;
} blocks;

UndoHistory& h = undo_history;

int16_t after(int16_t i) { return int16_t((i + 1) % RING); }
int16_t before(int16_t i) { return int16_t((i + RING - 1) % RING); }

Kept& kept(int16_t i) { return *reinterpret_cast<Kept*>(blocks.block[i]); }
ObjectState* states_of(int16_t i) { return reinterpret_cast<ObjectState*>(blocks.block[i] + sizeof(Kept)); }
size_t states_size() { return sizeof(ObjectState) * database.game_header.OBJ_NO; }

// The runs that end with a state dropped: where it differs from the state
// beside it that stays, in the rows the later of the two may have changed;
// every one when no state stays.
void let_go_rows(const Kept& gone, const Kept* staying, const Kept& later) {
  if (!staying) {
    for (uint16_t row : gone.row) let_go(row);
    return;
  }
  for (int r = later.changed_first; r < later.changed_end; ++r)
    if (gone.row[r] != staying->row[r]) let_go(gone.row[r]);
}

void drop_oldest() {
  const int16_t oldest = int16_t((h.newest + RING - h.kept + 1) % RING);
  const Kept* next = h.kept > 1 ? &kept(after(oldest)) : nullptr;
  let_go_rows(kept(oldest), next, next ? *next : kept(oldest));
  --h.kept;
}

void drop_newest() {
  const Kept& newest = kept(h.newest);
  let_go_rows(newest, h.kept > 1 ? &kept(before(h.newest)) : nullptr, newest);
  h.newest = before(h.newest);
  --h.kept;
}

void forget_all() {
  while (h.kept > 0) drop_newest();
}

uint8_t* block_for(int16_t i) {
  const size_t size = sizeof(Kept) + states_size();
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

// A new row of the pool holding pixels, or NO_ROW when the pool is full.
uint16_t store_row(const uint8_t* pixels) {
  const uint16_t row = new_row();
  if (row == NO_ROW) return NO_ROW;
  pool.users[row] = 0;
  std::memcpy(pixels_of(row), pixels, ROW);
  return row;
}

constexpr uint8_t BLANK[ROW] = {};

// A row drawn into: the blank row, which the text window has many of; the
// one at its place in the state before when it looks the same (a box
// closed over what it covered); or a new one. NO_ROW when the pool is full.
uint16_t drawn_row(const uint8_t* pixels, const Kept* previous, int r) {
  if (std::memcmp(pixels, BLANK, ROW) == 0) {
    if (blank_row == NO_ROW) blank_row = store_row(pixels);
    return blank_row;
  }
  if (previous && previous->row[r] != blank_row && std::memcmp(pixels_of(previous->row[r]), pixels, ROW) == 0)
    return previous->row[r];
  return store_row(pixels);
}

// Takes the rows of video memory into state to; false when the pool has no
// room left, with nothing taken.
bool take_rows(Kept& to, const Kept* previous) {
  const RowChanges changes = row_changes();
  int first = 0, end = ROWS;
  if (previous) {
    std::memcpy(to.row, previous->row, sizeof to.row);
    first = changes.first;
    end = std::max(changes.first, changes.end);
  }
  const uint8_t* video = video_memory();
  for (int r = first; r < end; ++r) {
    const int16_t source = changes.source[r];
    const uint16_t row = previous && source != ROW_DRAWN ? previous->row[source]
                                                         : drawn_row(video + size_t(r) * ROW, previous, r);
    if (row == NO_ROW) {
      for (int p = first; p < r; ++p)
        if (!previous || to.row[p] != previous->row[p]) let_go(to.row[p]);
      return false;
    }
    if (!previous || row != previous->row[r]) ++pool.users[row];
    to.row[r] = row;
  }
  to.changed_first = int16_t(first);
  to.changed_end = int16_t(end);
  return true;
}

// Without memory for a state the way back ends here: the states kept so far
// are forgotten rather than leaving a gap.
void take_state() {
  const int16_t next = h.kept == 0 ? 0 : after(h.newest);
  if (h.kept == RING) drop_oldest();  // it makes room
  uint8_t* block = block_for(next);
  const Kept* previous = h.kept > 0 ? &kept(h.newest) : nullptr;
  const bool taken = block && take_rows(*reinterpret_cast<Kept*>(block), previous);
  forget_row_changes();
  if (!taken) {
    forget_all();
    return;
  }
  Kept& k = kept(next);
  k.session = session;
  std::memcpy(k.tail, video_memory() + format::SCREEN_BYTES, TAIL);
  dac_read(k.dac);
  // A game without objects has no table to copy (and memcpy takes no null).
  if (states_size() > 0) std::memcpy(states_of(next), database.object_states, states_size());
  h.newest = next;
  ++h.kept;
}

// The player believes that closing the window loses nothing, so an autosave
// that cannot be written (a full disk, a read-only folder, no memory) is told,
// once: after every command again would bury the story. Once one has been
// written, the next failure is news again. Whether the player knows is the
// process's (notices, base/state.h), like the memory above: a new game on
// the same full disk is no news either.

constexpr char AUTOSAVE_FAILED[] = "The autosave could not be written";
static_assert(sizeof AUTOSAVE_FAILED - 1 <= LAST_LETTER_X / LETTER_STEP + 1, "one row of the text window");

// One line in the text window, where the command line stood; the command
// line goes on below it.
void tell_autosave_failed() {
  print_char('\r');
  print_text(AUTOSAVE_FAILED);
  print_text("\n\r");
  player_notice(AUTOSAVE_FAILED);
}

bool write_autosave() {
  const size_t size = saved_game_size();
  if (blocks.autosave_size != size) {
    std::free(blocks.autosave);
    blocks.autosave = static_cast<uint8_t*>(std::malloc(size));
    blocks.autosave_size = blocks.autosave ? size : 0;
  }
  if (!blocks.autosave) return false;
  save_game_state(blocks.autosave, wall_clock());
  return write_slot(AUTOSAVE_SLOT, blocks.autosave, size);
}

void autosave() {
  if (!autosave_wanted()) return;
  const bool written = write_autosave();
  if (!written && !notices.autosave_failing) tell_autosave_failed();
  notices.autosave_failing = !written;
}

}  // namespace

// A new way back keeps nothing of an earlier one, so the whole pool is free
// again: also the rows of a game that never reached end_game, whose history
// engine_reset forgot without letting them go.
void start_history() {
  h = UndoHistory{};
  pool.free_head = NO_ROW;
  pool.made = 0;
  blank_row = NO_ROW;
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
  // The line taken back is the last one the newest state's history entered.
  const CommandLine& entered = kept(h.newest).session.command_line;
  char what[sizeof "Taken back: " + SLOT_BYTES];
  const char* line = entered.history[(entered.current_slot + HISTORY_SLOTS - 1) % HISTORY_SLOTS];
  size_t length = std::strlen(line);
  while (length > 0 && line[length - 1] == ' ') --length;
  std::snprintf(what, sizeof what, length > 0 ? "Taken back: %.*s" : "Taken back an empty line", int(length),
                line);
  drop_newest();
  const Kept& k = kept(h.newest);
  uint8_t* video = video_memory();
  for (int r = 0; r < ROWS; ++r) std::memcpy(video + size_t(r) * ROW, pixels_of(k.row[r]), ROW);
  forget_row_changes();
  std::memcpy(video + format::SCREEN_BYTES, k.tail, TAIL);
  restore_state_parts(k.session, SavedStates{{}, states_of(h.newest)}, nullptr, k.dac, Arrival::AT_ONCE);
  tell_player(what, Told::WITH_PLACE);
  autosave();
}

void release_history() { forget_all(); }

size_t history_bytes() {
  size_t rows = pool.made;
  for (uint16_t r = pool.free_head; r != NO_ROW; r = pool.next_free[r]) --rows;
  return rows * ROW + size_t(h.kept) * blocks.size;
}
