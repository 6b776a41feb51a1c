// A whole game in veldrask-replay: title, a debug report, a command that
// ends in the final screen, the title again, and in the new game the report
// recalled from the history (the line that ended the game gives its slot to
// the new game's line) and the final screen once more.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "format/builder.h"
#include "support/files.h"
#include "support/game_dir.h"

namespace {

using format::args::if_flags;
using format::args::text;
using format::args::words;

std::string run(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  int raw = pclose(p);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

size_t count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST(PlayThrough, FromTheTitleToTheFinalScreenAndBack) {
  test_support::GameFiles files;
  files.game.verbs = {{"USE"}};
  files.game.screens = {format::solid_picture(0, 0, 320, 109, 5)};
  format::Object lamp;
  lamp.block.names = {"LAMP"};
  lamp.block.pictures = {format::solid_picture(10, 10, 8, 8, 200)};
  // The final screen can only be reached from a nested list.
  lamp.block.commands = {
      {1,
       0,
       0,
       {{41, words({777})}, {20, text("Off you go\n\r")}, {32, if_flags(1, 0xFFFF, 0xFFFF, {{43, {}}})}}}};
  files.game.objects = {lamp};
  test_support::GameDir dir;
  dir.write_all(files);
  {
    std::ofstream keys(dir.path() / "keys.txt");
    keys << "Enter                 # START GAME\n"
            "\"ACF 1\" Enter\n"
            "\"use lamp\" Enter\n"
            "Space                 # leaves the final screen\n"
            "Enter                 # START GAME again\n"
            "Up Enter              # ACF 1, from the history\n"
            "\"USE LAMP\" Enter\n";
  }
  const std::string trace = (dir.path() / "trace.jsonl").string();
  int status = -1;
  std::string out = run(std::string(VELDRASK_BIN_DIR) + "/veldrask-replay --dir " + dir.path().string() +
                            " --keys " + (dir.path() / "keys.txt").string() + " --trace " + trace,
                        status);
  // The second final screen waits for a key the script no longer has.
  EXPECT_EQ(status, 3);
  EXPECT_EQ(out, "OBJ: 1, Flags: 1\nOBJ: 1, Flags: 1\n");
  const std::string events = test_support::read_file(trace);
  EXPECT_EQ(count(events, "\"ms\":777"), 2u) << "the command ran once in each game";
  EXPECT_EQ(count(events, "\"file\":\"begin.gfx\""), 4u) << "the title was opened and closed twice";
  EXPECT_EQ(count(events, "\"file\":\"END.gfx\""), 4u);
}

}  // namespace
