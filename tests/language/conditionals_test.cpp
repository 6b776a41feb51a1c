#include "language/conditionals.h"

#include "fixture.h"

using namespace lang_test;
using format::args::if_cond;
using format::args::if_flags;
using format::args::text;
using format::args::words;

namespace {

enum : uint16_t {
  SETC = 3,
  GOSCR = 7,
  SETSCR = 8,
  PRINT = 20,
  IFCEE = 30,
  IFCNEE,
  IFFOEE,
  IFFAEE,
  IFFXEE,
  ENDMSG = 42
};

class Conditionals : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    files.game.verbs = {{"USE"}};
    format::Object subject = object({"SUBJECT"});
    subject.block.pictures.push_back(format::solid_picture(30, 30, 4, 4, 3));
    files.game.objects = {subject, object({"MARK"})};
  }

  // Runs the conditional on its own argument block; the nested list's marker
  // procedure sets object 2's screen to 77.
  static ProcResult run(uint16_t slot, const Bytes& b) { return internal_function(slot)(args(b, slot)); }
  static Proc mark(uint16_t screen = 77) { return {SETSCR, words({2, screen})}; }
  static bool marked() { return database.object_states[1].SCR == 77; }
  static void unmark() { database.object_states[1].SCR = 0; }
};

struct MaskCase {
  const char* name;
  uint16_t slot, mask, value;
  std::vector<uint16_t> runs_for;  // of the FLG values 0..15, those that run the list
  friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class FlagTests : public Conditionals, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(FlagTests, RunTheListExactlyWhenTheTestHolds) {
  const MaskCase& c = GetParam();
  start();
  const uint16_t resident = database.object_states[0].FLG;
  Bytes b = if_flags(1, c.mask, c.value, {mark()});
  std::vector<uint16_t> ran;
  for (uint16_t flg = 0; flg < 16; ++flg) {
    database.object_states[0].FLG = flg;
    unmark();
    EXPECT_EQ(run(c.slot, b), ProcResult::GO_ON);
    if (marked()) ran.push_back(flg);
  }
  database.object_states[0].FLG = resident;
  EXPECT_EQ(ran, c.runs_for);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedMasks, FlagTests,
    ::testing::Values(MaskCase{"HiddenSet", IFFAEE, 0x0008, 0x0008, {8, 9, 10, 11, 12, 13, 14, 15}},
                      MaskCase{"HiddenClear", IFFAEE, 0x0008, 0x0000, {0, 1, 2, 3, 4, 5, 6, 7}},
                      MaskCase{"OrCarried", IFFOEE, 0x0002, 0x0003, {1, 3}},
                      MaskCase{"XorResident", IFFXEE, 0x0001, 0x0000, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Conditionals, ConditionTests) {
  start();
  database.object_states[0].CDT = 1;
  const struct {
    uint16_t slot, value;
    bool runs;
  } cases[] = {{IFCEE, 1, true}, {IFCEE, 0, false}, {IFCNEE, 0, true}, {IFCNEE, 1, false}};
  for (const auto& c : cases) {
    unmark();
    EXPECT_EQ(run(c.slot, if_cond(1, c.value, {mark()})), ProcResult::GO_ON);
    EXPECT_EQ(marked(), c.runs) << internal_function_name(c.slot) << " " << c.value;
  }
}

TEST_F(Conditionals, NestedConditionalRunsOnlyWhenBothHold) {
  start();
  database.object_states[0].CDT = 1;
  for (uint16_t inner : {1, 0}) {
    unmark();
    Bytes b = if_cond(1, 1, {{IFCNEE, if_cond(1, inner, {mark()})}});
    EXPECT_EQ(run(IFCEE, b), ProcResult::GO_ON);
    EXPECT_EQ(marked(), inner == 0);
  }
}

TEST_F(Conditionals, MissingObjectIsASoftError) {
  start();
  const struct {
    uint16_t slot, object;
    const char* shown;
  } cases[] = {
      {IFCEE, 3, "*ERROR*: Object no 3 not exist..."},
      {IFCNEE, 0, "*ERROR*: Object no 0 not exist..."},
      {IFFOEE, 3, "*ERROR*: Object no 3 not exist..."},
      {IFFAEE, 3, "*ERROR*: Object no 3 not exist.."},
      {IFFXEE, 65535, "*ERROR*: Object no 65535 not exist..."},
  };
  for (const auto& c : cases) {
    clear_text_window();
    unmark();
    Bytes b = c.slot <= IFCNEE ? if_cond(c.object, 0, {mark()}) : if_flags(c.object, 0, 0, {mark()});
    EXPECT_EQ(run(c.slot, b), ProcResult::GO_ON);
    EXPECT_FALSE(marked());
    EXPECT_EQ(line(TEXT_WINDOW_TOP), c.shown);
    EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP + LINE_STEP);
  }
}

TEST_F(Conditionals, FirstNonzeroNestedResultLeavesAtOnce) {
  start();
  // n = 0 runs nothing, whatever the test gives.
  EXPECT_EQ(run(IFFOEE, if_flags(1, 0, 0xFFFF, {})), ProcResult::GO_ON);
  EXPECT_EQ(run(IFFAEE, if_flags(1, 0, 0, {})), ProcResult::GO_ON);

  // -1 from the second of three entries.
  unmark();
  Bytes stop = if_flags(1, 0, 0, {mark(5), {GOSCR, words({0xFFFF})}, mark()});
  EXPECT_EQ(run(IFFAEE, stop), ProcResult::STOP);
  EXPECT_EQ(database.object_states[1].SCR, 5);

  // 1 (Retry in the end-message box) is handed up, the list is not resumed.
  headless::set_random_words({0});
  headless::push_key(key::ENTER);
  unmark();
  Bytes retry = if_flags(1, 0, 0, {{ENDMSG, {}}, mark()});
  EXPECT_EQ(run(IFFAEE, retry), ProcResult::RESTART);
  EXPECT_FALSE(marked());
}

// Through the runner: a 1 from inside a conditional restarts the command's
// own list, and a 2 from two levels down ends the game.
TEST_F(Conditionals, ResultsActOnTheCommandsList) {
  files.game.objects[0].block.commands = {
      {1,
       0,
       0,
       {{PRINT, text("A\n\r")},
        {IFCEE, if_cond(1, 0, {{IFFAEE, if_flags(1, 0, 0, {{SETC, words({1, 1})}, {ENDMSG, {}}})}})},
        {PRINT, text("B\n\r")}}}};
  start();
  headless::set_random_words({0});
  // First round: CDT 0, the box: Retry. Second round: CDT 1, the test fails, B.
  headless::push_key(key::ENTER);
  EXPECT_EQ(type("USE SUBJECT"), CommandEnd::PLAY_ON);
  EXPECT_EQ(window(), (std::vector<std::string>{"A", "A", "B", "", "", "", ""}));
  // Third: back to condition 0, Forget it.
  database.object_states[0].CDT = 0;
  move_text_cursor(session.text_x, TEXT_WINDOW_TOP);
  headless::push_key(key::UP);
  headless::push_key(key::ENTER);
  EXPECT_EQ(type("USE SUBJECT"), CommandEnd::GAME_OVER);
}

struct EmptySlotCase {
  uint16_t slot;
  uint16_t number;
  const char* message;
};

TEST_F(Conditionals, EmptySlotInANestedListIsFatal) {
  start();
  const EmptySlotCase cases[] = {
      {IFCEE, 9, "while in in_p_ifcee\n"},
      {IFCNEE, 0, "while in in_p_ifcnee\n"},
      {IFFOEE, 44, "while in in_p_iffoee\n"},
      // i, then the words at 4i .. 4i + 6: entry 1, then entry 2's number and offset.
      {IFFAEE, 21, "while in in_p_iffaee\n2,8,16,21,20\n"},
      {IFFXEE, 1, "while in in_p_iffxee\n"},
  };
  for (const EmptySlotCase& c : cases) {
    // Each test holds for CDT 0 and FLG 1.
    const std::vector<Proc> list{mark(), {c.number, {}}};
    Bytes b = c.slot == IFCEE    ? if_cond(1, 0, list)
              : c.slot == IFCNEE ? if_cond(1, 1, list)
              : c.slot == IFFOEE ? if_flags(1, 0xFFFF, 0xFFFF, list)
              : c.slot == IFFAEE ? if_flags(1, 0, 0, list)
                                 : if_flags(1, 1, 0, list);
    database.object_states[0].FLG = 1;
    std::string expected = "^\\*\\*\\*\\*Data file error: Reference to non existing internal function " +
                           std::to_string(c.number) + "\n" + c.message + "\\[mode 3\\]$";
    EXPECT_FATAL(run(c.slot, b), 1, expected);
  }
}

// A nested entry that leads back to its own conditional.
TEST_F(Conditionals, ListLeadingBackIntoItselfIsFatal) {
  start();
  Bytes b = if_cond(1, 0, {{IFCEE, {}}});
  format::put_u16(b, 8, 0);  // entry 1's offset: the conditional itself
  EXPECT_FATAL(
      run(IFCEE, b), 1,
      "^Data file error: procedures nested more than 64 levels deep \\(object 1, command 0, procedure 0, "
      "in in_p_ifcee\\)\n\\[mode 3\\]$");
}

// The kit's check refuses data at the same depth: keep the two in step.
TEST_F(Conditionals, SixtyFourLevelsRunAndTheSixtyFifthIsFatal) {
  start();
  Proc inner = mark();
  for (unsigned i = 1; i < MAX_NESTING; ++i) inner = {IFCEE, if_cond(1, 0, {inner})};
  Bytes b = if_cond(1, 0, {inner});  // the mark runs 64 levels below this list
  EXPECT_EQ(run(IFCEE, b), ProcResult::GO_ON);
  EXPECT_TRUE(marked());
  EXPECT_FATAL(run(IFCEE, if_cond(1, 0, {{IFCEE, b}})), 1,
               "^Data file error: procedures nested more than 64 levels deep");
}

TEST_F(Conditionals, NestedOffsetOutsideTheBlockIsFatal) {
  start();
  Bytes b = if_cond(1, 0, {{PRINT, text("X")}});
  format::put_u16(b, 8, uint16_t(b.size()));
  EXPECT_FATAL(run(IFCEE, b), 1,
               "^Data file error: argument outside the object block \\(object 1, command 0, procedure 0, in "
               "in_p_print\\)\n\\[mode 3\\]$");
  Bytes count_too_large = if_cond(1, 0, {});
  format::put_u16(count_too_large, 4, 1);
  EXPECT_FATAL(run(IFCEE, count_too_large), 1, "^Data file error: argument outside the object block");
}

}  // namespace
