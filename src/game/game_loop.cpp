#include <cstdio>

#include "database/database.h"
#include "database/save_files.h"
#include "display/beep.h"
#include "display/fatal.h"
#include "display/game_texts.h"
#include "display/picture.h"
#include "display/text.h"
#include "display/text_stream.h"
#include "game/command_line.h"
#include "game/game.h"
#include "game/undo.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

constexpr int16_t GAME_OVER = 2;  // the dispatcher's result for a finished game
constexpr int START_UP_FAILURE_MODE = 2;

// Indexed by load_database's result.
constexpr const char* load_failure_messages[] = {
    "",
    " Error while opening main game file....exiting\n",
    " Error while reading main game file....exiting\n",
    " Main game file has errors....exiting\n",
    " Not enough memory to initialise....exiting\n",
    " Error while reading characters file....exiting\n",
    " Error while reading characters file....exiting\n",
};
constexpr int16_t LOAD_RESULTS = sizeof load_failure_messages / sizeof load_failure_messages[0];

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
// scan codes of Home, the arrows, Ins and Del. Only Enter's action has a
// result.

using key::chr;
using key::scan;

struct KeyRow {
  bool (*matches)(uint16_t code);
  int16_t (*act)(uint16_t code);
};

template <uint16_t KEY>
bool scan_is(uint16_t code) {
  return scan(code) == scan(KEY);
}

template <void (*action)()>
int16_t run(uint16_t) {
  action();
  return 0;
}

int16_t type_key(uint16_t k) {
  type_char(char(chr(k)));
  return 0;
}

int16_t enter_key(uint16_t) { return finish_line(); }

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

}  // namespace

int16_t handle_key(uint16_t code) {
  int16_t result = 0;
  if (!popup_key(code, PopupPlace::KEY_LOOP)) {
    for (const KeyRow& row : key_table) {
      if (!row.matches(code)) continue;
      // Only a finished game counts; the dispatcher's other results mean nothing here.
      if (row.act(code) == GAME_OVER) return KEY_GAME_OVER;
      if (row.act == enter_key) result = KEY_LINE_ENTERED;
      break;
    }
  }
  redraw_command_line(current_line(), redraw_blanks());
  return result;
}

bool keeping_key(uint16_t code) {
  if (scan(code) == scan(key::F7)) {
    save_menu();
  } else if (scan(code) == scan(key::F8)) {
    if (!any_save()) {
      beep_wrong_key();
    } else if (load_menu()) {
      start_history();
    }
  } else if (scan(code) == scan(key::F9) || chr(code) == chr(key::CTRL_Z)) {
    undo_command();
  } else {
    return false;
  }
  return true;
}

void start_game() {
  text_stream_line(TextKind::GAME, "");
  const int16_t loaded = load_database();
  if (loaded != LOAD_OK) {
    char line[96];
    const char* message = loaded > 0 && loaded < LOAD_RESULTS ? load_failure_messages[loaded] : "\n";
    std::snprintf(line, sizeof line, "%d%s", loaded, message);
    start_up_failure(line);
  }
  TextsError bad{};
  const int16_t texts = load_game_texts(bad);
  if (texts == LOAD_BAD_TEXTS) {
    if (bad.line == 0) fatal_errorf("%s: %s\n", format::TEXT_FILE_NAME, bad.message);
    fatal_errorf("%s:%u: %s\n", format::TEXT_FILE_NAME, bad.line, bad.message);
  }
  if (texts == LOAD_TEXTS_REFUSED) {
    // Unlike a file that breaks a rule, nothing of the author's is there to
    // mend: the game is played with the engine's own texts.
    char line[sizeof bad.message + 64];
    std::snprintf(line, sizeof line, "%s: %s; playing without the game's own texts\n", format::TEXT_FILE_NAME,
                  bad.message);
    console_write(line);
  } else if (texts != LOAD_OK) {
    fatal_error(" Not enough memory to initialise....exiting\n");
  }
  clear_save_leftovers();
  present_game();
}

void present_game() {
  if (const format::Rows* window = own_text(format::TEXT_WINDOW)) set_window_title(own_row(*window, 0));
  for (;;) {
    const TitleChoice choice = title_screen();
    // A loaded game stands on the screen already, with its own command line.
    if (choice == TitleChoice::SAVE_LOADED) return;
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
  const int16_t shown = change_screen(0);
  if (shown != 0) {
    start_up_failure(shown == LOAD_NO_MEMORY ? " Not enough memory to load screen....exiting\n"
                                             : " Error while reading main game file....exiting\n");
  }
  move_text_cursor(0, TEXT_WINDOW_TOP);
  if (const format::Rows* intro = own_text(format::TEXT_INTRO)) print_own_rows(*intro);
  if (const format::Rows* arrival = own_screen_text(0)) print_own_rows(*arrival);
  start_game_command_line();
}

// The keeping keys act beside the game, which never sees them: they do not
// count as keys between two beeps, so a game loaded from a save made by F7
// goes on exactly as the one that was saved.
void play_game() {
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
    if (keeping_key(code)) continue;
    if (session.beep_recency > 0) --session.beep_recency;
    const int16_t result = handle_key(code);
    if (result == KEY_GAME_OVER) return;
    if (result == KEY_LINE_ENTERED) remember_command();
  }
}

void end_game() {
  release_history();
  clear_video(WHOLE_SCREEN_CLEAR);
  free_screen();
  release_database();
}

void game_loop() {
  for (;;) {
    start_game();
    play_game();
    end_game();
  }
}
