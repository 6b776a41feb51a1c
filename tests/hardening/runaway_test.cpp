// Data that would make the engine or the kit work without end: nested lists
// whose entries share the list below them, so that every level doubles the
// work while the nesting stays shallow. The engine stops with a data error,
// check reports it, dump finishes.
#include <gtest/gtest.h>

#include <sstream>

#include "game/engine_fixture.h"
#include "gamefile.h"
#include "kit.h"
#include "language/procedures.h"
#include "support/death.h"

using namespace engine_test;

namespace {

constexpr uint16_t IFCEE = 30, PRINT = 20;

// Object 1's block: command 0 runs a chain of `levels` in_p_ifcee blocks on
// object 1 being in condition 0 (it is), each with two nested entries that
// both lead to the next block; the last one prints.
format::Bytes doubling_block(int levels) {
  format::Bytes b(16, 0);
  format::put_u32(b, format::OB_SCR_PTR, 16);  // a 0 x 0 picture at 16
  const char name[] = "GAME";
  std::copy(name, name + 4, b.begin() + 10);
  b.resize(24, 0);
  const size_t list = b.size();
  format::put_u32(b, format::OB_COMM_PTR, uint32_t(list));
  format::append_u16(b, 1);  // one command, its record right after
  format::append_u16(b, 4);
  format::append_u16(b, 1);  // verb 1, no second object, Rsv
  format::append_u16(b, 0);
  format::append_u16(b, 0);
  format::append_u16(b, IFCEE);
  format::append_u32(b, uint32_t(list + 22));  // the chain, after this entry and the 0 entry
  format::append_u16(b, 0);
  format::append_u32(b, 0);
  constexpr uint16_t LEVEL = 14;  // object, value, count, two entries
  for (int i = 0; i < levels; ++i) {
    for (uint16_t w : {uint16_t(1), uint16_t(0), uint16_t(2), IFCEE, LEVEL, IFCEE, LEVEL})
      format::append_u16(b, w);
  }
  for (uint16_t w : {uint16_t(1), uint16_t(0), uint16_t(1), PRINT, uint16_t(10)}) format::append_u16(b, w);
  for (char c : std::string("x")) b.push_back(uint8_t(c));
  b.push_back(0);
  while (b.size() % 16) b.push_back(0);
  return b;
}

test_support::GameFiles doubling_game(int levels) {
  test_support::GameFiles files;
  files.game.verbs = {{"RUN"}};
  files.game.screens = {format::solid_picture(0, 0, 320, 109, 1)};
  format::Object o;
  o.raw_block = doubling_block(levels);
  files.game.objects = {o};
  return files;
}

}  // namespace

TEST(Runaway, ListsSharingTheListBelowThemStopTheGameWithADataError) {
  test_support::GameDir dir;
  test_support::InDir in(dir.path());
  // Ten levels call 2 + 4 + ... + 1024 nested procedures and print 1024
  // times: allowed. Forty levels would call about 2^41.
  dir.write_all(doubling_game(10));
  fresh_process();
  ASSERT_EQ(load_database(), Load::OK);
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  EXPECT_EQ(run_command(1, 0), CommandEnd::PLAY_ON);
  free_screen();
  release_database();

  dir.write_all(doubling_game(40));
  fresh_process();
  ASSERT_EQ(load_database(), Load::OK);
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  EXPECT_FATAL(run_command(1, 0), 1,
               "^Data file error: nested lists call more than 100000 procedures \\(object 1, command 0, "
               "procedure 0, in in_p_ifcee\\)\n\\[mode 3\\]$");
  free_screen();
  release_database();
}

TEST(Runaway, CheckReportsListsSharingTheListBelowThemAndDumpFinishes) {
  test_support::GameDir dir, out;
  dir.write_all(doubling_game(40));
  std::ostringstream report, dump_err;
  EXPECT_EQ(kit::run_check(dir.path().string(), report), 1);
  EXPECT_NE(report.str().find("lead to more than 100000 procedures"), std::string::npos) << report.str();
  kit::run_dump(dir.path().string(), out.path().string(), dump_err);
  EXPECT_TRUE(std::filesystem::exists(out.path() / "game.vgs")) << dump_err.str();
}
