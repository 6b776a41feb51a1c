// veldrask-replay --transcript: what a played game printed, as text, in the
// order it came, each game under a dated header, appended run after run.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::HasSubstr;

namespace {

// The header's date and time as a fixed word, once each is checked to be
// one: digits where "2024-01-31 23:59:59" has them, its signs elsewhere.
std::string undated(std::string transcript) {
  const std::string header = "=== A new game, ", shape = "0000-00-00 00:00:00";
  for (size_t at = transcript.find(header); at != std::string::npos; at = transcript.find(header, at + 1)) {
    const size_t when = at + header.size();
    if (when + shape.size() + 4 > transcript.size() ||
        transcript.compare(when + shape.size(), 4, " ===") != 0)
      continue;
    bool dated = true;
    for (size_t i = 0; i < shape.size(); ++i) {
      const char c = transcript[when + i];
      dated = dated && (shape[i] == '0' ? c >= '0' && c <= '9' : c == shape[i]);
    }
    if (dated) transcript.replace(when, shape.size(), "DATE");
  }
  return transcript;
}

size_t games_in(const std::string& transcript) {
  size_t n = 0;
  for (size_t at = transcript.find("=== A new game"); at != std::string::npos;
       at = transcript.find("=== A new game", at + 1))
    ++n;
  return n;
}

}  // namespace

TEST(Transcript, AConversationWithItsPopUpsAndTheVictory) {
  Game game("dialogs");
  Player player(game);
  TempDir out;
  const fs::path file = out.path() / "dialogs.txt";
  const Replay r = player.play_file(games_dir() / "dialogs.keys", "--transcript " + shell_quoted(file));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(undated(read_file(file)),
            "=== A new game, DATE ===\n"
            "|        VELDRASK\n|     START GAME\n|     LOAD GAME\n|     CREDITS\n|     QUIT\n"
            "| * START GAME\n"
            "> talk to wizard\n"
            "'Who disturbs me?' asks the wizard.\nHe looks up from his book.\n1)A traveller.\n2)Nobody.\n"
            // Esc: the options menu over the conversation; F1 its help; F5 the inventory
            "| RETURN TO GAME\n| LOAD GAME\n| SAVE GAME\n| CREDITS\n| EXIT GAME\n"
            "| * RETURN TO GAME\n"
            "| 1 - 9              :Select Answer\n| F1                 :Help\n"
            "| F4, ESC            :Options\n| F5                 :Inventory\n"
            "| F10,Ctrl-X,Alt-X...:Exit\n"
            "| *INVENTORY*\n"
            "> 1\n"
            "What walks on four legs in the morning?\n1)A man.\n2)A dog.\n3)I don't know.\n"
            "> 2\n"
            "Wrong!\nThe wizard's eyes burn with a cold blue\nfire that fills the room.\n"
            "> ACC 1\n"
            "> ask wizard\n"
            "What walks on four legs in the morning?\n1)A man.\n2)A dog.\n3)I don't know.\n"
            "> 3\n"
            "The wizard nods and turns away.\n"
            "> talk wizard\n"
            "'Who disturbs me?' asks the wizard.\nHe looks up from his book.\n1)A traveller.\n2)Nobody.\n"
            "> 2\n"
            "The wizard nods and turns away.\n"
            "> ask wizard\n"
            "What walks on four legs in the morning?\n1)A man.\n2)A dog.\n3)I don't know.\n"
            "> 1\n"
            "Correct! You are free to go.\n"
            "*GREAT*, you finally persuaded the\n'SPIRIT' to show you the way out\n\n YOU ARE FREE AT LAST\n"
            "\n"
            "=== A new game, DATE ===\n"
            "|        VELDRASK\n|     START GAME\n|     LOAD GAME\n|     CREDITS\n|     QUIT\n"
            "| * START GAME\n"
            "|  Are you sure you\n|    wanna exit?\n|       Y/N\n");
}

TEST(Transcript, RunsAppendAndTheEndBoxFollowsTheDeath) {
  Game game("presentation");
  Player player(game);
  TempDir out;
  const fs::path file = out.path() / "both runs.txt";
  for (int run = 0; run < 2; ++run) {
    const Replay r =
        player.play_file(games_dir() / "presentation.keys", "--random 2 --transcript=" + shell_quoted(file));
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const std::string text = undated(read_file(file));
  EXPECT_EQ(games_in(text), 6u);  // the title again after the victory, in each run
  EXPECT_THAT(text, HasSubstr("raw: no line break at the end -> done\n"));
  // Down and Up move the marker; Enter on Retry runs the command again.
  EXPECT_THAT(text, HasSubstr("> jump sign\nYou jump into the pit.\n|    Retry\n|    Forget it\n"
                              "| * Retry\n| * Forget it\n| * Retry\nYou jump into the pit.\n"));
}

TEST(Transcript, AFileThatCannotBeWrittenIsABadCommandLine) {
  Game game("presentation");
  TempDir out;
  const Process p = run(bin("veldrask-replay") + " --dir " + shell_quoted(game.dir()) + " --transcript " +
                            shell_quoted(out.path() / "no such folder" / "t.txt"),
                        out.path());
  EXPECT_EQ(p.status, 2);
  EXPECT_THAT(p.err, HasSubstr("veldrask-replay: cannot write transcript "));
  EXPECT_THAT(p.err, HasSubstr("No such file or directory"));
}

// The players read their command lines before they open a window or take
// the terminal over, so none of these needs a display or a terminal.
TEST(Transcript, ThePlayersCommandLines) {
  TempDir out;
  const std::string unwritable = shell_quoted(out.path() / "no such folder" / "t.txt");
  struct Case {
    const char* program;
    std::string arguments;
    int status;
    const char* says;
  } cases[] = {
      {"veldrask", "--help", 0, "--transcript FILE"},
      {"veldrask", "--bogus", 2,
       "veldrask: The following argument was not expected: --bogus\nUsage: veldrask [OPTIONS]\n"},
      {"veldrask", "--live", 2, "veldrask: --live: 1 required MARKER missing\n"},
      {"veldrask", "game.dat", 2, "veldrask: The following argument was not expected: game.dat\n"},
      {"veldrask", "--transcript", 2, "veldrask: --transcript: 1 required FILE missing\n"},
      {"veldrask", "--transcript=", 2, "veldrask: --transcript: 1 required FILE missing\n"},
      {"veldrask", "--live=marker --help", 0, "--live MARKER"},
      {"veldrask", "--transcript " + unwritable, 1, "veldrask: cannot write the transcript "},
      {"veldrask", "VELDRASK_TRANSCRIPT=" + unwritable, 1, "veldrask: cannot write the transcript "},
      {"veldrask-text", "--version", 0, "veldrask-text " VELDRASK_VERSION "\n"},
      {"veldrask-text", "--dir", 2,
       "veldrask-text: --dir: 1 required DIR missing\nUsage: veldrask-text [OPTIONS]\n"},
      {"veldrask-text", "--dir=no-such-game", 2, "veldrask-text: cannot change to directory no-such-game: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
    const bool environment = c.arguments.rfind("VELDRASK_", 0) == 0;
    const Process p = run(
        environment ? c.arguments + " " + bin(c.program) : bin(c.program) + " " + c.arguments, out.path());
    EXPECT_EQ(p.status, c.status);
    EXPECT_THAT(c.status == 0 ? p.out : p.err, HasSubstr(c.says));
  }
}
