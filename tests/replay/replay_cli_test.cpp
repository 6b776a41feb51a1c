// veldrask-replay as a program: exit codes and what goes to which stream.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"

namespace {

// One finished run. The status is -1 when the command did not exit by itself, a value that no exit
// code, being 0 to 255, can have.
struct Result {
  int status;
  std::string out, err;
};

class ReplayCli : public ::testing::Test {
 protected:
  // Names are relative to the test's folder, which is also where run starts the program. The names
  // stdin, stdout and stderr belong to run, which overwrites them each time.
  void write(const std::string& name, const std::string& text) {
    test_support::write_file(dir + "/" + name, text);
  }

  // args are passed through the shell as written; stdin is empty unless given.
  Result run(const std::string& args, const std::string& stdin_text = "") {
    write("stdin", stdin_text);
    // The shell moves into the folder first, so relative paths in args and the three redirections
    // land there. The folder is put in single quotes and must not contain one itself.
    std::string command =
        "cd '" + dir + "' && " VELDRASK_BIN_DIR "/veldrask-replay " + args + " <stdin >stdout 2>stderr";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test_support::read_file(dir + "/stdout"),
            test_support::read_file(dir + "/stderr")};
  }

  // Has to be declared before dir, which is initialised from it. The fixture is made anew for each
  // test, so no test sees another's files.
  const test_support::TempDir tmp;
  const std::string dir = tmp.path().string();
};

}  // namespace

// Status 2 stands for a command that could not start a replay. The numbers are just outside their
// ranges, such as 65536 and call 0, and "1,,2" shows that the empty piece between the commas is
// reported as ''.
TEST_F(ReplayCli, BadCommandLinesExitWith2AndTheUsage) {
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"--bogus", "The following argument was not expected: --bogus"},
      {"extra", "The following argument was not expected: extra"},
      {"--keys", "--keys: 1 required FILE|- missing"},
      {"--random 1,,2", "--random: '' is not a number from 0 to 65535"},
      {"--random 65536", "--random: '65536' is not a number from 0 to 65535"},
      {"--fail-alloc 0", "--fail-alloc: '0' is not a call number from 1 on"},
      {"--fail-alloc=x", "--fail-alloc: 'x' is not a call number from 1 on"},
      {"--key-ms -1", "--key-ms: '-1' is not a number of milliseconds from 0 to 86400000"},
  };
  for (const Case& c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    // Position 0 and the newline make the message the complete first line; the usage may follow
    // anywhere after it.
    EXPECT_EQ(r.err.find(std::string("veldrask-replay: ") + c.message + "\n"), 0u) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find("\nUsage: veldrask-replay [OPTIONS]\n"), std::string::npos) << c.args;
  }
}

TEST_F(ReplayCli, ABadKeyScriptExitsWith2NamingFileLineAndColumn) {
  write("play.keys", "Enter\n\"look\" Entr\n");
  Result r = run("--keys play.keys");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // The message comes without the program's name in front, so it reads like a compiler's: "look"
  // with its quotes fills columns 1 to 6, which puts Entr at 8.
  EXPECT_EQ(r.err, "play.keys:2:8: unknown key name 'Entr'\n");

  // A script from standard input has no file name, so <stdin> takes its place in the message.
  r = run("--keys -", "wait soon");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "<stdin>:1:6: wait needs a number of milliseconds, not 'soon'\n");

  r = run("--keys missing.keys");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "veldrask-replay: cannot read key script missing.keys: no such file\n");
}

TEST_F(ReplayCli, UnusableFoldersAndFilesExitWith2) {
  Result r = run("--dir no-such-game");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "veldrask-replay: cannot change to directory no-such-game: No such file or directory\n");

  r = run("--trace no/such/trace.jsonl");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "veldrask-replay: cannot write trace file no/such/trace.jsonl: No such file or directory\n");
}

// Help that was asked for is a result and goes to stdout with status 0, while the same usage after
// a mistake goes to stderr.
TEST_F(ReplayCli, HelpGoesToStandardOutput) {
  Result r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nUsage: veldrask-replay [OPTIONS]\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nKey script tokens"), std::string::npos)
      << "the key script's tokens follow the options";
  EXPECT_EQ(r.err, "");
}

// Saves go where --save-dir says, the autosave among them; without it they
// live in a temporary folder that is gone when the replay ends, so a replay
// never touches the player's own.
TEST_F(ReplayCli, SavesStayInTheSaveFolderOrLeaveNothingBehind) {
  write("save.keys", "Enter \"look\" Enter F7 \"1\"");
  // The script is given by its full path because the second run below does not start in dir.
  const std::string demo = " --dir " VELDRASK_DEMO_DIR " --keys '" + dir + "/save.keys'";
  // Status 3 is the normal end here: the script ran out of keys.
  EXPECT_EQ(run("--save-dir saves" + demo).status, 3);
  std::vector<std::string> names;
  for (const auto& game : std::filesystem::directory_iterator(dir + "/saves"))
    for (const auto& file : std::filesystem::directory_iterator(game.path()))
      names.push_back(file.path().filename().string());
  // A directory is read in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"autosave.sav", "slot1.sav"}));

  std::filesystem::create_directory(dir + "/tmp");
  // Built by hand, since run leaves no place for a variable before the program's name. The folder
  // in TMPDIR is the test's own, so whatever is left behind can be seen.
  const std::string command =
      "TMPDIR='" + dir + "/tmp' " VELDRASK_BIN_DIR "/veldrask-replay" + demo + " 2>/dev/null";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 3);
  EXPECT_TRUE(std::filesystem::is_empty(dir + "/tmp"));

  // Ended by a signal while it runs: held up, once its folder is made, by
  // opening its trace, a pipe that nobody reads.
  ASSERT_EQ(mkfifo((dir + "/trace").c_str(), 0644), 0);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // Started with fork and exec and without a shell between, so the process id is the replay's
    // own and the signal reaches it directly.
    const pid_t replay = fork();
    if (replay == 0) {
      setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
      execl(VELDRASK_BIN_DIR "/veldrask-replay", "veldrask-replay", "--dir", VELDRASK_DEMO_DIR, "--keys",
            (dir + "/save.keys").c_str(), "--trace", (dir + "/trace").c_str(), nullptr);
      // Reached only if execl fails. _exit ends the child at once, so that it does not go on as a
      // second copy of the test.
      _exit(127);
    }
    // Waits up to ten seconds, 1000 times 10 ms, for the temporary folder to appear. A signal sent
    // sooner would test nothing, as there would be nothing to clear away.
    for (int tries = 0; tries < 1000 && std::filesystem::is_empty(dir + "/tmp"); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(std::filesystem::is_empty(dir + "/tmp"));
    kill(replay, signal);
    int ended = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, so the loop ends as soon as it is
    // gone or after ten seconds.
    for (int tries = 0; tries < 1000 && waitpid(replay, &ended, WNOHANG) == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A child already collected by the loop gives -1 here and leaves ended as it was; 0 means that
    // it is still running. It is then killed and waited for, so the test can't hang, and the check
    // below fails because ended names SIGKILL.
    if (waitpid(replay, &ended, WNOHANG) == 0) {
      kill(replay, SIGKILL);  // the signal did not end it
      waitpid(replay, &ended, 0);
    }
    // Exiting with a code of its own would not do: the caller has to see that the signal ended the
    // program.
    EXPECT_TRUE(WIFSIGNALED(ended) && WTERMSIG(ended) == signal) << "as the signal ends a program";
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/tmp"));
  }
}
