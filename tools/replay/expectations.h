// The expectations of a key script: what the game printed, the screen it is
// on, what is carried, the objects' flags and how the game ended, judged each
// time the script reaches an `expect...` token. Everything printed since the
// previous check (or the start) is what `expect "TEXT"` and `expect-not
// "TEXT"` look in; all the expectations the script makes between two keys
// are judged on the same text. A failure shows what the player last saw:
// the last lines of the text window, and a box open then.
#pragma once

#include <cstddef>
#include <string>

#include "base/story.h"
#include "display/text_stream.h"
#include "game_names.h"
#include "key_script.h"

namespace expectations {

// Starts judging; script names the key script in the messages, names the
// game's screens and objects.
void start(const std::string& script, const game_names::Names& names);

// What the game does, as the replay hears of it: a line of the game's own
// text (STORY or BOX), and an end.
void printed(TextKind kind, const char* text, size_t length);
void ended(StoryEnd end);

// The judgement of one item; on failure writes to standard error
// "SCRIPT:LINE:COLUMN: ...", naming what was expected and what the game did,
// then the lines the player last saw, one a line.
bool holds(const key_script::Item& item);

// Runs of white space (spaces, line breaks) as one space, so that a text
// matches however the game broke its lines.
std::string squeezed(const std::string& text);

}  // namespace expectations
