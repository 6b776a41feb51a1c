// Death tests of the engine's fatal paths. The engine writes its messages to
// standard output, but a death test sees only standard error; so the dying
// child sends its standard output there, and reports the video mode it ends
// in, as "[mode N]" after everything else.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace test_support {

inline void report_mode_at_exit() { std::fprintf(stderr, "[mode %d]", current_video_mode()); }

inline void prepare_to_die() {
  std::fflush(stdout);
  dup2(2, 1);
  std::atexit(report_mode_at_exit);
}

}  // namespace test_support

// statement must end the process; the output matched is its standard output
// followed by "[mode N]".
#define EXPECT_FATAL(statement, code, regex) \
  EXPECT_EXIT(                               \
      {                                      \
        test_support::prepare_to_die();      \
        statement;                           \
      },                                     \
      ::testing::ExitedWithCode(code), regex)
