// The replay's ear on the story (base/story.h): it writes the story's events
// into the trace and hands them to the coverage record and the expectations,
// each only when the command line asked for it.
#pragma once

namespace story_events {

struct Listeners {
  bool trace = false;
  bool coverage = false;
  bool expectations = false;
};

void listen(const Listeners& which);

}  // namespace story_events
