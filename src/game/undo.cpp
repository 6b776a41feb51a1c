#include "game/undo.h"

#include <cstdlib>
#include <cstring>

#include "base/state.h"
#include "database/save_files.h"
#include "database/saved_game.h"
#include "display/beep.h"
#include "display/text.h"
#include "format/save.h"
#include "platform/platform.h"

// Every command keeps a state, so keeping one must cost next to nothing: a
// whole copy of video memory for each, and the fresh pages a hundred of them
// fill, would add a fifth to a replay. Most of the picture is the same from
// one state to the next (the room stays, the text window scrolls), so a
// state keeps its 200 rows as numbers of rows in a shared pool, each counted
// by the states that use it; a row is copied only when no row of the state
// before looks the same.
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

void let_go(uint16_t row) {
  if (--pool.users[row] != 0) return;
  pool.next_free[row] = pool.free_head;
  pool.free_head = row;
}

// A row of the text window that differs from the one at its place in the
// state before is looked up by a hash among the text window's rows of that
// state, which finds the rows that scrolled; a match is checked byte for
// byte. The hash is cheap and weak, which costs at most a comparison that
// fails.
uint64_t row_hash(const uint8_t* pixels) {
  uint64_t a = 0, b = 0;
  for (size_t i = 0; i < ROW; i += 16) {
    uint64_t w[2];
    std::memcpy(w, pixels + i, sizeof w);
    a ^= w[0];
    b ^= w[1];
  }
  return a ^ (b << 1 | b >> 63);
}

// ---- the states ------------------------------------------------------------------
// Each state in a block of its own: this, then the OBJ_NO object states.
struct Kept {
  Session session;
  uint16_t row[ROWS];
  uint64_t hash[ROWS];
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

void drop(int16_t i) {
  for (uint16_t row : kept(i).row) let_go(row);
}

void forget_all() {
  for (int16_t i = h.newest; h.kept > 0; i = before(i), --h.kept) drop(i);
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

// Rows already in the pool that a new state may share: those of the state
// before, and the new state's own so far (the text window has many blank
// rows). Each row of the pool goes in once, however many places use it.
struct RowTable {
  static constexpr size_t SIZE = 512;  // a power of two, over twice the rows a state has
  uint64_t hash[SIZE];
  uint16_t row[SIZE];
  uint32_t in_table[MAX_ROWS];  // the table's generation when the row went in
  uint32_t generation;

  static size_t slot(uint64_t h) { return size_t((h * 0x9E3779B97F4A7C15ull) >> 55); }
  void clear() {
    std::memset(row, 0xFF, sizeof row);
    ++generation;
  }
  void add(uint64_t h, uint16_t r) {
    if (in_table[r] == generation) return;
    in_table[r] = generation;
    size_t at = slot(h);
    while (row[at] != NO_ROW) at = (at + 1) & (SIZE - 1);
    hash[at] = h;
    row[at] = r;
  }
  uint16_t find(uint64_t h, const uint8_t* pixels) const {
    for (size_t at = slot(h); row[at] != NO_ROW; at = (at + 1) & (SIZE - 1))
      if (hash[at] == h && std::memcmp(pixels_of(row[at]), pixels, ROW) == 0) return row[at];
    return NO_ROW;
  }
} table;

// The picture of the newest state in one piece: comparing with it reads one
// block that stays in the cache, where the pool's rows lie all over.
uint8_t shadow[format::SCREEN_BYTES];

// A new row of the pool holding pixels, or NO_ROW when the pool is full.
uint16_t store_row(const uint8_t* pixels) {
  const uint16_t row = new_row();
  if (row == NO_ROW) return NO_ROW;
  pool.users[row] = 0;
  std::memcpy(pixels_of(row), pixels, ROW);
  return row;
}

// Takes the rows of video memory into state to; false when the pool has no
// room left, with nothing taken.
bool take_rows(Kept& to, const Kept* previous) {
  const uint8_t* video = video_memory();
  bool table_made = false;
  for (int r = 0; r < ROWS; ++r) {
    const uint8_t* pixels = video + size_t(r) * ROW;
    uint8_t* seen = shadow + size_t(r) * ROW;
    uint16_t row = NO_ROW;
    uint64_t hash = 0;
    if (previous && std::memcmp(seen, pixels, ROW) == 0) {
      row = previous->row[r];
      hash = previous->hash[r];
    } else if (r < TEXT_WINDOW_TOP) {
      // A room's rows do not move: one that changed is new.
      row = store_row(pixels);
    } else {
      if (!table_made) {
        table.clear();
        if (previous)
          for (int p = TEXT_WINDOW_TOP; p < ROWS; ++p) table.add(previous->hash[p], previous->row[p]);
        for (int p = TEXT_WINDOW_TOP; p < r; ++p) table.add(to.hash[p], to.row[p]);
        table_made = true;
      }
      hash = row_hash(pixels);
      row = table.find(hash, pixels);
      if (row == NO_ROW) {
        row = store_row(pixels);
        if (row != NO_ROW) table.add(hash, row);
      }
    }
    if (row == NO_ROW) {
      for (int p = 0; p < r; ++p) let_go(to.row[p]);
      return false;
    }
    std::memcpy(seen, pixels, ROW);
    ++pool.users[row];
    to.row[r] = row;
    to.hash[r] = hash;
  }
  return true;
}

// Without memory for a state the way back ends here: the states kept so far
// are forgotten rather than leaving a gap.
void take_state() {
  const int16_t next = h.kept == 0 ? 0 : after(h.newest);
  if (h.kept == RING) {
    drop(next);  // the oldest makes room
    --h.kept;
  }
  uint8_t* block = block_for(next);
  const Kept* previous = h.kept > 0 ? &kept(h.newest) : nullptr;
  if (!block || !take_rows(*reinterpret_cast<Kept*>(block), previous)) {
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
// written, the next failure is news again. The process's, like the memory
// above: a new game on the same full disk is no news either.
bool autosave_failing = false;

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
  if (!written && !autosave_failing) tell_autosave_failed();
  autosave_failing = !written;
}

}  // namespace

void start_history() {
  forget_all();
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
  drop(h.newest);
  h.newest = before(h.newest);
  --h.kept;
  const Kept& k = kept(h.newest);
  uint8_t* video = video_memory();
  for (int r = 0; r < ROWS; ++r) std::memcpy(video + size_t(r) * ROW, pixels_of(k.row[r]), ROW);
  std::memcpy(shadow, video, sizeof shadow);
  std::memcpy(video + format::SCREEN_BYTES, k.tail, TAIL);
  restore_state_parts(k.session, SavedStates{{}, states_of(h.newest)}, nullptr, k.dac, Arrival::AT_ONCE);
  autosave();
}

void release_history() { forget_all(); }

size_t history_bytes() {
  size_t rows = pool.made;
  for (uint16_t r = pool.free_head; r != NO_ROW; r = pool.next_free[r]) --rows;
  return rows * ROW + size_t(h.kept) * blocks.size;
}
