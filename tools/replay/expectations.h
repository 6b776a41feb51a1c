// The expectations of a key script: what the game printed, the screen it is
// on and how it ended, judged each time the script reaches an `expect...`
// token. Everything printed since the previous check (or the start) is what
// `expect "TEXT"` and `expect-not "TEXT"` look in; all the expectations the
// script makes between two keys are judged on the same text.
#pragma once

#include <cstddef>
#include <string>

#include "base/story.h"
#include "key_script.h"

namespace expectations {

// Starts judging; script names the key script in the messages.
void start(const std::string& script);

// What the game does, as the replay hears of it.
void printed(const char* text, size_t length);
void ended(StoryEnd end);

// The judgement of one item; on failure writes one line to standard error,
// "SCRIPT:LINE:COLUMN: ...", naming what was expected and what was printed.
bool holds(const key_script::Item& item);

// Runs of white space (spaces, line breaks) as one space, so that a text
// matches however the game broke its lines.
std::string squeezed(const std::string& text);

}  // namespace expectations
