// veldrask-kit test on Windows: the runner starts replays as POSIX child
// processes, which this build does not have yet. It says so instead of
// pretending, and points to the replay tool, which plays a script alone.
#include "test_runner.h"

namespace kit {

int run_tests(const TestOptions&, std::ostream&, std::ostream& err) {
  err << "veldrask-kit test: not available in the Windows build yet; play each script with "
         "veldrask-replay.exe --keys FILE\n";
  return 1;
}

std::string find_replay(const std::string&) { return {}; }

}  // namespace kit
