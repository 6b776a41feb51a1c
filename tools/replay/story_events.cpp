/*
 * Passes what happens in the game on to the trace, the coverage record and the expectations.
 * listen stores which of the three are wanted and registers the callbacks with the story and the
 * text stream; each callback then checks those flags itself. Coverage and expectations are served
 * first, since a callback returns early when there is no trace. A trace event is built between
 * begin_event and end_event and stamped with the headless clock.
 */
#include "story_events.h"

#include "base/story.h"
#include "coverage.h"
#include "display/text_stream.h"
#include "expectations.h"
#include "language/procedures.h"
#include "platform/headless/headless.h"
#include "platform/headless/trace.h"

namespace story_events {

namespace {

// Shared by all the callbacks and replaced whole by listen; until then every flag is false.
Listeners listening;

// These words go into the trace as they stand, so whatever reads a trace depends on them. The
// switch has no default, which lets a compiler warn when a new reply lacks a name.
const char* reply_name(StoryReply r) {
  switch (r) {
    case StoryReply::NONE:
      return "none";
    case StoryReply::DEBUG:
      return "debug";
    case StoryReply::EMPTY_LINE:
      return "empty_line";
    case StoryReply::NO_VERB:
      return "no_verb";
    case StoryReply::NO_OBJECT:
      return "no_object";
    case StoryReply::BAD_SECOND:
      return "bad_second";
    case StoryReply::REFUSED:
      return "refused";
    case StoryReply::KEY:
      return "key";
    case StoryReply::ENGINE:
      return "engine";
  }
  return "?";
}

const char* end_name(StoryEnd e) {
  switch (e) {
    case StoryEnd::DEATH:
      return "death";
    case StoryEnd::RETRY:
      return "retry";
    case StoryEnd::FORGET_IT:
      return "forget_it";
    case StoryEnd::VICTORY:
      return "victory";
  }
  return "?";
}

void on_command(const StoryCommand& c) {
  if (listening.coverage) coverage::command(c);
  if (!listening.trace) return;
  headless_trace::begin_event(headless::now_ms(), "command");
  headless_trace::field("line", c.line);
  // A verb or object of 0 is left out of the event rather than written as 0.
  if (c.verb) headless_trace::field("verb", int64_t(c.verb));
  if (c.object1) headless_trace::field("object", int64_t(c.object1));
  if (c.object2) headless_trace::field("object2", int64_t(c.object2));
  // Command 0 counts as a command; only a negative number means none ran, and then the reply says
  // why. With verb 12, object1 5, object2 0, command -1 and REFUSED, the event has line, verb 12,
  // object 5 and reply "refused".
  if (c.command >= 0)
    headless_trace::field("command", int64_t(c.command));
  else
    headless_trace::field("reply", reply_name(c.reply));
  headless_trace::end_event();
}

void on_screen(int16_t screen) {
  if (!listening.trace) return;
  headless_trace::begin_event(headless::now_ms(), "screen");
  headless_trace::field("screen", int64_t(screen));
  headless_trace::end_event();
}

void on_procedure(const StoryProcedure& p) {
  if (listening.coverage) coverage::procedure(p);
  if (!listening.trace) return;
  headless_trace::begin_event(headless::now_ms(), "proc");
  headless_trace::field("slot", int64_t(p.slot));
  headless_trace::field("fn", internal_function_name(p.slot));
  headless_trace::field("object", int64_t(p.object));
  headless_trace::field("command", int64_t(p.command));
  headless_trace::field("proc", int64_t(p.procedure));
  headless_trace::field("depth", int64_t(p.depth));
  headless_trace::field("at", int64_t(p.at));
  // Here 0 is a value worth writing, and only a negative one is left out.
  if (p.held >= 0) headless_trace::field("held", int64_t(p.held));
  headless_trace::end_event();
}

// An answer of 0 means none was chosen: the event then has just the object and the block, and
// coverage is told nothing.
void on_dialog(uint16_t object, uint32_t block, unsigned answer, uint32_t target) {
  if (answer && listening.coverage) coverage::answer(object, block, answer);
  if (!listening.trace) return;
  headless_trace::begin_event(headless::now_ms(), "dialog");
  headless_trace::field("object", int64_t(object));
  headless_trace::field("block", int64_t(block));
  if (answer) {
    headless_trace::field("answer", int64_t(answer));
    headless_trace::field("to", int64_t(target));
  }
  headless_trace::end_event();
}

void on_end(StoryEnd end) {
  if (listening.expectations) expectations::ended(end);
  if (!listening.trace) return;
  headless_trace::begin_event(headless::now_ms(), "end");
  headless_trace::field("end", end_name(end));
  headless_trace::end_event();
}

void on_text(void*, TextKind kind, const char* text, size_t length) {
  // The lines the player typed and the marker's moves are not what the game
  // printed; an expectation looks only at the game's own words.
  if (listening.expectations && (kind == TextKind::STORY || kind == TextKind::BOX)) {
    expectations::printed(kind, text, length);
  }
  if (!listening.trace) return;
  // This kind is traced as a bare event of its own name, without its text.
  if (kind == TextKind::GAME) {
    headless_trace::begin_event(headless::now_ms(), "game");
    headless_trace::end_event();
    return;
  }
  headless_trace::begin_event(headless::now_ms(), "text");
  headless_trace::field("kind", text_kind_name(kind));
  headless_trace::field("text", text);
  headless_trace::end_event();
}

// The callbacks are matched by position, so their order must be that of StoryListener's members.
// The object is static, so the pointer handed out by listen stays valid.
constexpr StoryListener LISTENER{on_command, on_screen, on_procedure, on_dialog, on_end};

}  // namespace

void listen(const Listeners& which) {
  // Taken off first, so that calling listen again does not leave on_text registered twice.
  remove_text_listener(on_text, nullptr);
  listening = which;
  const bool any = which.trace || which.coverage || which.expectations;
  set_story_listener(any ? &LISTENER : nullptr);
  // Coverage takes nothing from the text, so on its own it needs only the story listener.
  if (which.trace || which.expectations) add_text_listener(on_text, nullptr);
}

}  // namespace story_events
