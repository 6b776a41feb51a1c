/*
 * Gives load_database a game folder, whole or damaged, and checks the code it returns, the display
 * mode it leaves and what it still holds. Each case starts from a good folder and spoils
 * GAME.DAT's bytes, the files on disk or both. The mode tells how far loading came: damage met in
 * the header, palette or font leaves text mode, damage met in the tables leaves graphics. The
 * other tests compare the loaded tables with what the builder wrote, and count memory and open
 * files over failed and repeated loads.
 */
#include <functional>

#include "fixture.h"

constexpr int TEXT_MODE = 3, GRAPHICS = 0x13;

struct LoadCase {
  const char* name;
  std::function<void(const test_support::GameDir&, Bytes&)> spoil;  // GAME.DAT's bytes, or the folder
  Load code;
  int mode;  // the display when load_database returns
};
static void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadDatabase : public DatabaseTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadDatabase, GivesItsCodeWithTheDisplayWhereItStands) {
  const LoadCase& c = GetParam();
  files.game = small_game();
  dir.write_all(files);
  Bytes game = files.game.bytes();
  c.spoil(dir, game);
  // NoGameFile removes the file and empties the bytes; without this check an empty GAME.DAT would
  // be written in its place.
  if (!game.empty()) dir.write("GAME.DAT", game);
  // Counted just before the load, so a failed load must come back to exactly this number. After a
  // good load the tables stay allocated until TearDown releases them.
  unsigned allocations = headless::live_allocations();

  EXPECT_EQ(load_database(), c.code);
  EXPECT_EQ(current_video_mode(), c.mode);
  if (c.code == Load::OK) {
    EXPECT_EQ(headless::open_files(), 1u) << "GAME.DAT stays open";
  } else {
    EXPECT_EQ(headless::open_files(), 0u) << "a failed load closes what it opened";
    EXPECT_EQ(headless::live_allocations(), allocations) << "and frees what it took";
  }
}

static auto set_u16(size_t at, uint16_t v) {
  return [=](const test_support::GameDir&, Bytes& b) { format::put_u16(b, at, v); };
}
static auto set_u32(size_t at, uint32_t v) {
  return [=](const test_support::GameDir&, Bytes& b) { format::put_u32(b, at, v); };
}

// Several values sit right at a limit: 21 bytes are one short of the header, and 9099 one short of
// CHAR.DAT's 91 slots of 100 bytes. A count or size of 0 is answered with NO_MEMORY, after the
// switch to graphics.
INSTANTIATE_TEST_SUITE_P(
    Codes, LoadDatabase,
    ::testing::Values(
        LoadCase{"Loads", [](auto&, Bytes&) {}, Load::OK, GRAPHICS},
        LoadCase{"NoGameFile",
                 [](const test_support::GameDir& d, Bytes& b) {
                   d.remove("GAME.DAT");
                   b.clear();
                 },
                 Load::OPEN_FAILED, TEXT_MODE},
        LoadCase{"ShortHeader", [](auto&, Bytes& b) { b.resize(21); }, Load::READ_FAILED, TEXT_MODE},
        LoadCase{"NotDS", [](auto&, Bytes& b) { b[1] = 'T'; }, Load::BAD_MAGIC, TEXT_MODE},
        // Only the header: the palette read fails before CHAR.DAT is looked at.
        LoadCase{"OnlyTheHeader",
                 [](const test_support::GameDir& d, Bytes& b) {
                   b.resize(22);
                   d.remove("CHAR.DAT");
                 },
                 Load::READ_FAILED, TEXT_MODE},
        LoadCase{"PaletteBeyondTheEnd", set_u32(format::HDR_PAL_OFFSET, 0x7FFFFFF0), Load::READ_FAILED,
                 TEXT_MODE},
        LoadCase{"NoCharFile", [](const test_support::GameDir& d, Bytes&) { d.remove("CHAR.DAT"); },
                 Load::FONT_OPEN_FAILED, TEXT_MODE},
        LoadCase{"ShortCharFile",
                 [](const test_support::GameDir& d, Bytes&) { d.write("CHAR.DAT", Bytes(9099, 1)); },
                 Load::FONT_SHORT, TEXT_MODE},
        LoadCase{"NoObjects", set_u16(format::HDR_OBJ_NO, 0), Load::NO_MEMORY, GRAPHICS},
        LoadCase{"NoScreens", set_u16(format::HDR_SCR_NO, 0), Load::NO_MEMORY, GRAPHICS},
        LoadCase{"NoVocabulary", set_u32(format::HDR_COMM_SIZE, 0), Load::NO_MEMORY, GRAPHICS},
        LoadCase{"StatesBeyondTheEnd", set_u32(format::HDR_OBJ_PTR, 0x7FFFFFF0), Load::READ_FAILED, GRAPHICS},
        LoadCase{"ScreenTableBeyondTheEnd", set_u16(format::HDR_SCR_NO, 65535), Load::READ_FAILED, GRAPHICS},
        LoadCase{"VocabularyBeyondTheEnd", set_u32(format::HDR_COMM_OFFSET, 0x7FFFFFF0), Load::READ_FAILED,
                 GRAPHICS},
        LoadCase{"VocabularyLongerThanTheFile",
                 [](auto&, Bytes& b) {
                   // 65535 is the largest size the header check lets through, and the offset lies
                   // inside the file. The read therefore starts well but finds only 100 bytes.
                   format::put_u32(b, format::HDR_COMM_SIZE, 65535);
                   format::put_u32(b, format::HDR_COMM_OFFSET, uint32_t(b.size() - 100));
                 },
                 Load::READ_FAILED, GRAPHICS},
        // No vocabulary can be larger: the header is damaged, and nothing is
        // asked of the memory or the display for it.
        LoadCase{"VocabularyAbove65535", set_u32(format::HDR_COMM_SIZE, 65536), Load::BAD_MAGIC, TEXT_MODE},
        LoadCase{"VocabularyOf4GB", set_u32(format::HDR_COMM_SIZE, 0xFFFFFFFF), Load::BAD_MAGIC, TEXT_MODE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, AllFiveTablesAreTriedBeforeAnAllocationFailureIsReported) {
  write(small_game());
  // The counter runs on through the whole test, so only the difference belongs to this load.
  // Giving up at the failed second table would make 2 calls instead of 5; the four tables that did
  // get memory must be freed again.
  unsigned calls = headless::alloc_calls();
  headless::set_fail_alloc(2);  // object_files
  EXPECT_EQ(load_database(), Load::NO_MEMORY);
  EXPECT_EQ(headless::alloc_calls() - calls, 5u);
  EXPECT_EQ(headless::live_allocations(), 0u);
}

TEST_F(DatabaseTest, TablesComeFromTheFile) {
  Game g = small_game();
  // A negative number shows that SCR is read as signed.
  g.objects[1].scr = -7;
  g.objects[1].flg = 0x8000 | format::FLG_RESIDENT | format::FLG_HIDDEN;  // a stored resident bit is dropped
  g.objects[1].cdt = 3;
  write_and_load(g);
  EXPECT_EQ(database.game_header.OBJ_NO, 2);
  EXPECT_EQ(database.game_header.SCR_NO, 3);
  EXPECT_EQ(database.object_states[1].SCR, -7);
  EXPECT_EQ(database.object_states[1].FLG, 0x8000 | format::FLG_HIDDEN);
  EXPECT_EQ(database.object_states[1].CDT, 3);
  for (int i = 0; i < 2; ++i) {
    // write filled layout from the same game, so these are the places where the builder really put
    // the blocks.
    EXPECT_EQ(database.object_files[i].offset, layout.objects[size_t(i)].offset);
    EXPECT_EQ(database.object_files[i].paragraphs, layout.objects[size_t(i)].paragraphs);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(database.screen_files[i].offset, layout.screens[size_t(i)].offset);
  format::ByteView v = vocabulary();
  EXPECT_EQ(Bytes(v.data, v.data + v.size), format::vocabulary_bytes(g.verbs));
  EXPECT_EQ(std::memcmp(database.font, files.font.data(), format::FONT_BYTES), 0);
}

// Every game gives back what it took, so that games can follow each other
// for as long as the player likes.
TEST_F(DatabaseTest, GamesInARowLeaveNoFileOpenAndNoMemoryTaken) {
  Game g = small_game();
  // Being carried, it is loaded on screen 0 and on screens 1 and 2, between which the loop
  // alternates. Each round thus has object blocks to free besides the pictures and tables.
  g.objects.push_back(object_at(1, format::FLG_CARRIED, 90, 10, 22));
  write(g);
  unsigned allocations = headless::live_allocations();
  for (int game = 0; game < 100; ++game) {
    ASSERT_EQ(load_database(), Load::OK);
    ASSERT_EQ(change_screen(0), BlockRead::OK);
    free_screen();
    ASSERT_EQ(change_screen(int16_t(1 + game % 2)), BlockRead::OK);
    free_screen();
    release_database();
    ASSERT_EQ(headless::open_files(), 0u) << "game " << game;
    ASSERT_EQ(headless::live_allocations(), allocations) << "game " << game;
  }
  EXPECT_EQ(headless::live_bytes(), 0u);
}
