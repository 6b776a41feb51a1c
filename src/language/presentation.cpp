#include "language/presentation.h"

#include <cstdio>
#include <cstring>

#include "base/random.h"
#include "display/beep.h"
#include "display/fatal.h"
#include "display/palette.h"
#include "display/picture.h"
#include "display/text.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

// The end-message box.
constexpr int16_t BOX_X = 77, BOX_Y = 54, BOX_RIGHT = 241, BOX_BOTTOM = 159;
constexpr uint16_t BOX_W = 165, BOX_H = 110;
constexpr int16_t CHOICE_X = 81, RETRY_Y = 128;
constexpr uint8_t FRAME = 252;
constexpr unsigned END_MESSAGES = 5;

constexpr unsigned WHOLE_SCREEN = 65535;

// Reads a whole picture file of `items` items of `item` bytes, or ends the
// program with the message of the step that failed.
format::ByteView read_picture_file(const char* name, size_t item, size_t items, const char* no_memory,
                                   const char* no_file, const char* short_file) {
  size_t bytes = item * items;
  uint8_t* buffer = static_cast<uint8_t*>(mem_alloc(bytes));
  if (!buffer) fatal_error(no_memory);
  PlatformFile* f = file_open(name);
  if (!f) {
    mem_free(buffer);
    fatal_error(no_file);
  }
  size_t got = file_read(buffer, item, items, f);
  file_close(f);
  if (got < items) {
    mem_free(buffer);
    fatal_error(short_file);
  }
  return format::ByteView{buffer, bytes};
}

void draw_and_free(format::ByteView picture) {
  draw_picture(picture);
  mem_free(const_cast<uint8_t*>(picture.data));
}

void put_marker(char c) {
  session.text_x = CHOICE_X;
  print_char(c);
  session.text_x = CHOICE_X;
}

}  // namespace

int16_t in_p_print(const ArgBlock& args) {
  print_text(args.text(0));
  return PROC_GO_ON;
}

int16_t in_p_flash(const ArgBlock&) {
  uint8_t before[768];
  uint8_t white[768];
  get_palette(before);
  std::memset(white, 63, sizeof white);
  fade_to(white, 0);
  wait_ms(2000);
  fade_to(before, 7);
  return PROC_GO_ON;
}

int16_t in_p_delay(const ArgBlock& args) {
  uint16_t ms = args.u16(0);
  wait_ms(ms);
  return PROC_GO_ON;
}

int16_t in_p_endmsg(const ArgBlock&) {
  int16_t old_x = session.text_x, old_y = session.text_y;
  SavedRect* under = save_rect(BOX_X, BOX_Y, BOX_W, BOX_H);

  char name[16];
  std::snprintf(name, sizeof name, "end%u.gfx", unsigned(random_word() % END_MESSAGES + 1));
  draw_and_free(read_picture_file(
      name, 1, format::ENDMSG_GFX_BYTES, "Error allocating memory for intro screen...Exiting\n",
      "Error opening end message file...Exiting\n", "Error reading end message file...Exiting\n"));

  session.text_x = CHOICE_X;
  session.text_y = RETRY_Y;
  print_text("   Retry\n");
  session.text_x = CHOICE_X;
  print_text("   Forget it\n");
  hline(BOX_X, BOX_Y, BOX_RIGHT, FRAME);
  hline(BOX_X, 124, BOX_RIGHT, FRAME);
  hline(BOX_X, 125, BOX_RIGHT, FRAME);
  hline(BOX_X, BOX_BOTTOM, BOX_RIGHT, FRAME);
  vline(BOX_X, BOX_Y, BOX_BOTTOM, FRAME);
  vline(BOX_RIGHT, BOX_Y, BOX_BOTTOM, FRAME);

  session.text_y = RETRY_Y;
  put_marker('*');
  for (;;) {
    uint16_t code = read_key();
    if (key::scan(code) == key::scan(key::DOWN) || key::scan(code) == key::scan(key::UP)) {
      put_marker(' ');
      session.text_y = int16_t((session.text_y - 115) % 26 + RETRY_Y);  // 128 <-> 141
      put_marker('*');
    } else if (key::chr(code) == '\r') {
      restore_rect(under);
      int16_t result = int16_t((session.text_y - RETRY_Y) / LINE_STEP + 1);
      session.text_x = old_x;
      session.text_y = old_y;
      return result;
    } else {
      beep_wrong_key();
    }
  }
}

int16_t in_p_victory(const ArgBlock&) {
  fade_out();
  clear_video(WHOLE_SCREEN);
  session.text_x = 0;
  session.text_y = 0;
  print_text(
      "*GREAT*, you finally persuaded the\n\r'SPIRIT' to show you the way out\n\r\n\r YOU ARE FREE AT "
      "LAST\n\r");
  fade_in();
  wait_ms(1000);
  draw_and_free(read_picture_file("END.gfx", format::TITLE_GFX_ITEM, format::TITLE_GFX_ITEMS,
                                  "Error allocating memory for final screen...Exiting\n",
                                  "Error opening final screen file...Exiting\n",
                                  "Error reading intro file...Exiting\n"));
  wait_ms(2000);
  read_key();
  clear_video(WHOLE_SCREEN);
  return PROC_GAME_OVER;
}
