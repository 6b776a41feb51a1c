// Commands that share their procedure lists: several commands pointing at one
// record, or starting inside another's list. The checks at load and the runner
// treat every command as before, and a list as long as a block can hold is
// checked and run once per entry, not once per entry and command.
#include <gtest/gtest.h>

#include "game/engine_fixture.h"
#include "language/procedures.h"
#include "support/death.h"

using namespace engine_test;

namespace {

// An object block laid out by hand: names, one setscr argument block, a
// 0 x 0 picture, then `commands` commands whose records all start at the same
// place or at `step` entries apart inside one list of `entries` entries. The
// list's entry `bad` (if any) names procedure 43, which no command may.
format::Bytes shared_block(uint16_t commands, size_t entries, size_t step, size_t bad = SIZE_MAX) {
  format::Bytes b(28, 0);
  format::put_u32(b, format::OB_COMM_PTR, 28);
  format::put_u32(b, format::OB_SCR_PTR, 20);
  const char name[] = "GAME";
  std::copy(name, name + 4, b.begin() + 10);
  format::put_u16(b, 16, 1);  // setscr object 1 to screen 0
  format::append_u16(b, commands);
  const size_t record = 2 + 2 * size_t(commands);
  for (uint16_t i = 0; i < commands; ++i) format::append_u16(b, uint16_t(record + 6 * step * i));
  format::append_u16(b, 1);  // verb 1, no second object, Rsv
  format::append_u16(b, 0);
  format::append_u16(b, 0);
  for (size_t p = 0; p < entries; ++p) {
    format::append_u16(b, p == bad ? 43 : 8);
    format::append_u32(b, 16);
  }
  format::append_u16(b, 0);
  while (b.size() % 16) b.push_back(0);
  return b;
}

test_support::GameFiles game_with(format::Bytes block) {
  test_support::GameFiles files;
  files.game.verbs = {{"WIN"}};
  files.game.screens = {format::solid_picture(0, 0, 320, 109, 1)};
  format::Object o;
  o.raw_block = std::move(block);
  files.game.objects = {o};
  return files;
}

class SharedLists : public ::testing::Test {
 protected:
  void load(const format::Bytes& block) {
    dir.write_all(game_with(block));
    in.reset();
    in = std::make_unique<test_support::InDir>(dir.path());
    fresh_process();
    ASSERT_EQ(load_database(), Load::OK);
  }
  void TearDown() override {
    free_screen();
    release_database();
    in.reset();
  }
  test_support::GameDir dir;
  std::unique_ptr<test_support::InDir> in;
};

}  // namespace

TEST_F(SharedLists, ABadEntryIsReportedForTheFirstCommandThatReachesIt) {
  struct Case {
    uint16_t commands;
    size_t step, bad;
    const char* message;
  } cases[] = {
      {3, 0, 4, "COMM_NO too large for object 1, command 0, proc 4\n"},
      // Command 2 starts at entry 4: the bad entry 5 is its entry 1, and
      // commands 0 and 1 reach it at 5 and 3.
      {3, 2, 5, "COMM_NO too large for object 1, command 0, proc 5\n"},
  };
  for (const Case& c : cases) {
    load(shared_block(c.commands, 8, c.step, c.bad));
    EXPECT_FATAL(change_screen(0), 1, "^" + std::string(c.message) + "\\[mode 3\\]$");
    free_screen();
    release_database();
  }
}

TEST_F(SharedLists, ListsAsLongAsTheLargestBlockAreCheckedAndRunToTheirEnd) {
  // 7,000 commands, each starting one entry further into one list of
  // 160,000 entries (records lie within 64 KB of the command list): a block
  // of almost 1 MB, nearly the most paragraphs an entry can give.
  load(shared_block(7000, 160000, 1));
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  database.object_states[0].SCR = 7;
  EXPECT_EQ(run_command(1, 6999), CommandEnd::PLAY_ON);
  EXPECT_EQ(database.object_states[0].SCR, 0) << "the list ran";
  database.object_states[0].SCR = 7;
  EXPECT_EQ(run_command(1, 0), CommandEnd::PLAY_ON);
  EXPECT_EQ(database.object_states[0].SCR, 0);
}
