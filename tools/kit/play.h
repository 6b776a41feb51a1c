// veldrask-kit play: builds a game source, plays it in veldrask, and has the
// running game take every new build of it.
#pragma once

#include <ostream>
#include <string>

namespace kit {

struct PlayOptions {
  std::string source;
  std::string veldrask;  // empty: beside veldrask-kit, else on PATH
  bool nearest = false;
};

// Returns the game's exit status once it has ended (128 + the signal that
// ended it), 130 after Ctrl+C, 1 when the first build fails or the game
// cannot be started. Build messages and what the kit has to say go to err.
int run_play(const PlayOptions& options, std::ostream& err);

}  // namespace kit
