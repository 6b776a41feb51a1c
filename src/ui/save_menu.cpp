// The lists of saves over the game: saving into one of nine slots, and
// loading one of them, the autosave or the game before. Drawn like the game's own boxes, with
// its letters, and the screen under them put back as it was.
#include <cstdio>
#include <cstring>

#include "database/save_files.h"
#include "display/beep.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/box.h"
#include "ui/ui.h"

namespace {

using key::chr;
using key::scan;

// Tall enough for the load list at its longest: the autosave, nine slots
// and the game before; as wide as the screen, for the date, the time and
// the room of each.
constexpr BoxGeometry SLOTS_BOX{2, 4, 316, 192};
constexpr uint8_t SLOTS_FRAME = FRAME_ALERT;
constexpr int16_t TITLE_Y = 8;
constexpr int16_t RULE_Y = 18;
constexpr int16_t MARKER_X = 10;
constexpr int16_t ROWS_X = 22;
constexpr int16_t FIRST_ROW_Y = 24;
constexpr int16_t MESSAGE_Y = 178;
constexpr int ROW_COLUMNS_SHOWN = 36;  // the box's width in letters from ROWS_X
constexpr int MESSAGE_COLUMNS = ROW_COLUMNS_SHOWN;
static_assert(box_holds(SLOTS_BOX, ROWS_X, FIRST_ROW_Y, GAME_BEFORE_SLOT + 1, ROW_COLUMNS_SHOWN));
static_assert(FIRST_ROW_Y + GAME_BEFORE_SLOT * LINE_STEP + LETTER_ROWS < MESSAGE_Y);
static_assert(box_holds(SLOTS_BOX, ROWS_X, MESSAGE_Y, 1, MESSAGE_COLUMNS));
// The key that loads the game before; the slots' keys are their digits.
constexpr char GAME_BEFORE_KEY = 'B';
// Long enough to read, short enough not to keep the player waiting.
constexpr unsigned CONFIRMATION_MS = 800;

// The marker stands on the row of the slot Enter takes; between keys the
// text cursor rests on it (ui/box.h).
MenuMarker slots_marker(int rows) { return MenuMarker{MARKER_X, FIRST_ROW_Y, int16_t(rows)}; }

// One line at the foot of the box, over whatever stood there before; the
// cursor goes back to the marker.
void show_message(const char* text) {
  const TextCursor marker = text_cursor();
  char line[MESSAGE_COLUMNS + 1];
  std::snprintf(line, sizeof line, "%-*.*s", MESSAGE_COLUMNS, MESSAGE_COLUMNS, text);
  print_at(ROWS_X, MESSAGE_Y, line);
  move_text_cursor(marker);
}

char key_of_slot(int slot) { return slot == GAME_BEFORE_SLOT ? GAME_BEFORE_KEY : char('0' + slot); }

// A row is the slot's key, then when and where it was saved: the key says
// which file it is, the foot of the box what the keys do.
void print_slot_row(int row, int slot, const SlotInfo& info) {
  char text[80];
  const char key = key_of_slot(slot);
  if (info.refusal[0]) {
    std::snprintf(text, sizeof text, "%c  UNREADABLE", key);
  } else if (info.present && !info.readable) {
    std::snprintf(text, sizeof text, "%c  DAMAGED", key);
  } else if (info.present) {
    const WallClock& w = info.when;
    std::snprintf(text, sizeof text, "%c  %04u-%02u-%02u %02u:%02u  %s", key, unsigned(w.year),
                  unsigned(w.month), unsigned(w.day), unsigned(w.hour), unsigned(w.minute), info.room);
  } else {
    std::snprintf(text, sizeof text, "%c  -", key);
  }
  // A room named longer than the row ends at the box's edge.
  text[ROW_COLUMNS_SHOWN] = 0;
  print_at(ROWS_X, int16_t(FIRST_ROW_Y + row * LINE_STEP), text);
}

OpenBox open_slots_box(const char* title) {
  const OpenBox box = open_box(SLOTS_BOX, SLOTS_FRAME);
  const int16_t right = int16_t(SLOTS_BOX.x + SLOTS_BOX.width - 1);
  const int16_t width = int16_t(std::strlen(title) * LETTER_STEP);
  print_at(int16_t(SLOTS_BOX.x + (SLOTS_BOX.width - width) / 2), TITLE_Y, title);
  hline(SLOTS_BOX.x, RULE_Y, right, SLOTS_FRAME);
  hline(SLOTS_BOX.x, RULE_Y + 1, right, SLOTS_FRAME);
  return box;
}

int digit_of(uint16_t code) { return chr(code) >= '0' && chr(code) <= '9' ? chr(code) - '0' : -1; }

// The file a key of the load list names, -1 for none.
int loaded_slot_of(uint16_t code) {
  if (chr(code) == GAME_BEFORE_KEY || chr(code) == GAME_BEFORE_KEY - 'A' + 'a') return GAME_BEFORE_SLOT;
  return digit_of(code);
}

constexpr int MOVED = -2;

// What a key does in a list whose rows show the slots of row_slot: Up and
// Down move the marker (MOVED); Enter takes the marked row's slot, a key
// naming a slot that slot, at once; -1 for any other key.
int slot_of_key(uint16_t code, const MenuMarker& menu, const int* row_slot, int (*slot_named)(uint16_t)) {
  if (scan(code) == scan(key::DOWN)) {
    marker_down(menu);
    return MOVED;
  }
  if (scan(code) == scan(key::UP)) {
    marker_up(menu);
    return MOVED;
  }
  if (chr(code) == chr(key::ENTER)) return row_slot[marked_item(menu)];
  return slot_named(code);
}

}  // namespace

const char* load_refusal(SlotRead r) {
  switch (r) {
    case SlotRead::OTHER_GAME:
      return "This save belongs to another game";
    case SlotRead::OTHER_VERSION:
      return "This save is of another version";
    case SlotRead::NO_MEMORY:
      return "Not enough memory to load it";
    case SlotRead::DAMAGED:
    case SlotRead::GOOD:
    case SlotRead::NONE:
    case SlotRead::REFUSED:
      break;
  }
  return "This save is damaged";
}

void save_menu() {
  // The state is taken before the box is drawn, which would otherwise be in
  // the saved picture.
  const size_t size = saved_game_size();
  auto* state = static_cast<uint8_t*>(mem_alloc(size));
  if (state) save_game_state(state, wall_clock());
  const OpenBox box = open_slots_box("*SAVE GAME*");
  for (int slot = 1; slot <= SAVE_SLOTS; ++slot) print_slot_row(slot - 1, slot, slot_info(slot));
  if (!state) {
    show_message("Not enough memory to save");
    read_key();
    close_box(box);
    return;
  }
  const MenuMarker menu = slots_marker(SAVE_SLOTS);
  int row_slot[SAVE_SLOTS];
  for (int row = 0; row < SAVE_SLOTS; ++row) row_slot[row] = row + 1;
  mark_first_item(menu);
  show_message("1-9, ENTER: SAVE     ESC: CANCEL");
  for (;;) {
    const uint16_t code = read_key();
    if (key::is_exit_key(code)) break;
    const int slot = slot_of_key(code, menu, row_slot, digit_of);
    if (slot == MOVED) continue;
    if (slot < 1) {
      beep_wrong_key();
      continue;
    }
    if (write_slot(slot, state, size)) {
      char text[32];
      std::snprintf(text, sizeof text, "Saved in slot %d", slot);
      print_slot_row(slot - 1, slot, slot_info(slot));
      show_message(text);
      wait_ms(CONFIRMATION_MS);
    } else {
      show_message("The save could not be written");
      read_key();
    }
    break;
  }
  close_box(box);
  mem_free(state);
}

int load_menu() {
  SlotInfo slots[GAME_BEFORE_SLOT + 1];
  bool any = false;
  for (int slot = AUTOSAVE_SLOT; slot <= GAME_BEFORE_SLOT; ++slot) {
    slots[slot] = slot_info(slot);
    any = any || slots[slot].present;
  }
  if (!any) return NO_SLOT;
  const OpenBox box = open_slots_box("*LOAD GAME*");
  int rows = 0;
  int row_slot[GAME_BEFORE_SLOT + 1];
  for (int slot = AUTOSAVE_SLOT; slot <= GAME_BEFORE_SLOT; ++slot) {
    if (!slots[slot].present) continue;
    print_slot_row(rows, slot, slots[slot]);
    row_slot[rows++] = slot;
  }
  const MenuMarker menu = slots_marker(rows);
  mark_first_item(menu);
  show_message(slots[GAME_BEFORE_SLOT].present ? "0 AUTOSAVE  B GAME BEFORE  ESC: BACK"
                                               : "0 AUTOSAVE  KEY, ENTER: LOAD  ESC");
  for (;;) {
    const uint16_t code = read_key();
    if (key::is_exit_key(code)) break;
    const int slot = slot_of_key(code, menu, row_slot, loaded_slot_of);
    if (slot == MOVED) continue;
    if (slot < 0 || !slots[slot].present) {
      beep_wrong_key();
      continue;
    }
    uint8_t* save = nullptr;
    size_t size = 0;
    char refused[REFUSAL_TEXT];
    const SlotRead read = read_slot(slot, save, size, refused);
    if (read != SlotRead::GOOD) {
      // The game is as it was; another slot may still be chosen.
      show_message(read == SlotRead::REFUSED ? refused : load_refusal(read));
      continue;
    }
    close_box(box);
    restore_game_state({save, size}, Arrival::FADE);
    mem_free(save);
    return slot;
  }
  close_box(box);
  return NO_SLOT;
}
