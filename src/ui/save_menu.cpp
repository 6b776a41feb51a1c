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

// Tall enough for the load list at its longest: the autosave, nine slots
// and the game before.
constexpr BoxGeometry SLOTS_BOX{20, 4, 281, 192};
constexpr uint8_t SLOTS_FRAME = FRAME_ALERT;
constexpr int16_t TITLE_Y = 8;
constexpr int16_t RULE_Y = 18;
constexpr int16_t ROWS_X = 28;
constexpr int16_t FIRST_ROW_Y = 24;
constexpr int16_t MESSAGE_Y = 178;
constexpr int MESSAGE_COLUMNS = 33;  // the box's width in letters, less a margin
static_assert(box_holds(SLOTS_BOX, ROWS_X, FIRST_ROW_Y, GAME_BEFORE_SLOT + 1, MESSAGE_COLUMNS));
static_assert(FIRST_ROW_Y + GAME_BEFORE_SLOT * LINE_STEP + LETTER_ROWS < MESSAGE_Y);
static_assert(box_holds(SLOTS_BOX, ROWS_X, MESSAGE_Y, 1, MESSAGE_COLUMNS));
// The key that loads the game before; the slots' keys are their digits.
constexpr char GAME_BEFORE_KEY = 'B';
// Long enough to read, short enough not to keep the player waiting.
constexpr unsigned CONFIRMATION_MS = 800;

// One line at the foot of the box, over whatever stood there before.
void show_message(const char* text) {
  char line[MESSAGE_COLUMNS + 1];
  std::snprintf(line, sizeof line, "%-*.*s", MESSAGE_COLUMNS, MESSAGE_COLUMNS, text);
  print_at(ROWS_X, MESSAGE_Y, line);
}

void print_slot_row(int row, int slot, const SlotInfo& info) {
  char label[24];
  char key = char('0' + slot);
  if (slot == AUTOSAVE_SLOT) {
    std::snprintf(label, sizeof label, "AUTOSAVE");
  } else if (slot == GAME_BEFORE_SLOT) {
    std::snprintf(label, sizeof label, "GAME BEFORE");
    key = GAME_BEFORE_KEY;
  } else {
    std::snprintf(label, sizeof label, "SLOT %d", slot);
  }
  char text[80];
  if (info.refusal[0]) {
    std::snprintf(text, sizeof text, "%c  %-11s UNREADABLE", key, label);
  } else if (info.present && !info.readable) {
    std::snprintf(text, sizeof text, "%c  %-11s DAMAGED", key, label);
  } else if (info.present) {
    const WallClock& w = info.when;
    std::snprintf(text, sizeof text, "%c  %-11s %04u-%02u-%02u %02u:%02u", key, label, unsigned(w.year),
                  unsigned(w.month), unsigned(w.day), unsigned(w.hour), unsigned(w.minute));
  } else {
    std::snprintf(text, sizeof text, "%c  %-11s -", key, label);
  }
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
  show_message("1-9: SAVE      ESC: CANCEL");
  for (;;) {
    const uint16_t code = read_key();
    if (key::is_exit_key(code)) break;
    const int slot = digit_of(code);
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
  int row = 0;
  for (int slot = AUTOSAVE_SLOT; slot <= GAME_BEFORE_SLOT; ++slot)
    if (slots[slot].present) print_slot_row(row++, slot, slots[slot]);
  show_message(slots[GAME_BEFORE_SLOT].present ? "NUMBER OR B: LOAD  ESC: CANCEL"
                                               : "NUMBER: LOAD    ESC: CANCEL");
  for (;;) {
    const uint16_t code = read_key();
    if (key::is_exit_key(code)) break;
    const int slot = loaded_slot_of(code);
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
