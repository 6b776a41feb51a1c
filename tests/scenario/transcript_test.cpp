// veldrask-replay --transcript: what a played game printed, as text, in the
// order it came, each game under a dated header, appended run after run.
#include <gmock/gmock.h>

#include <regex>
#include <sstream>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::HasSubstr;

namespace {

// Each date and time (the headers', the save list's) as a fixed word, once
// each is checked to be one: digits where "2024-01-31 23:59:59" has them.
std::string undated(const std::string& transcript) {
  static const std::regex when(R"(\d{4}-\d\d-\d\d \d\d:\d\d(:\d\d)?)");
  return std::regex_replace(transcript, when, "DATE");
}

size_t games_in(const std::string& transcript) {
  size_t n = 0;
  for (size_t at = transcript.find("=== Veldrask, "); at != std::string::npos;
       at = transcript.find("=== Veldrask, ", at + 1))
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
            "=== Veldrask, DATE ===\n"
            "|        VELDRASK\n|     START GAME\n|     LOAD GAME\n|     CREDITS\n|     QUIT\n"
            "| * START GAME\n"
            "> talk to wizard\n"
            "'Who disturbs me?' asks the wizard.\nHe looks up from his book.\n1)A traveller.\n2)  Nobody.\n"
            // Esc: the options menu over the conversation; F1 its help; F5 the inventory
            "| RETURN TO GAME\n| LOAD GAME\n| SAVE GAME\n| CREDITS\n| EXIT GAME\n"
            "| 1 - 9              :Select Answer\n| F1                 :Help\n"
            "| F4, ESC            :Options\n| F5                 :Inventory\n"
            "| F10,Ctrl-X,Alt-X...:Exit\n"
            "| *INVENTORY*\n"
            "> 1: A traveller.\n"
            "What walks on four legs in the morning?\n1)A man.\n2)A dog.\n3)I don't know.\n"
            "> 2: A dog.\n"
            "Wrong!\nThe wizard's eyes burn with a cold blue\nfire that fills the room.\n"
            "> ACC 1\n"
            "> ask wizard\n"
            "What walks on four legs in the morning?\n1)A man.\n2)A dog.\n3)I don't know.\n"
            "> 3: I don't know.\n"
            "The wizard nods and turns away.\n"
            "> talk wizard\n"
            "'Who disturbs me?' asks the wizard.\nHe looks up from his book.\n1)A traveller.\n2)  Nobody.\n"
            "> 2: Nobody.\n"
            "The wizard nods and turns away.\n"
            "> ask wizard\n"
            "What walks on four legs in the morning?\n1)A man.\n2)A dog.\n3)I don't know.\n"
            "> 1: A man.\n"
            "Correct! You are free to go.\n"
            "*GREAT*, you finally persuaded the\n'SPIRIT' to show you the way out\n\n YOU ARE FREE AT LAST\n"
            "\n"
            "=== Veldrask, DATE ===\n"
            "|        VELDRASK\n|     START GAME\n|     LOAD GAME\n|     CREDITS\n|     QUIT\n"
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
  // The words of the end picture the random word chose (end3.gfx), then the
  // box; Down and Up move the marker, which leaves no line, and Retry,
  // chosen, runs the command again.
  EXPECT_THAT(text, HasSubstr("> jump sign\nYou jump into the pit.\n| SKULL 3: REST IN THE PIT\n"
                              "|    Retry\n|    Forget it\n| * Retry\nYou jump into the pit.\n"));
}

// A game saved, then resumed from the title in a second run, and a
// conversation in it: the transcript tells the one from a new game and
// writes each answer with its words.
TEST(Transcript, AResumedGameAndItsConversationReadAsAStory) {
  Game game("dialogs");
  Player player(game);
  TempDir out;
  const fs::path file = out.path() / "story.txt";
  const std::string options =
      "--save-dir " + shell_quoted(out.path() / "saves") + " --transcript " + shell_quoted(file);
  ASSERT_EQ(player.play("Enter F7 \"4\" F10 \"y\"", options).status, 0);
  ASSERT_EQ(player.play("Down Enter \"4\" \"talk to wizard\" Enter \"1\" \"2\" F10 \"y\"", options).status,
            0);
  std::vector<std::string> lines;
  std::istringstream in(undated(read_file(file)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::vector<std::string> expected = {
      "=== Veldrask, DATE ===",
      "|        VELDRASK",
      "|     START GAME",
      "|     LOAD GAME",
      "|     CREDITS",
      "|     QUIT",
      "| * START GAME",
      "| *SAVE GAME*",
      "| 1  -",
      "| 2  -",
      "| 3  -",
      "| 4  -",
      "| 5  -",
      "| 6  -",
      "| 7  -",
      "| 8  -",
      "| 9  -",
      "| 1-9, ENTER: SAVE     ESC: CANCEL",
      "| 4  DATE  screen 0",
      "| Saved in slot 4",
      "|  Are you sure you",
      "|    wanna exit?",
      "|       Y/N",
      "",
      "=== Veldrask, DATE ===",
      "|        VELDRASK",
      "|     START GAME",
      "|     LOAD GAME",
      "|     CREDITS",
      "|     QUIT",
      "| * LOAD GAME",
      "| *LOAD GAME*",
      "| 4  DATE  screen 0",
      "| 0 AUTOSAVE  KEY, ENTER: LOAD  ESC",
      "=== Resumed from slot 4 ===",
      "[Loaded slot 4] [screen 0]",
      "> talk to wizard",
      "'Who disturbs me?' asks the wizard.",
      "He looks up from his book.",
      "1)A traveller.",
      "2)  Nobody.",
      "> 1: A traveller.",
      "What walks on four legs in the morning?",
      "1)A man.",
      "2)A dog.",
      "3)I don't know.",
      "> 2: A dog.",
      "Wrong!",
      "The wizard's eyes burn with a cold blue",
      "fire that fills the room.",
      "|  Are you sure you",
      "|    wanna exit?",
      "|       Y/N",
  };
  EXPECT_EQ(lines, expected);
}

// The folder in the path is never made, so opening the file fails. The replay tool counts this as
// a wrong command line, status 2, while the desktop game in the next test returns 1 for the same
// path and keeps 2 for arguments it cannot read.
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
       "veldrask: The following argument was not expected: --bogus\nUsage: veldrask [OPTIONS] [GAME]\n"},
      {"veldrask", "--live", 2, "veldrask: --live: 1 required MARKER missing\n"},
      {"veldrask", "one two", 2, "veldrask: The following argument was not expected: two\n"},
      {"veldrask", "no-such-game", 2, "veldrask: cannot change to directory no-such-game: "},
      {"veldrask", "--transcript", 2, "veldrask: --transcript: 1 required FILE missing\n"},
      {"veldrask", "--transcript=", 2, "veldrask: --transcript: 1 required FILE missing\n"},
      {"veldrask", "--live=marker --help", 0, "--live MARKER"},
      {"veldrask", "--transcript " + unwritable, 1, "veldrask: cannot write the transcript "},
      {"veldrask", "VELDRASK_TRANSCRIPT=" + unwritable, 1, "veldrask: cannot write the transcript "},
      {"veldrask-text", "--version", 0, "veldrask-text " VELDRASK_VERSION "\n"},
      {"veldrask-text", "--dir", 2,
       "veldrask-text: --dir: 1 required GAME missing\nUsage: veldrask-text [OPTIONS] [GAME]\n"},
      {"veldrask-text", "one --dir=two", 2, "veldrask-text: GAME excludes --dir\n"},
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
