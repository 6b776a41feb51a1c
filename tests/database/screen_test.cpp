/*
 * Enters screens of small built games and checks which object blocks are in memory, what is drawn,
 * how the palette fades and what a failed change leaves behind. change_screen loads the blocks it
 * needs, marks their objects resident and draws; free_screen gives the memory back and clears the
 * marks, so each further change in a test follows a free_screen. Results are read from the shared
 * database and session state, from video memory and the palette, and from the headless machine's
 * counts of frames and allocations.
 */
#include "display/picture.h"
#include "fixture.h"

using format::FLG_CARRIED;
using format::FLG_HIDDEN;
using format::FLG_NOT_GLOBAL;
using format::FLG_RESIDENT;

namespace {

// Objects are numbered from 1, as in object_block and the other accessors, but the state table
// starts at 0, so k must be at least 1.
uint16_t flags(int k) { return database.object_states[k - 1].FLG; }
bool resident(int k) { return flags(k) & FLG_RESIDENT; }

struct ResidencyCase {
  const char* name;
  int16_t scr;
  uint16_t flg;
  bool on_screen_1, on_screen_2;  // resident after entering screen 1, screen 2
};
void PrintTo(const ResidencyCase& c, std::ostream* os) { *os << c.name; }

class Residency : public DatabaseTest, public ::testing::WithParamInterface<ResidencyCase> {};

TEST_P(Residency, FollowsTheScreenAndWhatIsCarried) {
  const ResidencyCase& c = GetParam();
  Game g = small_game();
  // Becomes object 3. Objects 1 and 2 are on screen 0 and not carried, so on screens 1 and 2 this
  // one alone can add a block.
  g.objects.push_back(object_at(c.scr, c.flg, 100, 20, 30));
  write_and_load(g);
  unsigned allocs = headless::live_allocations();
  ASSERT_EQ(change_screen(1), BlockRead::OK);
  EXPECT_EQ(resident(3), c.on_screen_1);
  EXPECT_FALSE(resident(1));
  // Each resident block and the screen picture: one allocation each, so an
  // object both on the screen and carried is loaded once.
  EXPECT_EQ(headless::live_allocations() - allocs, 1u + c.on_screen_1);
  EXPECT_EQ(object_block(3).empty(), !c.on_screen_1);
  free_screen();
  ASSERT_EQ(change_screen(2), BlockRead::OK);
  EXPECT_EQ(resident(3), c.on_screen_2);
  free_screen();
  EXPECT_FALSE(resident(3));
  EXPECT_EQ(flags(3), c.flg) << "free_screen keeps every other bit";
  EXPECT_EQ(headless::live_allocations(), allocs);
}

// FLG_NOT_GLOBAL ties a carried object to its own screen: it is loaded on screen 1 but not on
// screen 2, while one that is just carried is loaded on both.
INSTANTIATE_TEST_SUITE_P(
    Objects, Residency,
    ::testing::Values(ResidencyCase{"OnItsScreen", 1, 0x4000, true, false},
                      ResidencyCase{"Carried", 0, FLG_CARRIED, true, true},
                      ResidencyCase{"CarriedOnItsScreen", 1, FLG_CARRIED, true, true},
                      ResidencyCase{"CarriedNotGlobal", 1, FLG_CARRIED | FLG_NOT_GLOBAL, true, false},
                      ResidencyCase{"NotGlobalElsewhere", 0, FLG_CARRIED | FLG_NOT_GLOBAL, false, false},
                      ResidencyCase{"NoScreenAtAll", -1, FLG_HIDDEN, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, ResidentBlocksAnswerThroughTheirAccessors) {
  Game g = small_game();
  Object& o = g.objects[1];
  o.block.pictures.push_back(solid_picture(60, 10, 4, 4, 40));
  // Conditions 0 and 2 share the first picture, condition 1 takes the 4 by 4 one. With cdt at 1,
  // current_picture must give the latter: 8 bytes ahead of the pixels and 16 pixels, 24 in all.
  o.block.condition_picture = {0, 1, 0};
  o.block.names = {"LAMP", "OLD LAMP"};
  o.block.commands = {{1, 0, 0, {{20, format::args::text("One\n\r")}, {39, {}}}}, {1, 2, 0, {}}};
  o.cdt = 1;
  write_and_load(g);
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  format::ByteView block = object_block(2);
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(condition_picture(2, 0).data, condition_picture(2, 2).data) << "a shared picture";
  EXPECT_EQ(current_picture(2).data, condition_picture(2, 1).data);
  EXPECT_EQ(current_picture(2).size, 8u + 16u);
  EXPECT_TRUE(condition_picture(2, 3).empty()) << "above MAX_COND";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name_list(2).data)), "LAMP");
  uint16_t count = 0;
  ASSERT_TRUE(format::read_u16(command_list(2), 0, count));
  EXPECT_EQ(count, 2);
  uint32_t record = 0, args = 0;
  // The offset counts from the start of the object's block, so it can index block.data. Commands
  // count from 0, so with two of them index 2 is refused.
  ASSERT_TRUE(command_record_offset(2, 1, record));
  EXPECT_EQ(block.data[record + 2], 2) << "OBJ2 of the second command";
  EXPECT_FALSE(command_record_offset(2, 2, record));
  ASSERT_TRUE(argument_offset(2, 0, 0, args));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data + args)), "One\n\r");
  // Procedure 39 has no arguments, yet its entry has an offset and the call succeeds. The second
  // command has no procedures, so its entry 0 is already the closing one and is refused below.
  EXPECT_TRUE(argument_offset(2, 0, 1, args));
  EXPECT_FALSE(argument_offset(2, 0, 2, args)) << "the closing entry has no arguments";
  EXPECT_FALSE(argument_offset(2, 1, 0, args));
  free_screen();
  // block still points at the freed memory and must not be read from here on.
  EXPECT_TRUE(object_block(2).empty());
  EXPECT_TRUE(current_picture(2).empty());
  EXPECT_FALSE(argument_offset(2, 0, 0, args));
}

// Objects 1 and 2 overlap at x 55..59; a hidden, a carried and one whose
// condition has no picture lie on top of them and are not seen.
Game overlapping() {
  Game g = small_game();
  // The squares are 10 wide, so x 52 shows object 1 alone, 57 both and 62 object 2 alone. If one
  // of objects 3 to 5 were drawn, its colour 22, 23 or 24 would replace 20 at x 52.
  g.objects = {object_at(0, 0, 50, 10, 20), object_at(0, 0, 55, 10, 21), object_at(0, FLG_HIDDEN, 50, 10, 22),
               object_at(0, FLG_CARRIED, 50, 10, 23), object_at(0, 0, 50, 10, 24)};
  g.objects[4].cdt = 5;
  return g;
}

TEST_F(DatabaseTest, HigherObjectsCoverLowerOnesAfterAChangeAndAfterARedraw) {
  write_and_load(overlapping());
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  // The first round checks what change_screen drew, the second what redraw_screen drew on the
  // cleared display.
  for (int redraw = 0; redraw < 2; ++redraw) {
    EXPECT_EQ(pixel(0, 0), 1) << "background";
    EXPECT_EQ(pixel(52, 12), 20);
    EXPECT_EQ(pixel(57, 12), 21) << "object 2 over object 1";
    EXPECT_EQ(pixel(62, 12), 21);
    EXPECT_TRUE(resident(3) && resident(4) && resident(5));
    clear_video(65535);
    redraw_screen();
  }
}

TEST_F(DatabaseTest, RedrawShowsAnObjectMovedAwayUntilTheNextChange) {
  write_and_load(overlapping());
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  // The block stays resident, and redraw_screen still draws it whatever SCR says. After
  // free_screen the next change no longer loads it, which uncovers the background at x 62 and
  // object 1 at x 57.
  database.object_states[1].SCR = 2;
  redraw_screen();
  EXPECT_EQ(pixel(62, 12), 21);
  free_screen();
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  EXPECT_EQ(pixel(62, 12), 1);
  EXPECT_EQ(pixel(57, 12), 20);
}

TEST_F(DatabaseTest, ChangeScreenDrawsOnlyTheObjectsOfItsScreen) {
  // A carried object is drawn nowhere; one of another screen only there.
  Game g = small_game();
  // Both squares lie in the same place and object 2 has the higher number, so drawing it too would
  // turn the pixel from 20 to 21.
  g.objects = {object_at(1, 0, 50, 10, 20), object_at(0, 0, 50, 10, 21)};
  write_and_load(g);
  ASSERT_EQ(change_screen(1), BlockRead::OK);
  EXPECT_EQ(pixel(52, 12), 20);
  EXPECT_EQ(pixel(0, 0), 2);
}

// ---- fades ------------------------------------------------------------------

class Fades : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    write_and_load(small_game());
    uint8_t p[768];
    // Read before any fade: the 256 colours of 3 bytes that a finished fade-in must restore.
    dac_read(p);
    game_palette.assign(p, p + 768);
  }
  std::vector<uint8_t> game_palette;
};

TEST_F(Fades, FirstScreenAfterTheTitleOnlyFadesIn) {
  as_after_title();
  // Counting starts after the title's own fade-out, so the 64 frames are the fade-in alone. A
  // change that fades both ways takes 128.
  uint64_t frames = headless::frames();
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  EXPECT_EQ(headless::frames() - frames, 64u);
  EXPECT_EQ(dac(), game_palette);
  EXPECT_EQ(session.screen_faded, 0);
  EXPECT_EQ(session.current_screen, 0);
}

TEST_F(Fades, TheSameScreenIsRedrawnInPlace) {
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  free_screen();
  // With the display wiped, the pixel below proves that the picture was drawn again, though no
  // frame passed.
  clear_video(65535);
  uint64_t frames = headless::frames();
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  EXPECT_EQ(headless::frames(), frames);
  EXPECT_EQ(pixel(0, 0), 1);
}

TEST_F(Fades, AnotherScreenFadesOutAndIn) {
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  free_screen();
  uint64_t frames = headless::frames();
  ASSERT_EQ(change_screen(2), BlockRead::OK);
  EXPECT_EQ(headless::frames() - frames, 128u);
  EXPECT_EQ(dac(), game_palette);
  EXPECT_EQ(pixel(0, 0), 3);
  EXPECT_EQ(session.current_screen, 2);
  EXPECT_EQ(session.screen_faded, 0);
}

struct FailCase {
  const char* name;
  BlockRead code;
  unsigned fail_alloc;  // the nth allocation of the change fails; 0: none
  bool spoil_screen_offset;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class FailedChange : public DatabaseTest, public ::testing::WithParamInterface<FailCase> {};

// Stopped after the fade-out: the display stays black for the fatal message.
TEST_P(FailedChange, LeavesTheDisplayBlack) {
  const FailCase& c = GetParam();
  Game g = small_game();
  write(g);
  Bytes game = g.bytes();
  // Screen entries take 6 bytes each and follow the header, with the block offset 2 bytes in.
  // Screen 1's now points past the end of the file; the load still succeeds, and the failure comes
  // when the screen is entered.
  if (c.spoil_screen_offset) format::put_u32(game, format::HEADER_SIZE + 6 * 1 + 2, 0x7FFFFFF0);
  dir.write("GAME.DAT", game);
  ASSERT_EQ(load_database(), Load::OK);
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  free_screen();
  // Set after the first change, so that counting starts with the second. Screen 1 has no objects,
  // so its picture is the first allocation.
  headless::set_fail_alloc(c.fail_alloc);
  EXPECT_EQ(change_screen(1), c.code);
  EXPECT_EQ(dac(), std::vector<uint8_t>(768, 0));
  EXPECT_EQ(session.screen_faded, 1);
  // The number of the new screen is kept even though the change failed.
  EXPECT_EQ(session.current_screen, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedChange,
    ::testing::Values(FailCase{"ScreenPictureUnreadable", BlockRead::READ_FAILED, 0, true},
                      FailCase{"NoMemoryForTheScreenPicture", BlockRead::NO_MEMORY, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, ObjectBlockFailuresStopAtTheFailingObject) {
  Game g = small_game();
  g.objects.push_back(object_at(0, 0, 0, 0, 5));
  write(g);
  Bytes game = g.bytes();
  // After the header come three screen entries and two object entries, then 2 bytes to the offset:
  // 18 + 12 + 2 = 32.
  format::put_u32(game, format::HEADER_SIZE + 6 * 3 + 6 * 2 + 2, 0x7FFFFFF0);  // object 3's block
  dir.write("GAME.DAT", game);
  ASSERT_EQ(load_database(), Load::OK);
  EXPECT_EQ(change_screen(0), BlockRead::READ_FAILED);
  // A failed change is not undone: the blocks loaded before the failure stay until free_screen.
  EXPECT_TRUE(resident(1) && resident(2));
  EXPECT_FALSE(resident(3));
  free_screen();
  // Object blocks are loaded in ascending order and before the screen picture, so the second
  // allocation is object 2's.
  headless::set_fail_alloc(2);
  EXPECT_EQ(change_screen(0), BlockRead::NO_MEMORY);
  EXPECT_TRUE(resident(1));
  EXPECT_FALSE(resident(2));
}

}  // namespace
