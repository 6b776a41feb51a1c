// veldrask-kit test: a game's key scripts (its tests/*.keys, or the ones
// named) played by veldrask-replay against the built game, several at once.
// A script passes when the replay ends with status 0 (the game was left) or
// 3 (the script ran out of keys) and every expectation in it held.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kit {

struct TestOptions {
  std::string dir;                   // the game's folder: its source and tests/
  std::vector<std::string> scripts;  // empty: every tests/*.keys
  std::string game;                  // the built game; empty: dir when it holds one, else dir's source built
  std::string coverage;              // a folder for one coverage record per script; empty: none
  std::string snap_dir;              // a folder for each script's snapshots, in one of its name; empty: none
  std::string replay;                // veldrask-replay to use; empty: beside veldrask-kit, else on PATH
  unsigned jobs = 0;                 // 0: one per processor
  bool terminal = false;             // out is a terminal: one progress line, rewritten
};

int run_tests(const TestOptions& options, std::ostream& out, std::ostream& err);

// The replay program run_tests would use; empty when there is none.
std::string find_replay(const std::string& given);

}  // namespace kit
