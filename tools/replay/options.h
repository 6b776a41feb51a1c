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
  bool help = false;
  bool version = false;
};

// Fills options from the arguments after the program name. False with a
// one-line error when an option is unknown, lacks its value or has a bad one.
bool parse_options(int argc, const char* const* argv, Options& options, std::string& error);

extern const char USAGE[];  // the two-line synopsis
extern const char HELP[];   // what follows it for --help

}  // namespace replay
