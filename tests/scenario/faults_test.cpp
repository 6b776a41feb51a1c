// What a player sees of broken data: the game goes back to text mode, one
// message on standard output names what is wrong, and the status is 1.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;

namespace {

void expect_fatal(const Replay& r, const std::string& message, const char* what) {
  EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
  EXPECT_EQ(r.out, message) << what;
  ASSERT_GE(r.trace.size(), 2u) << what;
  EXPECT_EQ(r.trace[r.trace.size() - 2].ev, "mode") << what;
  EXPECT_EQ(r.trace[r.trace.size() - 2].num("mode"), 3) << what;
  EXPECT_EQ(r.trace.back().num("code"), 1) << what;
}

}  // namespace

// Procedure lists that the kit compiles (with a warning where it can tell)
// but that break a rule when they run.
TEST(Faults, ADataErrorInACommandEndsTheGameWithItsMessage) {
  Game game("faults",
            "verb use \"USE\"\nverb poke \"POKE\"\nverb jab \"JAB\"\nverb nest \"NEST\"\nverb spin \"SPIN\"\n"
            "screen room none\n"
            "object thing {\n"
            "  name \"THING\"\n"
            "  screen room\n"
            "  on use { print \"before\" proc 12 print \"after\" }\n"
            "  on poke { if self is 0 { proc 9 } }\n"
            "  on jab { proc 30 1 0 1 20 0x7FFF }   # a nested text far outside the object\n"
            "  on nest { proc 33 1 0 0 1 2 0 }\n"
            "  on spin { proc 30 1 0 1 30 0 }     # a conditional that runs itself\n"
            "}\n");
  EXPECT_NE(game.build_result().err.find("faults.vgs:10:27: warning: internal function 12 does not exist"),
            std::string::npos)
      << game.build_result().err;
  Player player(game);
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"use thing", "Data file error: Reference to non existing internal function 12\n"},
      {"poke thing",
       "****Data file error: Reference to non existing internal function 9\nwhile in in_p_ifcee\n"},
      {"jab thing",
       "Data file error: argument outside the object block (object 1, command 2, procedure 0, in "
       "in_p_print)\n"},
      {"nest thing",
       "****Data file error: Reference to non existing internal function 2\nwhile in "
       "in_p_iffaee\n1,0,1,2,0\n"},
      {"spin thing",
       "Data file error: procedures nested more than 64 levels deep (object 1, command 4, procedure 0, in "
       "in_p_ifcee)\n"},
  };
  for (const Case& c : cases)
    expect_fatal(player.play(std::string("Enter \"") + c.command + "\" Enter"), c.message, c.command);

  // The checker finds each of them before a player does.
  const Process checked = run(bin("veldrask-kit") + " check " + shell_quoted(game.dir()), game.dir());
  EXPECT_EQ(checked.status, 1);
  std::vector<std::string> lines;
  std::istringstream found(checked.out);
  for (std::string line; std::getline(found, line);) lines.push_back(line);
  const std::string place = game.dir().string() + "/GAME.DAT: error: object 1 \"THING\", command ";
  const std::string findings[] = {
      "0, procedure 1: procedure number 12 names an empty slot of the internal functions",
      "1, procedure 0, nested 0: procedure number 9 names an empty slot of the internal functions",
      "2, procedure 0, nested 0: its argument block at ",
      "3, procedure 0, nested 0: procedure number 2 names an empty slot of the internal functions",
      "4, procedure 0, nested 0: its offset 0 leads back to the conditional itself (a loop)",
  };
  ASSERT_EQ(lines.size(), 5u) << checked.out;
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i].find(place + findings[i]), 0u) << lines[i];
  EXPECT_THAT(lines[2], ::testing::EndsWith(" lies outside its block"));
}

// Files that are missing or short when the game reaches for them.
TEST(Faults, AMissingOrShortFileEndsTheGameWhenItIsRead) {
  Game game("presentation");
  struct Case {
    const char* file;
    size_t keep;  // bytes left; npos: the file is removed
    const char* keys;
    const char* message;
  } cases[] = {
      {"begin.gfx", std::string::npos, "", "Error opening intro file...Exiting\n"},
      {"begin.gfx", 32007, "", "Error reading intro file...Exiting\n"},
      {"end3.gfx", 11487, "Enter \"jump sign\" Enter", "Error reading end message file...Exiting\n"},
      {"end3.gfx", std::string::npos, "Enter \"jump sign\" Enter",
       "Error opening end message file...Exiting\n"},
      {"END.gfx", std::string::npos, "Enter \"win sign\" Enter",
       "Error opening final screen file...Exiting\n"},
  };
  for (const Case& c : cases) {
    TempDir copy;
    fs::copy(game.dir(), copy.path(), fs::copy_options::recursive);
    if (c.keep == std::string::npos)
      fs::remove(copy.path() / c.file);
    else
      fs::resize_file(copy.path() / c.file, c.keep);
    Player player(copy.path());
    expect_fatal(player.play(c.keys, "--random 2"), c.message, c.file);
  }
  // The other four end pictures are whole: a game that picks one of them
  // plays on.
  TempDir copy;
  fs::copy(game.dir(), copy.path(), fs::copy_options::recursive);
  fs::resize_file(copy.path() / "end3.gfx", 11487);
  Player player(copy.path());
  const Replay r = player.play("Enter \"jump sign\" Enter", "--random 1");
  EXPECT_EQ(r.status, 3) << "waits in the box";
  EXPECT_EQ(game.letters().text(r.final_screen(), 81, 128, 19), "*  Retry");
}
