#include "display/palette.h"

#include <cstring>

#include "platform/platform.h"

void get_palette(uint8_t destination[768]) { dac_read(destination); }

void set_palette(const uint8_t source[768]) { dac_write(source); }

// Every component moves one step per frame towards its target; as components
// are 0..63, 64 steps reach any target, and all 64 are always made so that a
// fade lasts the same whatever the colours.
void fade_to(const uint8_t target[768], uint16_t step_delay) {
  uint8_t work[768];
  get_palette(work);
  for (int step = 0; step < 64; ++step) {
    for (int i = 0; i < 768; ++i) {
      if (work[i] < target[i]) {
        ++work[i];
      } else if (work[i] > target[i]) {
        --work[i];
      }
    }
    set_palette(work);
    if (step_delay != 0) delay_units(step_delay);
  }
}

void fade_out() {
  get_palette(session.saved_palette);
  std::memset(session.black_palette, 0, sizeof session.black_palette);
  fade_to(session.black_palette, 0);
}

void fade_in() { fade_to(session.saved_palette, 0); }

// Entry 0 is left out of both fades' targets: it goes to whatever the first
// entry of saved_palette holds (black at the first start, the last faded-out
// screen's colour 0 on a restart).
void start_display(const uint8_t game_palette[768]) {
  get_palette(session.text_palette);
  std::memset(session.saved_palette + 3, 63, 765);
  fade_to(session.saved_palette, 0);
  std::memset(session.saved_palette + 3, 0, 765);
  fade_to(session.saved_palette, 0);
  show_game_palette(game_palette);
}

void show_game_palette(const uint8_t game_palette[768]) {
  uint8_t converted[768];
  for (int i = 0; i < 768; ++i) converted[i] = uint8_t(game_palette[i] / 4);
  set_video_mode(0x13);
  set_palette(converted);
}

void restore_text_mode() {
  set_palette(session.text_palette);
  set_video_mode(3);
}
