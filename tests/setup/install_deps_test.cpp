// scripts/install-deps: a machine that only builds and plays gets no test
// tools. The lists are read, nothing is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell.h"

namespace {

// Runs the install-deps script with --list and checks the package names it prints for a set.
// list() turns one run into a Listed, one package per output line, and the tests compare those
// names with what the play and test sets must hold or lack.
struct Listed {
  int status = -1;
  std::vector<std::string> packages;
  std::string err;
};

Listed list(const std::string& sets) {
  const test_support::Result run =
      test_support::run(std::string(VELDRASK_SOURCE_DIR) + "/scripts/install-deps --list " + sets);
  Listed r;
  r.status = run.status;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) r.packages.push_back(line);
  // The same text fills packages and err, so after a failed run the message also counts as a
  // package line.
  r.err = run.output;
  return r;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TEST(InstallDeps, ThePlaySetHoldsWhatTheGameNeedsAndNoTestTool) {
  const Listed play = list("play");
  ASSERT_EQ(play.status, 0) << play.err;
  for (const char* needed :
       {"g++", "cmake", "pkg-config", "libsdl2-dev", "libspng-dev", "libcli11-dev", "libzip-dev"}) {
    EXPECT_NE(std::find(play.packages.begin(), play.packages.end(), needed), play.packages.end()) << needed;
  }
  for (const std::string& p : play.packages) {
    // Matched as prefixes, so "libgtest" also catches a name such as libgtest-dev.
    for (const char* tool :
         {"emscripten", "chromium", "xvfb", "googletest", "libgtest", "libgmock", "clang", "libclang"}) {
      EXPECT_FALSE(starts_with(p, tool)) << p << " is in the play set";
    }
  }

  // The test set brings them.
  const Listed test = list("test");
  ASSERT_EQ(test.status, 0) << test.err;
  for (const char* tool : {"emscripten", "chromium", "xvfb", "googletest", "clang"}) {
    EXPECT_NE(std::find(test.packages.begin(), test.packages.end(), tool), test.packages.end()) << tool;
  }
}

TEST(InstallDeps, AnUnknownSetIsNamedAndNothingIsListed) {
  const Listed r = list("play tset");
  EXPECT_EQ(r.status, 1);
  // One line means the message stands alone: the valid "play" before the unknown "tset" must not
  // get its packages printed.
  ASSERT_EQ(r.packages.size(), 1u) << r.err;
  EXPECT_TRUE(starts_with(r.err, "install-deps: unknown set 'tset' (the sets: play test")) << r.err;
}
