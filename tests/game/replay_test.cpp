// The whole program as the replay tool runs it: title, commands, pop-ups,
// the inventory, a finished game and a new one, and the confirmed exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "game/engine_fixture.h"

using namespace engine_test;

namespace {

struct ReplayRun {
  int status;
  std::string out, trace;
};

// Runs the tool as a separate process through the shell and hands back its exit status with what
// it wrote. The paths and extra go into the command unquoted, so the folder's path must hold no
// spaces, while extra may carry several options.
ReplayRun replay(const test_support::GameDir& dir, const std::string& script, const std::string& extra = "") {
  const auto keys = dir.path() / "keys.txt", out = dir.path() / "out.txt", trace = dir.path() / "trace.jsonl";
  {
    // The inner block closes the stream, so the whole script is on disk before the tool opens it.
    std::ofstream k(keys);
    k << script;
  }
  // Only standard output goes to out.txt, which the shell creates even when nothing is printed;
  // error output stays with the test's own.
  const std::string command = std::string(VELDRASK_BIN_DIR) + "/veldrask-replay --dir " +
                              dir.path().string() + " --keys " + keys.string() + " --trace " +
                              trace.string() + " " + extra + " > " + out.string();
  const int raw = std::system(command.c_str());
  // A tool ended by a signal has no exit code and gives -1, which no expected status equals.
  return ReplayRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(trace)};
}

TEST(Replay, FromTheTitleToAConfirmedExit) {
  test_support::GameFiles files = small_game();
  // A carried object, so that the inventory F5 opens has the lamp to show.
  files.game.objects.push_back(object_on(0, format::FLG_CARRIED, {"LAMP"}));
  test_support::GameDir dir;
  dir.write_all(files);
  // Each piece ends in a line break, which keeps a # remark from running on into the keys of the
  // next piece.
  const ReplayRun r = replay(dir,
                             "Down Up Enter          # title: START GAME\n"
                             "\"look  box\" Enter    # a command\n"
                             "\"{\" Left             # a wrong key and an edit limit\n"
                             "F5 Enter F1 Space Esc Down Enter   # LOAD GAME, with no save\n"
                             "F2 Esc                 # the save box, cancelled\n"
                             "\"end game\" Enter Down Enter   # game over, back to the title\n"
                             "Enter Up Enter Alt-X \"n\" Ctrl-X \"y\"\n",
                             "--random 7");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.trace.find("\"ev\":\"tone\",\"hz\":307,\"ms\":50"), std::string::npos);
  EXPECT_NE(r.trace.find("\"ev\":\"tone\",\"hz\":807,\"ms\":50"), std::string::npos);
  EXPECT_NE(r.trace.find("\"ev\":\"exit\",\"code\":0"), std::string::npos);
  // Two games: the title read twice, one end-message box between them.
  size_t titles = 0;
  // Searching on from at + 1 finds each later opening once, and npos ends the count.
  for (size_t at = r.trace.find("\"open\",\"file\":\"begin.gfx\""); at != std::string::npos;
       at = r.trace.find("\"open\",\"file\":\"begin.gfx\"", at + 1))
    ++titles;
  EXPECT_EQ(titles, 2u);
  EXPECT_NE(r.trace.find("\"open\",\"file\":\"end3.gfx\""), std::string::npos);
}

// The folder holds the empty key script but no game, so the run ends with status 1 and its message
// on standard output. The trace must still have the switch to mode 2.
TEST(Replay, MissingGameFile) {
  test_support::GameDir dir;
  const ReplayRun r = replay(dir, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "1 Error while opening main game file....exiting\n");
  EXPECT_NE(r.trace.find("\"ev\":\"mode\",\"mode\":2"), std::string::npos);
}

}  // namespace
