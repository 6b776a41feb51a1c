#include <cstdio>
#include <iterator>

#include "database/database.h"
#include "display/beep.h"
#include "display/game_texts.h"
#include "display/palette.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/box.h"
#include "ui/ui.h"

namespace {

using key::chr;
using key::scan;

constexpr BoxGeometry OPTIONS_BOX{70, 61, 181, 79};
constexpr BoxGeometry CONFIRM_BOX{88, 50, 145, 55};
constexpr BoxGeometry GAME_HELP_BOX{30, 35, 261, 131};
constexpr BoxGeometry OPTIONS_HELP_BOX{60, 78, 201, 68};
constexpr BoxGeometry DIALOG_HELP_BOX{30, 61, 271, 105};
constexpr BoxGeometry INVENTORY_BOX{4, 4, 313, 102};
constexpr BoxGeometry CREDITS_BOX{30, 35, 261, 131};
constexpr int16_t CREDITS_X = 32, CREDITS_Y = 42;

// ---- options menu -------------------------------------------------------------
constexpr int16_t OPTIONS_ITEM_X = 115;
constexpr const char* options_items[] = {
    "RETURN TO GAME\n", "LOAD GAME\n", "SAVE GAME\n", "CREDITS\n", "EXIT GAME\n",
};
enum OptionsItem { RETURN_TO_GAME, LOAD_GAME, SAVE_GAME, CREDITS, EXIT_GAME };
constexpr MenuMarker OPTIONS_MENU{100, 69, 5};

// ---- help boxes ---------------------------------------------------------------
// Every key and word that works while the game waits for a command, in the
// nine rows of 32 letters the box holds.
constexpr const char* game_help_rows[] = {
    "F1                 :Help\n",         "F2, F7 :Save      F3, F8 :Load\n",
    "F9, Ctrl-Z :Undo  F5 :Inventory\n",  "F4, ESC            :Options\n",
    "F10,Ctrl-X,Alt-X...:Exit\n",         "Cursors Up/Down    :Doskey\n",
    "Home,End,Cursor L/R,Ins,Del:Edit\n", "Typed: SAVE, LOAD or RESTORE,\n",
    "  UNDO, RESTART, QUIT or Q\n",
};
constexpr const char* options_help_rows[] = {
    "Cursor Up    :Move Up\n", "Cursor Down  :Move Down\n", "Enter        :Select\n",
    "F1           :Help\n",    "ESC,Ctrl-X...:Return\n",
};
// A conversation is no place to save, load or undo: those keys beep here.
constexpr const char* dialog_help_rows[] = {
    "1 - 9              :Select Answer\n", "F1                 :Help\n", "F4, ESC            :Options\n",
    "F5                 :Inventory\n",     "F10,Ctrl-X,Alt-X...:Exit\n",
};
constexpr const char* confirm_rows[] = {" Are you sure you", "   wanna exit?", "      Y/N"};
constexpr const char* restart_rows[] = {" Start again from", "   the title?", "      Y/N"};
constexpr int16_t CONFIRM_X = 90, CONFIRM_Y = 55;

static_assert(box_fits(GAME_HELP_BOX, 32, 42, format::TEXT_FITS[format::TEXT_HELP_GAME]));
static_assert(box_fits(OPTIONS_HELP_BOX, 68, 80, format::TEXT_FITS[format::TEXT_HELP_OPTIONS]));
static_assert(box_fits(DIALOG_HELP_BOX, 32, 68, format::TEXT_FITS[format::TEXT_HELP_DIALOG]));
static_assert(box_fits(CREDITS_BOX, CREDITS_X, CREDITS_Y, format::TEXT_FITS[format::TEXT_CREDITS]));
static_assert(box_fits(CONFIRM_BOX, CONFIRM_X, CONFIRM_Y, format::TEXT_FITS[format::TEXT_EXIT_QUESTION]));

// The engine's own rows keep to the limits that a game's own text of the
// same box is held to.
template <int N>
constexpr bool rows_fit(const char* const (&rows)[N], format::TextFit fit) {
  if (N > fit.rows) return false;
  for (const char* row : rows) {
    int letters = 0;
    while (row[letters] != 0 && row[letters] != '\n') ++letters;
    if (letters > fit.columns) return false;
  }
  return true;
}
static_assert(rows_fit(game_help_rows, format::TEXT_FITS[format::TEXT_HELP_GAME]));
static_assert(rows_fit(options_help_rows, format::TEXT_FITS[format::TEXT_HELP_OPTIONS]));
static_assert(rows_fit(dialog_help_rows, format::TEXT_FITS[format::TEXT_HELP_DIALOG]));
static_assert(rows_fit(confirm_rows, format::TEXT_FITS[format::TEXT_EXIT_QUESTION]));
static_assert(rows_fit(restart_rows, format::TEXT_FITS[format::TEXT_EXIT_QUESTION]));

// ---- inventory ----------------------------------------------------------------
constexpr int16_t INVENTORY_TITLE_X = 115;
constexpr int16_t INVENTORY_TITLE_Y = 5;
constexpr int16_t INVENTORY_RULE_Y = 14;
constexpr int16_t INVENTORY_FIRST_NAME_Y = 20;
constexpr int16_t INVENTORY_NAME_STEP = 14;
// Names stand at y 20, 34, 48, 62 and 76; the next step gives 90, which ends the column.
constexpr int16_t INVENTORY_COLUMN_END_Y = 90;  // five names a column
constexpr int16_t INVENTORY_FIRST_COLUMN_X = 5;
constexpr int16_t INVENTORY_COLUMN_GAP = 5;
constexpr int16_t INVENTORY_LAST_COLUMN_X = 302;
constexpr int16_t INVENTORY_NAME_RIGHT = 315;
using format::FLG_CARRIED;
using format::FLG_RESIDENT;
using format::FLG_UNNAMED;
constexpr uint16_t LISTED_MASK = FLG_RESIDENT | FLG_CARRIED | FLG_UNNAMED;
// Masking with all three bits and comparing with these two demands resident and carried set and
// FLG_UNNAMED clear in one test.
constexpr uint16_t LISTED = FLG_RESIDENT | FLG_CARRIED;

// Prints the first name of a name list, at most limit letters and never a
// byte outside its block. Returns the letters printed.
uint16_t print_first_name(format::ByteView names, uint16_t limit) {
  size_t length = 0;
  if (!format::string_length(names, 0, length)) length = names.size;
  // Compared before it is narrowed: a length of 70000 leaves the limit alone instead of wrapping
  // to 4464.
  if (length < limit) limit = uint16_t(length);
  return uint16_t(print_text_n(reinterpret_cast<const char*>(names.data), limit) - 1);
}

void list_carried_objects() {
  int16_t column_x = INVENTORY_FIRST_COLUMN_X, y = INVENTORY_FIRST_NAME_Y;
  uint16_t widest = 0;
  if (database.object_states == nullptr) return;
  for (uint16_t k = 1; k <= database.game_header.OBJ_NO; ++k) {
    if ((database.object_states[k - 1].FLG & LISTED_MASK) != LISTED) continue;
    // The flags can claim a block that is not in memory (a game file may
    // store FLG_RESIDENT); without one there is no name to show.
    const format::ByteView names = name_list(k);
    if (names.empty()) continue;
    move_text_cursor(column_x, y);
    const uint16_t printed =
        print_first_name(names, uint16_t((INVENTORY_NAME_RIGHT - column_x) / LETTER_STEP));
    if (printed > widest) widest = printed;
    y = int16_t(y + INVENTORY_NAME_STEP);
    if (y >= INVENTORY_COLUMN_END_Y) {
      // The widest name counts over every column so far, never only this one.
      column_x = int16_t(column_x + widest * LETTER_STEP + INVENTORY_COLUMN_GAP);
      y = INVENTORY_FIRST_NAME_Y;
      if (column_x > INVENTORY_LAST_COLUMN_X) return;
    }
  }
}

}  // namespace

// Only the key loop saves and loads: a conversation stands in the middle of
// a command, which no save holds. There SAVE GAME and LOAD GAME beep, as F2
// and F3 do.
PopupEnd options_menu(PopupPlace place) {
  const OpenBox box = open_box(OPTIONS_BOX, FRAME_PLAIN);
  print_rows(OPTIONS_ITEM_X, OPTIONS_MENU.first_row, options_items);
  mark_first_item(OPTIONS_MENU);
  PopupEnd end = PopupEnd::CLOSED;
  for (;;) {
    const uint16_t code = read_key();
    if (key::is_exit_key(code)) break;
    if (scan(code) == scan(key::F1)) {
      options_help_box();
    } else if (scan(code) == scan(key::DOWN)) {
      marker_down(OPTIONS_MENU);
    } else if (scan(code) == scan(key::UP)) {
      marker_up(OPTIONS_MENU);
    } else if (chr(code) == chr(key::ENTER)) {
      const int item = chosen_item(OPTIONS_MENU);
      if (item == RETURN_TO_GAME) break;
      if (item == LOAD_GAME || item == SAVE_GAME) {
        if (place == PopupPlace::CONVERSATION) {
          beep_wrong_key();
          continue;
        }
        end = item == LOAD_GAME ? PopupEnd::LOAD : PopupEnd::SAVE;
        break;
      }
      if (item == CREDITS) show_credits();
      if (item == EXIT_GAME) confirm_exit();  // a declined exit leaves the marker where it is
    } else {
      beep_wrong_key();
    }
  }
  close_box(box);
  return end;
}

namespace {

// The exit confirmation's box with rows in it, until Y, N or Esc; every other
// key is ignored without a sound. True for Y.
bool answered_yes(const char* const* rows, int count) {
  const OpenBox box = open_box(CONFIRM_BOX, FRAME_ALERT);
  print_rows(CONFIRM_X, CONFIRM_Y, rows, count);
  uint8_t answer = 0;
  while (answer != 'Y' && answer != 'y' && answer != 'N' && answer != 'n' && answer != chr(key::ESC)) {
    answer = chr(read_key());
  }
  close_box(box);
  return answer == 'Y' || answer == 'y';
}

}  // namespace

void confirm_exit() {
  const char* own_question[format::MAX_BOX_ROWS];
  const format::Rows* own = own_text(format::TEXT_EXIT_QUESTION);
  const bool yes = own ? answered_yes(own_question, own_rows(*own, own_question, format::MAX_BOX_ROWS))
                       : answered_yes(confirm_rows, int(std::size(confirm_rows)));
  if (yes) {
    restore_text_mode();
    exit_process(0);
  }
}

bool confirm_restart() { return answered_yes(restart_rows, int(std::size(restart_rows))); }

void game_help_box() { help_box(GAME_HELP_BOX, 32, 42, game_help_rows, format::TEXT_HELP_GAME); }

void options_help_box() { help_box(OPTIONS_HELP_BOX, 68, 80, options_help_rows, format::TEXT_HELP_OPTIONS); }

void dialog_help_box() { help_box(DIALOG_HELP_BOX, 32, 68, dialog_help_rows, format::TEXT_HELP_DIALOG); }

void inventory_window() {
  const OpenBox box = open_box(INVENTORY_BOX, FRAME_ALERT);
  print_at(INVENTORY_TITLE_X, INVENTORY_TITLE_Y, "*INVENTORY*");
  const int16_t right = int16_t(INVENTORY_BOX.x + INVENTORY_BOX.width - 1);
  hline(INVENTORY_BOX.x, INVENTORY_RULE_Y, right, FRAME_ALERT);
  hline(INVENTORY_BOX.x, INVENTORY_RULE_Y + 1, right, FRAME_ALERT);
  list_carried_objects();
  text_stream_flush();
  read_key();
  close_box(box);
}

PopupEnd popup_key(uint16_t code, PopupPlace place) {
  const bool key_loop = place == PopupPlace::KEY_LOOP;
  if (chr(code) == chr(key::ESC) || scan(code) == scan(key::F4)) return options_menu(place);
  if (key::is_exit_key(code)) {
    confirm_exit();
  } else if (scan(code) == scan(key::F1)) {
    key_loop ? game_help_box() : dialog_help_box();
  } else if (scan(code) == scan(key::F2) || scan(code) == scan(key::F3)) {
    if (key_loop) return scan(code) == scan(key::F2) ? PopupEnd::SAVE : PopupEnd::LOAD;
    beep_wrong_key();
  } else if (scan(code) == scan(key::F5)) {
    inventory_window();
  } else {
    return PopupEnd::NOT_POPUP;
  }
  return PopupEnd::CLOSED;
}

void show_credits() {
  // Without the game's own credits: its title and what it runs on.
  const char* title = title_row();
  while (*title == ' ') ++title;
  char title_shown[format::TEXT_FITS[format::TEXT_CREDITS].columns + 1];
  std::snprintf(title_shown, sizeof title_shown, "%s", title);
  const char* rows[] = {title_shown, "", "The Veldrask engine", "version " VELDRASK_VERSION};
  help_box(CREDITS_BOX, CREDITS_X, CREDITS_Y, rows, format::TEXT_CREDITS);
}
