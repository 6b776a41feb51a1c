/*
 * Types player command lines into a small loaded game and checks what dispatch_command makes of
 * them, then how a matched command's procedure list runs. The Dispatch cases share three objects
 * with overlapping commands, which show the command chosen, the reply given when nothing fits, and
 * the debug lines split off before parsing. The Runner cases put a given list under one USE
 * command and check restart, stop, game over and fatal data errors. The game data must be complete
 * before start() writes and loads it; random words and keys are queued after start() and before
 * type().
 */
#include "fixture.h"

using namespace lang_test;
using format::args::text;
using format::args::words;

namespace {

// Verb numbers count from 1 in the order of the verbs list in SetUp, so reordering that list
// changes what these constants select.
constexpr uint16_t TAKE = 1, PUT_IN = 2, OPEN = 3;

class Dispatch : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // The byte FE parts a verb's two words, which are typed around the first object, as in PUT
    // LAMP IN BOX. The hex escape ends at I; a second word starting with A to F would be swallowed
    // by it.
    files.game.verbs = {{"TAKE"}, {"PUT\xFEIN"}, {"OPEN"}, {"EXAMINE"}, {"PUT"}};
    // Order matters here: the second TAKE must stay hidden behind the first, and the COIN variant
    // (second object 3) precedes the BOX one (2), so a search that ignored the second object would
    // print the wrong text.
    format::Object lamp = object({"LAMP"}, 0, 0x40,
                                 {
                                     {TAKE, 0, 0, {{20, text("first take\n\r")}}},
                                     {TAKE, 0, 0, {{20, text("second take\n\r")}}},
                                     {PUT_IN, 3, 0, {{20, text("into the coin\n\r")}}},
                                     {PUT_IN, 2, 0, {{20, text("into the box\n\r")}}},
                                     {OPEN, 0, 0, {}},
                                 });
    lamp.cdt = 0;
    format::Object box = object({"BOX"}, 0, 0, {{PUT_IN, 1, 0, {{20, text("box takes the lamp\n\r")}}}});
    box.block.pictures.push_back(format::solid_picture(40, 40, 4, 4, 241));
    box.cdt = 1;
    files.game.objects = {lamp, box, object({"COIN"})};
  }
};

TEST_F(Dispatch, FirstMatchingCommandOfTheFirstObjectRuns) {
  start();
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"take lamp", "first take"},
      {"PUT LAMP IN BOX", "into the box"},
      {"PUT LAMP IN COIN", "into the coin"},
      {"PUT BOX IN LAMP", "box takes the lamp"},
  };
  for (const auto& c : cases) {
    clear_text_window();
    EXPECT_EQ(type(c.typed), CommandEnd::PLAY_ON) << c.typed;
    EXPECT_EQ(line(TEXT_WINDOW_TOP), c.shown) << c.typed;
    EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP + LINE_STEP) << c.typed;
  }
}

// An empty list still counts as a match, so no reply is printed and the cursor stays put, whereas
// TAKE BOX, which has no command, gets a refusal.
TEST_F(Dispatch, EmptyListDoesNothing) {
  start();
  std::vector<uint8_t> before = frame();
  EXPECT_EQ(type("OPEN LAMP"), CommandEnd::PLAY_ON);
  EXPECT_EQ(frame(), before);
  EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP);
}

struct ReplyCase {
  const char* typed;
  uint16_t random;
  const char* shown;
};

// Every reply text, picked by random_word modulo its table's size.
TEST_F(Dispatch, RepliesComeFromTheTableOfTheResult) {
  start();
  const ReplyCase cases[] = {
      {"", 0, "Well, write something!"},
      {"   ", 6, "Hey dont just press enter!"},
      {"", 2, "Seriously??? :-))"},
      {"", 3, "No kiding..."},
      {"", 4, "Don't write so much, please..."},
      {"WALK", 0, "Sorry these verbs not allowed here!"},
      {"WALK", 1, "What are you talking about"},
      {"WALK", 2, "Hey it's just a game not a dictionary!"},
      {"WALK", 3, "Whaaaaat????"},
      {"WALK", 4, "Do you understand this?"},
      {"WALK", 5, "Sobara, ti mas les? :-))"},
      {"acf 3", 13, "Sorry i can't understand"},
      {"TAKE", 0, "What exactly is the second word?"},
      {"TAKE CAKE", 1, "What is this man?"},
      {"TAKE", 2, "You are refering to what?"},
      {"TAKE", 3, "Save the verb and rewrite..."},
      {"TAKE", 9, "This object is is...what is it?"},
      {"PUT LAMP ON BOX", 0, "What command was that?"},
      {"PUT LAMP ON BOX", 1, "Only the object seems familiar"},
      {"PUT LAMP ON BOX", 5, "Well, rewrite it..."},
      {"take  box", 0, "'TAKE BOX ' not available"},
      {"TAKE BOX", 1, "You can't do that here"},
      {"TAKE BOX", 2, "No way man...no way!"},
      {"TAKE BOX", 3, "Don't even try it"},
      {"TAKE BOX", 4, "You cant TAKE BOX"},
      {"PUT LAMP IN LAMP", 3, "Don't even try it"},
  };
  for (const ReplyCase& c : cases) {
    clear_text_window();
    // Values past the table's end prove the modulo: 6 in the five empty-line replies gives 1, 13
    // in the seven unknown-verb replies gives 6, and 5 in the three of PUT LAMP ON BOX gives 2.
    headless::set_random_words({c.random});
    EXPECT_EQ(type(c.typed), CommandEnd::PLAY_ON) << c.typed;
    EXPECT_EQ(line(TEXT_WINDOW_TOP), c.shown) << '"' << c.typed << "\" with " << c.random;
    EXPECT_EQ(session.text_x, 0) << c.typed;
    EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP + LINE_STEP) << c.typed;
  }
}

// Reads a fixed 19 cells, because line() drops trailing blanks and would hide the space: 9 for
// "You cant ", 9 for the echo and one blank cell after it.
TEST_F(Dispatch, EchoKeepsTheTrailingSpace) {
  start();
  headless::set_random_words({4});
  type("take box");
  EXPECT_EQ(last_line, "TAKE BOX ");
  // "You cant " + "TAKE BOX " + "\n\r": the cursor went to the end of the
  // echo before the line break.
  EXPECT_EQ(test_support::screen_text(video_memory(), 0, TEXT_WINDOW_TOP, 19), "You cant TAKE BOX  ");
}

struct DebugCase {
  const char* typed;
  const char* out;
};

TEST_F(Dispatch, DebugCommandsReportOnStandardOutput) {
  files.game.objects[0].block.pictures.push_back(format::solid_picture(0, 0, 16, 16, 1));  // a bigger block
  start();
  const uint16_t lamp_size = uint16_t(database.object_files[0].paragraphs * 16);
  // Kept in a named string because the case table stores only its c_str() pointer, which must stay
  // valid through the loop.
  const std::string lamp_report = "OBJ: 1, Size: " + std::to_string(lamp_size) + " bytes\n";
  const DebugCase cases[] = {
      {"ACF 1", "OBJ: 1, Flags: 65\n"},  // 0x40 and resident
      {"ACF3", "OBJ: 3, Flags: 1\n"},
      {"ACC 2 LAMP", "OBJ: 2, Cond: 1\n"},
      {"ACC\t+2", "OBJ: 2, Cond: 1\n"},
      {"ACS 1", lamp_report.c_str()},
      {"ACF 0", "ACF: no object 0 (objects are 1 to 3)\n"},
      {"ACC 4", "ACC: no object 4 (objects are 1 to 3)\n"},
      {"ACS -1", "ACS: no object -1 (objects are 1 to 3)\n"},
      {"ACF 99999999999999999999", "ACF: no object 99999999999999999999 (objects are 1 to 3)\n"},
      {"ACS +0x", "ACS: no object +0 (objects are 1 to 3)\n"},
      {"ACG 2", "ACG: no screen 2 (screens are 0 to 1)\n"},
      {"ACG -1", "ACG: no screen -1 (screens are 0 to 1)\n"},
  };
  for (const DebugCase& c : cases) {
    std::vector<uint8_t> before = frame();
    testing::internal::CaptureStdout();
    EXPECT_EQ(type(c.typed), CommandEnd::PLAY_ON);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.typed;
    // An unchanged buffer is the evidence here, since the parser would have rewritten the line
    // with a trailing space.
    EXPECT_EQ(last_line, c.typed) << "a debug command never reaches the parser";
    EXPECT_EQ(frame(), before) << c.typed;
  }
  // Not debug commands: the sentence parser gets them.
  for (const char* typed : {"acf 3", "ACF", "ACF X", " ACF 3", "ACF + 3"}) {
    // Lower case, a missing number, a letter in its place, a leading blank and a sign apart from
    // its digit each disqualify the line. Only standard output is compared, as the reply itself
    // varies with the random word.
    testing::internal::CaptureStdout();
    type(typed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << typed;
  }
}

TEST_F(Dispatch, DebugScreenChange) {
  start();
  testing::internal::CaptureStdout();
  EXPECT_EQ(type("ACG1 LAMP"), CommandEnd::PLAY_ON);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(session.current_screen, 1);
  const format::Picture second = files.game.screens[1];
  // At (10, 10) the second pattern has 16 + (3210 * 7 + 2) % 200 = 88 and the first has 87. The
  // objects' colour 240 pictures also start there, so a leftover of them would fail too.
  EXPECT_EQ(video_memory()[10 * 320 + 10], second.pixels[10 * 320 + 10]);
  EXPECT_FALSE(database.object_states[0].FLG & format::FLG_RESIDENT) << "the lamp stayed on screen 0";
}

// ---- the procedure runner ------------------------------------------------------

class Runner : public LanguageTest {
 protected:
  // Call before start(). The list becomes the lamp's only command, for verb 1 with no second
  // object.
  void command(std::vector<Proc> procs) {
    files.game.verbs = {{"USE"}};
    files.game.objects = {object({"LAMP"}, 0, 0, {{1, 0, 0, std::move(procs)}}), object({"MARK"})};
  }
};

// Enter picks Retry in the first box, so A and B print again; Down and Enter in the second box end
// the game, and C is never reached.
TEST_F(Runner, RestartGoesBackToTheFirstEntryAndGameOverStopsAtOnce) {
  command({{20, text("A\n\r")}, {20, text("B\n\r")}, {42, {}}, {20, text("C\n\r")}});
  start();
  headless::set_random_words({0});
  headless::clear_keys();
  for (uint16_t k : {key::ENTER, key::DOWN, key::ENTER}) headless::push_key(k);
  EXPECT_EQ(type("USE LAMP"), CommandEnd::GAME_OVER);
  EXPECT_EQ(window(), (std::vector<std::string>{"A", "B", "A", "B", "", "", ""}));
  EXPECT_EQ(headless::keys_left(), 0u);
}

TEST_F(Runner, StopEndsTheCommandWithoutReply) {
  // Procedure 7 with 0xFFFF returns STOP, so the empty second row shows both that B did not run
  // and that no reply was printed.
  command({{20, text("A\n\r")}, {7, words({0xFFFF})}, {20, text("B\n\r")}});
  start();
  EXPECT_EQ(type("USE LAMP"), CommandEnd::PLAY_ON);
  EXPECT_EQ(window()[0], "A");
  EXPECT_EQ(window()[1], "");
}

// 43 may not stand in a command's own list, only in a nested one.
TEST_F(Runner, VictoryEndsTheGame) {
  // Procedure 32 ORs the flags with the mask before comparing, so 0xFFFF against 0xFFFF holds for
  // whatever flags the lamp has, and the nested list runs.
  command({{32, format::args::if_flags(1, 0xFFFF, 0xFFFF, {{43, {}}})}, {20, text("never\n\r")}});
  start();
  headless::push_key(key::SPACE);
  EXPECT_EQ(type("USE LAMP"), CommandEnd::GAME_OVER);
  EXPECT_EQ(headless::keys_left(), 0u);
  EXPECT_EQ(frame(), std::vector<uint8_t>(format::SCREEN_BYTES, 0));
}

TEST_F(Runner, EmptySlotIsFatal) {
  command({{20, text("A\n\r")}, {9, words({1})}});
  start();
  EXPECT_FATAL(type("USE LAMP"), 1,
               "^Data file error: Reference to non existing internal function 9\n\\[mode 3\\]$");
}

// The second entry's text is moved to the block's last two bytes, which then
// lose their terminating zeros.
TEST_F(Runner, TextRunningOutOfTheObjectBlockIsFatal) {
  command({{20, text("A\n\r")}, {20, text("B\n\r")}});
  format::Game::Layout layout;
  Bytes file = files.game.bytes(&layout);
  const Bytes block = files.game.objects[0].block.bytes();
  // Words are stored low byte first. The command table's offset counts from the block, the
  // record's offset from that table.
  const uint32_t comm = uint32_t(block[2] | block[3] << 8);
  const uint16_t record = uint16_t(block[comm + 2] | block[comm + 3] << 8);
  const size_t start_of_block = layout.objects[0].offset, size = layout.objects[0].paragraphs * 16u;
  // The two sixes skip the command's header and its first entry, and the 2 skips the second
  // entry's procedure number, landing on its 32-bit text offset.
  format::put_u32(file, start_of_block + comm + record + 6 + 6 + 2, uint32_t(size - 2));
  file[start_of_block + size - 2] = 'x';
  file[start_of_block + size - 1] = 'y';
  dir.write_all(files);
  // Must follow write_all, which would otherwise put the intact GAME.DAT back. For the same reason
  // start() cannot be used, and its loading steps are repeated here.
  dir.write("GAME.DAT", file);
  in_dir.emplace(dir.path());
  ASSERT_EQ(load_database(), Load::OK);
  // Set before the next assertion, which may leave the test early, so that TearDown still releases
  // the database.
  loaded = true;
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  EXPECT_FATAL(
      type("USE LAMP"), 1,
      "^Data file error: text not ended inside the object block \\(object 1, command 0, procedure 1, in "
      "in_p_print\\)\n\\[mode 3\\]$");
}

}  // namespace
