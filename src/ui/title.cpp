#include "database/database.h"
#include "display/beep.h"
#include "display/game_texts.h"
#include "display/gfx.h"
#include "display/palette.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/box.h"
#include "ui/ui.h"

namespace {

using key::chr;
using key::scan;

// The values follow the printed rows. CREDITS is 2 here but 3 in the options menu, so the two
// enums cannot be shared.
enum TitleItem { START_GAME, LOAD_GAME, CREDITS, QUIT };
constexpr MenuMarker TITLE_MENU{0, 135, 4};

constexpr BoxGeometry TITLE_HELP_BOX{60, 78, 201, 55};
constexpr const char* title_help_rows[] = {
    "Cursor Up:    Move Up\n",
    "Cursor Down:  Move Down\n",
    "Enter:        Select\n",
    "F1:           Help\n",
};
// title_help_box passes the same 68 and 80; change them together, or the check no longer covers
// what is drawn.
static_assert(box_fits(TITLE_HELP_BOX, 68, 80, format::TEXT_FITS[format::TEXT_HELP_TITLE]));

// The row under the menu that tells a player who chose LOAD GAME that there
// is nothing to load; it stays until the title is left.
constexpr int16_t NO_SAVE_Y = int16_t(TITLE_MENU.first_row + TITLE_MENU.items * LINE_STEP);
static_assert(NO_SAVE_Y + LETTER_ROWS <= format::SCREEN_H);

void say_no_save() {
  const TextCursor marker = text_cursor();
  // No line break: below the last row of the screen it would scroll the title.
  print_at(0, NO_SAVE_Y, "    NO SAVED GAME TO LOAD");
  text_stream_flush();
  move_text_cursor(marker);
}

}  // namespace

const char* title_row() {
  if (const format::Rows* own = own_text(format::TEXT_TITLE)) return own_row(*own, 0);
  return "       VELDRASK";
}

TitleChoice title_screen(int* loaded_slot) {
  const TextKind kind = set_text_kind(TextKind::BOX);
  move_text_cursor(0, 0);
  print_text(title_row());
  print_text("\n\r");
  load_gfx(format::GF_TITLE);
  print_at(0, TITLE_MENU.first_row, "    START GAME\n\r    LOAD GAME\n\r    CREDITS\n\r    QUIT\n\r");
  mark_first_item(TITLE_MENU);
  for (;;) {
    take_reloads(true);
    const uint16_t code = read_key();
    take_reloads(false);
    if (code == key::RELOAD) {
      set_text_kind(kind);
      return TitleChoice::RELOAD;
    }
    if (key::is_exit_key(code)) {
      confirm_exit();
    } else if (scan(code) == scan(key::F1)) {
      title_help_box();
    } else if (scan(code) == scan(key::DOWN)) {
      marker_down(TITLE_MENU);
    } else if (scan(code) == scan(key::UP)) {
      marker_up(TITLE_MENU);
    } else if (chr(code) == chr(key::ENTER)) {
      const int item = chosen_item(TITLE_MENU);
      if (item == START_GAME) {
        // Screen 0 will fade in from this black without fading out first.
        fade_out();
        session.screen_faded = 1;
        clear_video(WHOLE_SCREEN_CLEAR);
        set_text_kind(kind);
        return TitleChoice::START_GAME;
      }
      if (item == LOAD_GAME) {
        if (!any_save()) {
          say_no_save();
        } else if (const int slot = load_menu(); slot != NO_SLOT) {
          if (loaded_slot) *loaded_slot = slot;
          set_text_kind(kind);
          return TitleChoice::SAVE_LOADED;
        }
      }
      if (item == CREDITS) show_credits();
      if (item == QUIT) confirm_exit();  // declined: the marker stays on QUIT
    } else {
      beep_wrong_key();
    }
  }
}

void title_help_box() { help_box(TITLE_HELP_BOX, 68, 80, title_help_rows, format::TEXT_HELP_TITLE); }
