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

enum TitleItem { START_GAME, LOAD_GAME, CREDITS, QUIT };
constexpr MenuMarker TITLE_MENU{0, 135, 4};

constexpr BoxGeometry TITLE_HELP_BOX{60, 78, 201, 55};
constexpr const char* title_help_rows[] = {
    "Cursor Up:    Move Up\n",
    "Cursor Down:  Move Down\n",
    "Enter:        Select\n",
    "F1:           Help\n",
};
static_assert(box_fits(TITLE_HELP_BOX, 68, 80, format::TEXT_FITS[format::TEXT_HELP_TITLE]));

}  // namespace

TitleChoice title_screen(int* loaded_slot) {
  const TextKind kind = set_text_kind(TextKind::BOX);
  move_text_cursor(0, 0);
  if (const format::Rows* own = own_text(format::TEXT_TITLE)) {
    print_own_rows(*own);
  } else {
    print_text("       VELDRASK\n\r");
  }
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
      const int item = marked_item(TITLE_MENU);
      if (item == START_GAME) {
        // Screen 0 will fade in from this black without fading out first.
        fade_out();
        session.screen_faded = 1;
        clear_video(WHOLE_SCREEN_CLEAR);
        set_text_kind(kind);
        return TitleChoice::START_GAME;
      }
      // Without a save of this game LOAD GAME does nothing.
      if (const int slot = item == LOAD_GAME ? load_menu() : NO_SLOT; slot != NO_SLOT) {
        if (loaded_slot) *loaded_slot = slot;
        set_text_kind(kind);
        return TitleChoice::SAVE_LOADED;
      }
      if (item == CREDITS) show_credits();
      if (item == QUIT) confirm_exit();  // declined: the marker stays on QUIT
    } else {
      beep_wrong_key();
    }
  }
}

void title_help_box() { help_box(TITLE_HELP_BOX, 68, 80, title_help_rows, format::TEXT_HELP_TITLE); }
