#include "display/beep.h"

#include "base/random.h"
#include "display/game_texts.h"
#include "display/text.h"
#include "platform/platform.h"

namespace {

constexpr unsigned WRONG_KEY_BASE_HZ = 300;
constexpr unsigned EDIT_LIMIT_BASE_HZ = 800;
constexpr unsigned PITCH_SPREAD = 1000;
constexpr unsigned BEEP_MS = 50;
// The twelfth beep of an unbroken run is the first to nag.
constexpr int16_t BEEPS_BEFORE_NAG = 10;

constexpr const char* nag_messages[] = {
    "\n\rStop playing with that...\n\r",
    "\n\rThis is a game not a piano...stop it!\n\r",
    "\n\rShut up!!!\n\r",
    "\n\rCut it off\n\r",
    "\n\rDon't waste my time...PLEASE\n\r",
};
constexpr unsigned NAG_COUNT = sizeof nag_messages / sizeof nag_messages[0];
static_assert(NAG_COUNT == 5);

void beep(unsigned base_hz) {
  // The caret marks where the offending key acted, for as long as the tone lasts.
  show_caret();
  // The game loop lowers beep_recency once per key, so 1 here means the key
  // before this one beeped too.
  if (session.beep_recency == 1) {
    ++session.consecutive_beeps;
  } else {
    session.consecutive_beeps = 0;
  }
  if (session.consecutive_beeps > BEEPS_BEFORE_NAG) print_nag();
  session.beep_recency = 2;
  tone_on(random_word() % PITCH_SPREAD + base_hz);
  wait_ms(BEEP_MS);
  tone_off();
  hide_caret();
}

}  // namespace

void beep_wrong_key() { beep(WRONG_KEY_BASE_HZ); }

void beep_edit_limit() { beep(EDIT_LIMIT_BASE_HZ); }

void print_nag() {
  if (const format::Rows* nag = own_reply(format::REPLY_NAG)) {
    // A game's own nag stands on rows of its own as well.
    print_text("\n\r");
    print_own_rows(*nag);
  } else {
    print_text(nag_messages[random_word() % NAG_COUNT]);
  }
  session.consecutive_beeps = 0;
}
