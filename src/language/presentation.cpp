#include "language/presentation.h"

#include <cstring>

#include "base/random.h"
#include "base/story.h"
#include "display/beep.h"
#include "display/game_texts.h"
#include "display/gfx.h"
#include "display/palette.h"
#include "display/picture.h"
#include "display/text.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/box.h"

namespace {

// The end-message box: its picture and choices, then the frame, which stops
// four rows above the bottom of the rectangle the box saves. Retry and Forget
// it are a menu of two; either arrow key moves the marker to the other one.
constexpr BoxGeometry END_MESSAGE_BOX{77, 54, 165, 110};
constexpr BoxGeometry END_MESSAGE_FRAME{77, 54, 165, 106};
constexpr int16_t END_MESSAGE_RULE_Y = 124;  // two rows between the picture and the choices
constexpr MenuMarker END_MESSAGE_MENU{81, 128, 2};
// The leading blanks keep the words clear of the marker, which shares their left edge.
constexpr const char* end_message_rows[] = {"   Retry\n", "   Forget it\n"};

}  // namespace

ProcResult in_p_print(const ArgBlock& args) {
  print_text(args.text(0));
  return ProcResult::GO_ON;
}

ProcResult in_p_flash(const ArgBlock&) {
  uint8_t before[768];
  uint8_t white[768];
  get_palette(before);
  std::memset(white, 63, sizeof white);
  fade_to(white, 0);
  wait_ms(2000);
  fade_to(before, 7);
  return ProcResult::GO_ON;
}

ProcResult in_p_delay(const ArgBlock& args) {
  uint16_t ms = args.u16(0);
  wait_ms(ms);
  return ProcResult::GO_ON;
}

ProcResult in_p_endmsg(const ArgBlock&) {
  story_end(StoryEnd::DEATH);
  const OpenBox box = open_unframed_box(END_MESSAGE_BOX);
  const auto picture = format::GameFile(format::GF_END1 + random_word() % format::END_MESSAGE_PICTURES);
  load_gfx(picture);
  // The picture's words are pixels; the game may say them for those who
  // read or hear the game.
  if (const format::Rows* words = own_end_text(picture))
    for (unsigned i = 0; i < words->count; ++i) text_stream_line(TextKind::BOX, own_row(*words, i));
  print_rows(END_MESSAGE_MENU.marker_x, END_MESSAGE_MENU.first_row, end_message_rows);
  draw_frame(END_MESSAGE_FRAME, FRAME_ALERT);
  const int16_t rule_right = int16_t(END_MESSAGE_BOX.x + END_MESSAGE_BOX.width - 1);
  hline(END_MESSAGE_BOX.x, END_MESSAGE_RULE_Y, rule_right, FRAME_ALERT);
  hline(END_MESSAGE_BOX.x, END_MESSAGE_RULE_Y + 1, rule_right, FRAME_ALERT);

  mark_first_item(END_MESSAGE_MENU);
  for (;;) {
    const uint16_t code = read_key();
    if (key::scan(code) == key::scan(key::DOWN)) {
      marker_down(END_MESSAGE_MENU);
    } else if (key::scan(code) == key::scan(key::UP)) {
      marker_up(END_MESSAGE_MENU);
    } else if (key::chr(code) == key::chr(key::ENTER)) {
      const bool retry = chosen_item(END_MESSAGE_MENU) == 0;
      story_end(retry ? StoryEnd::RETRY : StoryEnd::FORGET_IT);
      close_box(box);
      return retry ? ProcResult::RESTART : ProcResult::GAME_OVER;
    } else {
      beep_wrong_key();
    }
  }
}

ProcResult in_p_victory(const ArgBlock&) {
  story_end(StoryEnd::VICTORY);
  fade_out();
  clear_video(WHOLE_SCREEN_CLEAR);
  move_text_cursor(0, 0);
  if (const format::Rows* own = own_text(format::TEXT_VICTORY)) {
    print_own_rows(*own);
  } else {
    print_text(
        "*GREAT*, you finally persuaded the\n\r'SPIRIT' to show you the way out\n\r\n\r YOU ARE FREE AT "
        "LAST\n\r");
  }
  fade_in();
  wait_ms(1000);
  load_gfx(format::GF_FINAL);
  wait_ms(2000);
  read_key();
  clear_video(WHOLE_SCREEN_CLEAR);
  return ProcResult::GAME_OVER;
}
