// veldrask-replay's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

struct Options {
  std::string dir;         // empty: stay where we are
  std::string keys;        // empty: no keys; "-": standard input
  std::string snap_dir;    // empty: no snapshots
  std::string trace;       // empty: no trace
  std::string transcript;  // empty: no transcript
  std::string coverage;    // empty: no coverage record
  std::string save_dir;    // empty: a temporary folder, no autosave
  std::vector<uint16_t> random;
  unsigned fail_alloc = 0;  // 0: no failure
  unsigned key_ms = 100;
};

// Fills options from the command line. As program_options::read: -1 to go
// on, else the status to exit with at once (after the help, the version or
// a bad command line).
int read_options(int argc, const char* const* argv, const std::string& version, Options& options);

}  // namespace replay
