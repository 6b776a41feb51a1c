// The lists of saves over the game: saving into one of nine slots, and
// loading one of them, the autosave or the game before. Drawn like the game's own boxes, with
// its letters, and the screen under them put back as it was.
#include <cstdio>
#include <cstring>

#include "database/save_files.h"
#include "display/beep.h"
#include "format/format.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/box.h"
#include "ui/ui.h"

namespace {

using key::chr;
using key::scan;

// As wide as the screen, for the date, the time and the room of each slot,
// and as tall as its rows: it stands at the foot of the screen, and above it
// the picture of the save under the marker. The load list at its longest
// (the autosave, nine slots and the game before) leaves a strip of it.
constexpr int16_t BOX_X = 2;
constexpr uint16_t BOX_WIDTH = 316;
constexpr int16_t BOX_BOTTOM = 196;  // the first row below the box
constexpr uint8_t SLOTS_FRAME = FRAME_ALERT;
constexpr int16_t TITLE_BELOW_TOP = 4;
constexpr int16_t RULE_BELOW_TOP = 14;
constexpr int16_t ROWS_BELOW_TOP = 20;
constexpr int16_t MARKER_X = 10;
constexpr int16_t ROWS_X = 22;
constexpr int16_t MESSAGE_Y = 178;
constexpr int16_t LAST_ROW_Y = MESSAGE_Y - 2 * LETTER_ROWS;  // a letter's height free above the message
constexpr int ROW_COLUMNS_SHOWN = 36;                        // the box's width in letters from ROWS_X
constexpr int MESSAGE_COLUMNS = ROW_COLUMNS_SHOWN;
constexpr int MOST_ROWS = GAME_BEFORE_SLOT + 1;

constexpr int16_t first_row_y(int rows) { return int16_t(LAST_ROW_Y - (rows - 1) * LINE_STEP); }
constexpr BoxGeometry box_of(int rows) {
  const int16_t top = int16_t(first_row_y(rows) - ROWS_BELOW_TOP);
  return BoxGeometry{BOX_X, top, BOX_WIDTH, uint16_t(BOX_BOTTOM - top)};
}
static_assert(box_of(MOST_ROWS).y > 0, "the longest list fits on the screen");
static_assert(box_holds(box_of(MOST_ROWS), ROWS_X, first_row_y(MOST_ROWS), MOST_ROWS, ROW_COLUMNS_SHOWN));
static_assert(box_holds(box_of(1), ROWS_X, MESSAGE_Y, 1, MESSAGE_COLUMNS));
// The key that loads the game before; the slots' keys are their digits.
constexpr char GAME_BEFORE_KEY = 'B';
// Long enough to read, short enough not to keep the player waiting.
constexpr unsigned CONFIRMATION_MS = 800;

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

// A list on the screen: its box, the marker over its rows (the slot Enter
// takes; between keys the text cursor rests on it, ui/box.h), which slot
// each row shows, and the screen above the box as it was, for the rows
// without a picture of their own (null when memory was short: the screen
// above then stays as it is).
struct SlotsBox {
  OpenBox box;
  int16_t top;
  MenuMarker menu;
  int row_slot[MOST_ROWS];
  uint8_t* above;
};

// A row is the slot's key, then when and where it was saved: the key says
// which file it is, the foot of the box what the keys do.
void print_slot_row(const SlotsBox& list, int row, const SlotInfo& info) {
  char text[80];
  const char key = key_of_slot(list.row_slot[row]);
  if (info.refusal[0]) {
    std::snprintf(text, sizeof text, "%c  UNREADABLE", key);
  } else if (info.present && !info.readable) {
    std::snprintf(text, sizeof text, "%c  DAMAGED", key);
  } else if (info.present) {
    const WallClock& w = info.when;
    // A save of another release names it before the room, "(1.0) HALL";
    // the player's own release goes unnamed, as most rows are of it.
    char release[format::SAVE_RELEASE_BYTES + 4] = "";
    if (info.other_release)
      std::snprintf(release, sizeof release, "(%s) ", info.release[0] ? info.release : "?");
    std::snprintf(text, sizeof text, "%c  %04u-%02u-%02u %02u:%02u  %s%s", key, unsigned(w.year),
                  unsigned(w.month), unsigned(w.day), unsigned(w.hour), unsigned(w.minute), release,
                  info.room);
  } else {
    std::snprintf(text, sizeof text, "%c  -", key);
  }
  // A room named longer than the row ends at the box's edge.
  text[ROW_COLUMNS_SHOWN] = 0;
  print_at(ROWS_X, int16_t(list.menu.first_row + row * LINE_STEP), text);
}

// Above the box, the picture of the marked row's save, or the screen as it
// was when the row has none.
void show_marked_picture(const SlotsBox& list) {
  if (!list.above) return;
  uint8_t* video = video_memory();
  if (!read_slot_picture(list.row_slot[marked_item(list.menu)], video, list.top))
    std::memcpy(video, list.above, size_t(list.top) * format::SCREEN_W);
  rows_drawn(0, list.top);
}

SlotsBox open_slots_box(const char* title, const int* row_slot, int rows) {
  const BoxGeometry geometry = box_of(rows);
  SlotsBox list{open_box(geometry, SLOTS_FRAME),
                geometry.y,
                MenuMarker{MARKER_X, first_row_y(rows), int16_t(rows)},
                {},
                nullptr};
  std::memcpy(list.row_slot, row_slot, sizeof(int) * size_t(rows));
  list.above = static_cast<uint8_t*>(mem_alloc(size_t(list.top) * format::SCREEN_W));
  if (list.above) std::memcpy(list.above, video_memory(), size_t(list.top) * format::SCREEN_W);
  const int16_t right = int16_t(geometry.x + geometry.width - 1);
  const int16_t width = int16_t(std::strlen(title) * LETTER_STEP);
  print_at(int16_t(geometry.x + (geometry.width - width) / 2), int16_t(list.top + TITLE_BELOW_TOP), title);
  hline(geometry.x, int16_t(list.top + RULE_BELOW_TOP), right, SLOTS_FRAME);
  hline(geometry.x, int16_t(list.top + RULE_BELOW_TOP + 1), right, SLOTS_FRAME);
  return list;
}

// The list's rows are on the screen: the marker on the first, its picture above.
void mark_first_slot(const SlotsBox& list) {
  mark_first_item(list.menu);
  show_marked_picture(list);
}

void close_slots_box(const SlotsBox& list) {
  if (list.above) {
    std::memcpy(video_memory(), list.above, size_t(list.top) * format::SCREEN_W);
    rows_drawn(0, list.top);
    mem_free(list.above);
  }
  close_box(list.box);
}

int digit_of(uint16_t code) { return chr(code) >= '0' && chr(code) <= '9' ? chr(code) - '0' : -1; }

// The file a key of the load list names, -1 for none.
int loaded_slot_of(uint16_t code) {
  if (chr(code) == GAME_BEFORE_KEY || chr(code) == GAME_BEFORE_KEY - 'A' + 'a') return GAME_BEFORE_SLOT;
  return digit_of(code);
}

constexpr int MOVED = -2;

// What a key does in a list: Up and Down move the marker and show the
// picture of its row (MOVED); Enter takes the marked row's slot, a key
// naming a slot that slot, at once; -1 for any other key.
int slot_of_key(uint16_t code, const SlotsBox& list, int (*slot_named)(uint16_t)) {
  const bool down = scan(code) == scan(key::DOWN);
  if (down || scan(code) == scan(key::UP)) {
    if (down) {
      marker_down(list.menu);
    } else {
      marker_up(list.menu);
    }
    show_marked_picture(list);
    return MOVED;
  }
  if (chr(code) == chr(key::ENTER)) return list.row_slot[marked_item(list.menu)];
  return slot_named(code);
}

}  // namespace

const char* load_refusal(SlotRead r) {
  switch (r) {
    case SlotRead::OTHER_GAME:
      return "This save belongs to another game";
    case SlotRead::OTHER_VERSION:
      return "This save is of another version";
    case SlotRead::UNFIT:
      return "This release cannot load this save";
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
  int row_slot[SAVE_SLOTS];
  for (int row = 0; row < SAVE_SLOTS; ++row) row_slot[row] = row + 1;
  const SlotsBox list = open_slots_box("*SAVE GAME*", row_slot, SAVE_SLOTS);
  for (int row = 0; row < SAVE_SLOTS; ++row) print_slot_row(list, row, slot_info(row_slot[row]));
  if (!state) {
    show_message("Not enough memory to save");
    read_key();
    close_slots_box(list);
    return;
  }
  mark_first_slot(list);
  show_message("1-9, ENTER: SAVE     ESC: CANCEL");
  for (;;) {
    const uint16_t code = read_key();
    if (key::is_exit_key(code)) break;
    const int slot = slot_of_key(code, list, digit_of);
    if (slot == MOVED) continue;
    if (slot < 1) {
      beep_wrong_key();
      continue;
    }
    if (write_slot(slot, state, size)) {
      char text[32];
      std::snprintf(text, sizeof text, "Saved in slot %d", slot);
      print_slot_row(list, slot - 1, slot_info(slot));
      show_message(text);
      wait_ms(CONFIRMATION_MS);
    } else {
      show_message("The save could not be written");
      read_key();
    }
    break;
  }
  close_slots_box(list);
  mem_free(state);
}

const char* slot_name(int slot, char (&buffer)[16]) {
  if (slot == AUTOSAVE_SLOT) return "the autosave";
  if (slot == GAME_BEFORE_SLOT) return "the game before";
  std::snprintf(buffer, sizeof buffer, "slot %d", slot);
  return buffer;
}

int load_menu() {
  SlotInfo slots[MOST_ROWS];
  int row_slot[MOST_ROWS];
  int rows = 0;
  for (int slot = AUTOSAVE_SLOT; slot <= GAME_BEFORE_SLOT; ++slot) {
    slots[slot] = slot_info(slot);
    if (slots[slot].present) row_slot[rows++] = slot;
  }
  if (rows == 0) return NO_SLOT;
  const SlotsBox list = open_slots_box("*LOAD GAME*", row_slot, rows);
  for (int row = 0; row < rows; ++row) print_slot_row(list, row, slots[row_slot[row]]);
  mark_first_slot(list);
  show_message(slots[GAME_BEFORE_SLOT].present ? "0 AUTOSAVE  B GAME BEFORE  ESC: BACK"
                                               : "0 AUTOSAVE  KEY, ENTER: LOAD  ESC");
  for (;;) {
    const uint16_t code = read_key();
    if (key::is_exit_key(code)) break;
    const int slot = slot_of_key(code, list, loaded_slot_of);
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
    close_slots_box(list);
    restore_game_state({save, size}, Arrival::FADE);
    mem_free(save);
    return slot;
  }
  close_slots_box(list);
  return NO_SLOT;
}
