#include <cstdio>

#include "database/database.h"
#include "database/save_files.h"
#include "display/beep.h"
#include "display/fatal.h"
#include "display/game_texts.h"
#include "display/picture.h"
#include "display/text.h"
#include "display/text_stream.h"
#include "format/card.h"
#include "game/command_line.h"
#include "game/game.h"
#include "game/undo.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

constexpr int START_UP_FAILURE_MODE = 2;

// What follows the number of a failed load_database on the line that ends
// the start.
const char* load_failure_message(Load loaded) {
  switch (loaded) {
    case Load::OK:
      return "";
    case Load::OPEN_FAILED:
      return " Error while opening main game file....exiting\n";
    case Load::READ_FAILED:
      return " Error while reading main game file....exiting\n";
    case Load::BAD_MAGIC:
      return " Main game file has errors....exiting\n";
    case Load::NO_MEMORY:
      return " Not enough memory to initialise....exiting\n";
    case Load::FONT_SHORT:
    case Load::FONT_OPEN_FAILED:
      return " Error while reading characters file....exiting\n";
  }
  return "\n";
}

[[noreturn]] void start_up_failure(const char* line) {
  set_video_mode(START_UP_FAILURE_MODE);
  console_write(line);
  fatal_notice(line);
  exit_process(1);
}

// ---- the key table ----------------------------------------------------------
// The pop-up keys come first (Esc and F4, the exit keys, F1, F2, F3, F5: see
// popup_key), then one row per kind of key, tried top to bottom; the first
// whose test matches acts. Typing comes before the editing keys so that the
// keypad with NumLock on types its digits and '.', although it carries the
// scan codes of Home, the arrows, Ins and Del. Only Enter's action enters a
// line.

using key::chr;
using key::scan;

struct KeyRow {
  bool (*matches)(uint16_t code);
  KeyResult (*act)(uint16_t code);
};

template <uint16_t KEY>
bool scan_is(uint16_t code) {
  return scan(code) == scan(KEY);
}

template <void (*action)()>
KeyResult run(uint16_t) {
  action();
  return KeyResult::NO_LINE;
}

KeyResult type_key(uint16_t k) {
  type_char(char(chr(k)));
  return KeyResult::NO_LINE;
}

KeyResult enter_key(uint16_t) {
  switch (finish_line()) {
    case CommandEnd::PLAY_ON:
      return KeyResult::LINE_ENTERED;
    case CommandEnd::GAME_OVER:
      return KeyResult::GAME_OVER;
    case CommandEnd::SAVE:
      return KeyResult::SAVE;
    case CommandEnd::LOAD:
      return KeyResult::LOAD;
    case CommandEnd::UNDO:
      return KeyResult::UNDO;
    case CommandEnd::RESTART:
      return KeyResult::RESTART;
    case CommandEnd::QUIT:
      return KeyResult::QUIT;
  }
  return KeyResult::LINE_ENTERED;
}

constexpr KeyRow key_table[] = {
    {[](uint16_t k) { return chr(k) >= ' ' && chr(k) <= 'z'; }, type_key},
    {scan_is<key::BACKSPACE>, run<edit_backspace>},
    {scan_is<key::DEL>, run<edit_delete>},
    {scan_is<key::INS>, run<toggle_insert>},
    {scan_is<key::HOME>, run<cursor_home>},
    {scan_is<key::END>, run<cursor_end>},
    {[](uint16_t k) { return chr(k) == chr(key::ENTER); }, enter_key},
    {scan_is<key::LEFT>, run<cursor_left>},
    {scan_is<key::RIGHT>, run<cursor_right>},
    {scan_is<key::DOWN>, run<history_down>},
    {scan_is<key::UP>, run<history_up>},
    {[](uint16_t) { return true; }, run<beep_wrong_key>},  // the rest
};

// The one load of the key loop, whichever key, menu or word asked for it: the
// load box, or a beep when the game has no save; a loaded game starts its way
// back afresh.
void load_in_key_loop() {
  if (!any_save()) {
    beep_wrong_key();
  } else if (const int slot = load_menu(); slot != NO_SLOT) {
    tell_loaded(slot);
    start_history();
  }
}

}  // namespace

KeyResult handle_key(uint16_t code) {
  KeyResult result = KeyResult::NO_LINE;
  switch (popup_key(code, PopupPlace::KEY_LOOP)) {
    case PopupEnd::NOT_POPUP:
      for (const KeyRow& row : key_table) {
        if (!row.matches(code)) continue;
        result = row.act(code);
        if (result == KeyResult::GAME_OVER) return result;
        break;
      }
      break;
    case PopupEnd::CLOSED:
      break;
    case PopupEnd::SAVE:
      result = KeyResult::SAVE;
      break;
    case PopupEnd::LOAD:
      result = KeyResult::LOAD;
      break;
  }
  redraw_command_line(current_line(), redraw_blanks());
  return result;
}

void tell_player(const char* what, Told how) {
  const format::Rows* entry = how == Told::WITH_PLACE ? own_screen_text(session.current_screen) : nullptr;
  char line[2 * SLOT_BYTES + SCREEN_NAME_BYTES];
  if (how == Told::WITH_PLACE && !entry) {
    char name[SCREEN_NAME_BYTES];
    screen_name(session.current_screen, name, sizeof name);
    std::snprintf(line, sizeof line, "[%s] [%s]\n\r", what, name);
  } else {
    std::snprintf(line, sizeof line, "[%s]\n\r", what);
  }
  const TextKind kind = set_text_kind(TextKind::STORY);
  print_char('\r');
  print_text(line);
  if (entry) print_own_rows(*entry);
  set_text_kind(kind);
  // The line being typed, if any, goes on below.
  redraw_command_line(current_line(), redraw_blanks());
}

void tell_loaded(int slot) {
  char name[16], what[32];
  std::snprintf(what, sizeof what, "Loaded %s", slot_name(slot, name));
  tell_player(what, Told::WITH_PLACE);
}

void tell_started_again() { tell_player("Started again", Told::ALONE); }

KeyResult keeping_key(uint16_t code) {
  if (scan(code) == scan(key::F2) || scan(code) == scan(key::F7)) return KeyResult::SAVE;
  if (scan(code) == scan(key::F3) || scan(code) == scan(key::F8)) return KeyResult::LOAD;
  if (scan(code) == scan(key::F9) || chr(code) == chr(key::CTRL_Z)) return KeyResult::UNDO;
  return KeyResult::NO_LINE;
}

void start_game(bool restarted) {
  text_stream_line(TextKind::GAME, "");
  const Load loaded = load_database();
  if (loaded != Load::OK) {
    char line[96];
    std::snprintf(line, sizeof line, "%d%s", int(loaded), load_failure_message(loaded));
    start_up_failure(line);
  }
  TextsError bad{};
  switch (load_game_texts(bad)) {
    case TextsLoad::OK:
      break;
    case TextsLoad::BROKEN:
      if (bad.line == 0) fatal_errorf("%s: %s\n", format::TEXT_FILE_NAME, bad.message);
      fatal_errorf("%s:%u: %s\n", format::TEXT_FILE_NAME, bad.line, bad.message);
    case TextsLoad::REFUSED: {
      // Unlike a file that breaks a rule, nothing of the author's is there to
      // mend: the game is played with the engine's own texts.
      char line[sizeof bad.message + 64];
      std::snprintf(line, sizeof line, "%s: %s; playing without the game's own texts\n",
                    format::TEXT_FILE_NAME, bad.message);
      console_write(line);
      break;
    }
    case TextsLoad::NO_MEMORY:
      fatal_error(" Not enough memory to initialise....exiting\n");
  }
  switch (load_game_card(bad)) {
    case CardLoad::OK:
      break;
    case CardLoad::BROKEN:
      fatal_errorf("%s: %s\n", format::PACKAGE_CARD_NAME, bad.message);
    case CardLoad::REFUSED: {
      // Played as a game without a card: its saves are kept under its data.
      char line[sizeof bad.message + 64];
      std::snprintf(line, sizeof line, "%s: %s; saves are kept as for a game without one\n",
                    format::PACKAGE_CARD_NAME, bad.message);
      console_write(line);
      break;
    }
    case CardLoad::NO_MEMORY:
      fatal_error(" Not enough memory to initialise....exiting\n");
  }
  clear_save_leftovers();
  present_game(restarted);
}

void present_game(bool restarted) {
  if (const format::Rows* window = own_text(format::TEXT_WINDOW)) set_window_title(own_row(*window, 0));
  for (;;) {
    int loaded = NO_SLOT;
    const TitleChoice choice = title_screen(&loaded);
    // A loaded game stands on the screen already, with its own command line.
    if (choice == TitleChoice::SAVE_LOADED) {
      // The game under this header is a saved one, not a new one.
      char name[16];
      text_stream_line(TextKind::RESUMED, slot_name(loaded, name));
      tell_loaded(loaded);
      return;
    }
    if (choice == TitleChoice::START_GAME) {
      // The new game's first command will overwrite the autosave of the one
      // played until now.
      keep_game_before();
      break;
    }
    // New files while the title waits: nothing of the player's to keep, so
    // the title comes again, of the new game when its files could be read.
    Fault fault{};
    const bool swapped = swap_in_new_files(fault);
    reload_done(swapped ? ReloadOutcome::ON_TITLE : ReloadOutcome::FAILED, fault.message);
    clear_video(WHOLE_SCREEN_CLEAR);
    start_game_display();
    if (swapped) {
      text_stream_line(TextKind::GAME, "");
      if (const format::Rows* window = own_text(format::TEXT_WINDOW)) set_window_title(own_row(*window, 0));
    }
  }
  if (const char* failure = block_read_failure(change_screen(0))) start_up_failure(failure);
  move_text_cursor(0, TEXT_WINDOW_TOP);
  if (const format::Rows* intro = own_text(format::TEXT_INTRO)) print_own_rows(*intro);
  if (const format::Rows* arrival = own_screen_text(0)) print_own_rows(*arrival);
  start_game_command_line();
  if (restarted) tell_started_again();
}

// The keeping keys act beside the game, which never sees them: they do not
// count as keys between two beeps, so a game loaded from a save made by F7
// goes on exactly as the one that was saved. What the player asks of the
// engine is done here, with every box closed, whether a key, a menu or a
// typed word asked it.
PlayEnd play_game() {
  start_history();
  for (;;) {
    move_text_cursor(int16_t(session.command_line.cursor_column * LETTER_STEP), session.text_y);
    show_caret();
    take_reloads(true);
    const uint16_t code = read_key();
    take_reloads(false);
    hide_caret();
    if (code == key::RELOAD) {
      reload_in_key_loop();
      continue;
    }
    KeyResult result = keeping_key(code);
    if (result == KeyResult::NO_LINE) {
      if (session.beep_recency > 0) --session.beep_recency;
      result = handle_key(code);
    }
    switch (result) {
      case KeyResult::NO_LINE:
        break;
      case KeyResult::LINE_ENTERED:
        remember_command();
        break;
      case KeyResult::SAVE:
        save_menu();
        break;
      case KeyResult::LOAD:
        load_in_key_loop();
        break;
      case KeyResult::UNDO:
        undo_command();
        break;
      case KeyResult::QUIT:
        confirm_exit();
        break;
      case KeyResult::RESTART:
        // Back to the title as after an ending; its START GAME keeps this
        // game's autosave as the game before.
        if (confirm_restart()) return PlayEnd::RESTART;
        break;
      case KeyResult::GAME_OVER:
        return PlayEnd::GAME_OVER;
    }
  }
}

void end_game() {
  release_history();
  clear_video(WHOLE_SCREEN_CLEAR);
  free_screen();
  release_database();
}

void game_loop() {
  bool restarted = false;
  for (;;) {
    start_game(restarted);
    restarted = play_game() == PlayEnd::RESTART;
    end_game();
  }
}
