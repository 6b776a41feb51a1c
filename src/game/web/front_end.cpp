// The browser version hands the text stream to the page, which shows it as
// a transcript, puts it in a live region for screen readers and reads it
// aloud when asked (page.js). When the page around it asks (the studio's
// coverage view), it also hands over what the story runs.
#include "game/front_end.h"

#include "base/story.h"
#include "display/text_stream.h"
#include "game/web/story_events.h"
#include "platform/hooks.h"

extern "C" {
// One finished line: its TextKind as a number and its text.
void vk_text(int kind, const char* text);
// Whether the page listens to the story (vk_story); asked once, at start.
int vk_story_wanted();
// One thing the story ran, as a StoryEvent with up to four numbers.
void vk_story(int event, unsigned a, unsigned b, unsigned c, int d);
}

namespace {

void to_page(void*, TextKind kind, const char* text, size_t) { vk_text(int(kind), text); }

// What a coverage record counts, and no more: a command that ran (object,
// command), a procedure (object, argument block, internal function, held),
// an answer picked (object, dialog block, answer).
void command_to_page(const StoryCommand& c) {
  if (c.command >= 0) vk_story(int(StoryEvent::COMMAND), c.object1, unsigned(c.command), 0, -1);
}
void procedure_to_page(const StoryProcedure& p) {
  vk_story(int(StoryEvent::PROCEDURE), p.object, p.at, p.slot, p.held);
}
void dialog_to_page(uint16_t object, uint32_t block, unsigned answer, uint32_t) {
  if (answer) vk_story(int(StoryEvent::ANSWER), object, block, answer, -1);
}

const StoryListener page_listener{command_to_page, nullptr, procedure_to_page, dialog_to_page, nullptr};

}  // namespace

int start_front_end(int, char**) {
  add_text_listener(to_page, nullptr);
  // The page hears a line the game left open before the player must answer it.
  platform_hooks::waiting = [] { text_stream_flush(); };
  if (vk_story_wanted()) set_story_listener(&page_listener);
  return -1;
}
