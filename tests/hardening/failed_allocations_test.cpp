// Every allocation the demo's walkthrough makes, failed in turn: each one ends
// the game with a message about memory, or (a pop-up's saved screen) is
// carried on without; none crashes, and a sanitized build finds nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "support/files.h"
#include "support/temp_dir.h"

using test_support::read_file;

TEST(FailedAllocations, EachOneOfTheWalkthroughEndsWithAMessageOrIsCarriedOn) {
  const std::filesystem::path demo = VELDRASK_DEMO_DIR;
  const std::string keys = std::string(VELDRASK_SOURCE_DIR) + "/games/demo/walkthrough.keys";
  ASSERT_TRUE(std::filesystem::exists(demo / "GAME.DAT"));
  const test_support::TempDir scratch;
  const std::filesystem::path& out = scratch.path();
  int failed = 0;
  for (int n = 1;; ++n) {
    const std::string command = std::string(VELDRASK_BIN_DIR) + "/veldrask-replay --dir " + demo.string() +
                                " --keys " + keys + " --fail-alloc " + std::to_string(n) + " --trace " +
                                (out / "trace").string() + " > " + (out / "stdout").string() + " 2>/dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "allocation " << n;
    const std::string trace = read_file(out / "trace"), said = read_file(out / "stdout");
    if (trace.find("\"alloc_failed\"") == std::string::npos) break;  // past the last allocation
    ++failed;
    const int status = WEXITSTATUS(raw);
    if (status == 1) {
      EXPECT_NE(said.find("memory"), std::string::npos) << "allocation " << n << ": " << said;
    } else {
      EXPECT_EQ(status, 0) << "allocation " << n << ": " << said;
    }
  }
  EXPECT_GT(failed, 50) << "the walkthrough makes that many allocations";
}
