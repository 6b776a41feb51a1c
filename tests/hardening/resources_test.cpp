// A thousand games in a row, each won and followed by the title and START:
// files and memory must come back to the same level at every title.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <map>

#include "game/engine_fixture.h"

using namespace engine_test;

namespace {

constexpr int GAMES = 1000;

// One screen, one object; "WIN GAME" wins (victory goes through a test that
// always holds, as a command's own list cannot name it).
test_support::GameFiles winnable_game() {
  test_support::GameFiles files;
  format::Game& g = files.game;
  g.verbs = {{"WIN"}};
  g.screens = {format::solid_picture(0, 0, 320, 109, 1)};
  format::Object o;
  o.block.pictures = {format::solid_picture(10, 10, 20, 20, 2)};
  o.block.names = {"GAME"};
  o.block.commands = {format::Command{1, 0, 0, {format::Proc{30, format::args::if_cond(1, 0, {{43, {}}})}}}};
  g.objects = {o};
  return files;
}

// The keys of one game from the title on: START, the winning line, and a
// key for the final screen.
std::vector<uint16_t> one_game() {
  return keys({{key::ENTER}, keys_of("win game"), {key::ENTER, key::SPACE}});
}

struct Level {
  bool at_title;  // the tables loaded, no screen entered yet
  unsigned files, blocks;
  size_t bytes;
  bool operator==(const Level&) const = default;
};
std::vector<Level> levels;

Level level_now() {
  return Level{database.object_states != nullptr && scene.screen_picture == nullptr, headless::open_files(),
               headless::live_allocations(), headless::live_bytes()};
}

struct Done {};

// Called at each title once the last game's keys are used up.
void next_game() {
  levels.push_back(level_now());
  if (levels.size() > size_t(GAMES)) throw Done{};
  push_keys(one_game());
}

}  // namespace

TEST(Resources, AThousandGamesInOneProcessLeaveFilesAndMemoryWhereTheyWere) {
  test_support::GameDir dir;
  dir.write_all(winnable_game());
  test_support::InDir in(dir.path());
  fresh_process();
  headless::set_key_wanted_handler(next_game);
  levels.clear();
  EXPECT_THROW(game_loop(), Done);
  ASSERT_EQ(levels.size(), size_t(GAMES) + 1);
  // At the title: GAME.DAT open, the five tables of the game in memory.
  EXPECT_TRUE(levels[0].at_title);
  EXPECT_EQ(levels[0].files, 1u);
  EXPECT_EQ(levels[0].blocks, 5u);
  for (size_t i = 1; i < levels.size(); ++i) {
    ASSERT_EQ(levels[i], levels[0]) << "after game " << i;
  }
  headless::reset();
}

// The same in veldrask-replay: every file it opened is closed again except
// GAME.DAT of the game being played, and a sanitized build's leak check at
// exit would turn the exit status into its own.
TEST(Resources, AThousandGamesInTheReplayToolCloseEveryFileTheyOpen) {
  test_support::GameDir dir;
  dir.write_all(winnable_game());
  const auto keys_file = dir.path() / "keys.txt", trace = dir.path() / "trace.jsonl";
  {
    std::ofstream k(keys_file);
    for (int i = 0; i < GAMES; ++i) k << "Enter \"win game\" Enter Space\n";
  }
  const std::string command = std::string(VELDRASK_BIN_DIR) + "/veldrask-replay --dir " +
                              dir.path().string() + " --keys " + keys_file.string() + " --trace " +
                              trace.string() + " > /dev/null";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 3) << "the script ends at the title of game " << GAMES + 1;

  std::ifstream in(trace);
  std::map<std::string, int> opened, closed;
  int open_now = 0, most_open = 0;
  for (std::string line; std::getline(in, line);) {
    const bool open = line.find("\"ev\":\"open\"") != std::string::npos;
    if (!open && line.find("\"ev\":\"close\"") == std::string::npos) continue;
    const size_t at = line.find("\"file\":\"") + 8;
    const std::string file = line.substr(at, line.find('"', at) - at);
    (open ? opened : closed)[file] += 1;
    open_now += open ? 1 : -1;
    most_open = std::max(most_open, open_now);
  }
  EXPECT_EQ(opened["GAME.DAT"], GAMES + 1);
  EXPECT_EQ(closed["GAME.DAT"], GAMES);
  for (const char* file : {"CHAR.DAT", "begin.gfx"}) {
    EXPECT_EQ(opened[file], GAMES + 1) << file;
    EXPECT_EQ(closed[file], GAMES + 1) << file;
  }
  EXPECT_EQ(opened["END.gfx"], GAMES);
  EXPECT_EQ(closed["END.gfx"], GAMES);
  EXPECT_EQ(open_now, 1);
  EXPECT_EQ(most_open, 2) << "GAME.DAT and one file being read";
}
