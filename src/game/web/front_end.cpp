// The browser version hands the text stream to the page, which shows it as
// a transcript, puts it in a live region for screen readers and reads it
// aloud when asked (page.js).
#include "game/front_end.h"

#include "display/text_stream.h"
#include "platform/hooks.h"

extern "C" {
// One finished line: its TextKind as a number and its text.
void vk_text(int kind, const char* text);
}

namespace {

void to_page(void*, TextKind kind, const char* text, size_t) { vk_text(int(kind), text); }

}  // namespace

int start_front_end(int, char**) {
  add_text_listener(to_page, nullptr);
  // The page hears a line the game left open before the player must answer it.
  platform_hooks::waiting = [] { text_stream_flush(); };
  return -1;
}
