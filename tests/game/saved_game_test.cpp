// A saved game in process: what a save puts back in a fresh process, and
// which builds of a game a save fits.
#include "database/saved_game.h"

#include <algorithm>
#include <cstring>

#include "database/save_files.h"
#include "display/palette.h"
#include "display/picture.h"
#include "format/save.h"
#include "game/engine_fixture.h"
#include "platform/headless/headless.h"
#include "support/files.h"
#include "support/temp_dir.h"

using namespace engine_test;

namespace {

std::vector<uint8_t> save_now() {
  std::vector<uint8_t> save(saved_game_size());
  save_game_state(save.data(), WallClock{2024, 5, 6, 7, 8});
  seal_saved_game(save.data(), save.size());
  return save;
}

std::vector<uint8_t> dac_now() {
  std::vector<uint8_t> d(768);
  dac_read(d.data());
  return d;
}

// Every part of the state a save holds comes back byte for byte, whatever
// the engine's records and the machine held before; the blocks in memory are
// those that were, not those the screen would choose.
TEST(SavedGame, PutBackInAFreshProcessItIsTheStateThatWasSaved) {
  test_support::GameFiles files = small_game();
  files.game.objects.push_back(object_on(1, 0, {"LAMP"}));
  fresh_process();
  LoadedGame game(files);
  // A state with something in every part: a typed line, history, insert
  // mode, a beep just made, an object sent away that stays in memory, and
  // colours of the game's own.
  play(keys({keys_of("look box"), {key::ENTER}, keys_of("lo"), {key::INS, key::LEFT}, keys_of("{")}));
  database.object_states[0].SCR = 1;
  database.object_states[1].CDT = 3;
  uint8_t colours[768];
  for (int i = 0; i < 768; ++i) colours[i] = uint8_t(i % 64);
  dac_write(colours);
  ASSERT_GT(session.beep_recency, 0);
  hide_caret();  // as the key loop hides it before a key acts

  const std::vector<uint8_t> save = save_now();
  const Session kept_session = session;
  const std::vector<ObjectState> kept_states(database.object_states, database.object_states + 3);
  const std::vector<uint8_t> kept_video(video_memory(), video_memory() + 65536), kept_dac = dac_now();

  for (const Arrival how : {Arrival::FADE, Arrival::AT_ONCE}) {
    free_screen();
    release_database();
    fresh_process();
    ASSERT_EQ(load_database(), Load::OK);
    ASSERT_EQ(check_saved_game({save.data(), save.size()}, SaveMatch::SAME_GAME), SaveCheck::GOOD);
    forget_row_changes();
    restore_game_state({save.data(), save.size()}, how);
    const int16_t* source = row_changes().source;
    EXPECT_TRUE(std::all_of(source, source + 200, [](int16_t s) { return s == ROW_DRAWN; }))
        << "the picture put back is drawn, as far as the way back knows";
    EXPECT_EQ(std::memcmp(&session, &kept_session, sizeof session), 0);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(database.object_states[i].SCR, kept_states[i].SCR);
      EXPECT_EQ(database.object_states[i].FLG, kept_states[i].FLG);
      EXPECT_EQ(database.object_states[i].CDT, kept_states[i].CDT);
    }
    EXPECT_FALSE(object_block(1).empty()) << "sent away, still in memory";
    EXPECT_TRUE(object_block(3).empty()) << "on another screen";
    EXPECT_FALSE(background().empty());
    EXPECT_TRUE(std::equal(kept_video.begin(), kept_video.end(), video_memory()));
    EXPECT_EQ(dac_now(), kept_dac);
  }
}

// The player's list takes a save of this very build, or of another release
// of the game (another build under the same IFID) that fits; the authors'
// tools take one of any build that fits. A build fits with the same counts,
// whatever its blocks' sizes.
TEST(SavedGame, FitsAnotherBuildOnlyWithTheSameCounts) {
  const test_support::GameFiles built = small_game();
  const std::string card(
      "<ifindex><story><identification><ifid>6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8</ifid></identification>"
      "<bibliographic><title>T</title></bibliographic></story></ifindex>");
  // Saved by the build without a card, and by the build with one.
  std::vector<uint8_t> save, save_with_ifid;
  fresh_process();
  {
    LoadedGame game(built);
    save = save_now();
    test_support::write_file(game.dir().path() / "game.iFiction", card);
    TextsError error{};
    ASSERT_EQ(load_game_card(error), CardLoad::OK) << error.message;
    save_with_ifid = save_now();
  }
  auto with_reply = [&](const char* reply) {
    test_support::GameFiles f = built;
    f.game.objects[0].block.commands = {{VERB_LOOK, 0, 0, {{20, format::args::text(reply)}}}};
    return f;
  };
  test_support::GameFiles more_objects = built;
  more_objects.game.objects.push_back(object_on(1, 0, {"LAMP"}));
  struct Case {
    const char* name;
    test_support::GameFiles files;
    SaveCheck same_game, fitting, release;  // release: both builds under one IFID, the list's match
  };
  const Case cases[] = {
      {"the same build", built, SaveCheck::GOOD, SaveCheck::GOOD, SaveCheck::GOOD},
      {"another text of the same length", with_reply("A plain bag.\n\r"), SaveCheck::OTHER_GAME,
       SaveCheck::GOOD, SaveCheck::GOOD},
      {"a longer text", with_reply("A plain box, with a lid that does not open.\n\r"), SaveCheck::OTHER_GAME,
       SaveCheck::GOOD, SaveCheck::GOOD},
      {"one more object", more_objects, SaveCheck::OTHER_GAME, SaveCheck::OTHER_GAME, SaveCheck::UNFIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_process();
    LoadedGame game(c.files);
    EXPECT_EQ(check_saved_game({save.data(), save.size()}, SaveMatch::SAME_GAME), c.same_game);
    EXPECT_EQ(check_saved_game({save.data(), save.size()}, SaveMatch::FITTING), c.fitting);
    EXPECT_EQ(check_saved_game({save_with_ifid.data(), save_with_ifid.size()}, SaveMatch::SAME_GAME),
              c.same_game)
        << "a save with an IFID, in a game without one";
    test_support::write_file(game.dir().path() / "game.iFiction", card);
    TextsError error{};
    ASSERT_EQ(load_game_card(error), CardLoad::OK) << error.message;
    EXPECT_EQ(check_saved_game({save_with_ifid.data(), save_with_ifid.size()}, SaveMatch::SAME_GAME),
              c.release);
    EXPECT_EQ(check_save_bytes({save_with_ifid.data(), save_with_ifid.size()}),
              c.release == SaveCheck::GOOD    ? SlotRead::GOOD
              : c.release == SaveCheck::UNFIT ? SlotRead::UNFIT
                                              : SlotRead::OTHER_GAME)
        << "as the page checks an imported save";
  }
}

// A save that comes from elsewhere than the slots is judged as the load list
// judges the same bytes in a slot, so that nothing F8 would refuse gets in.
TEST(SavedGame, BytesFromElsewhereAreJudgedAsTheSameFileInASlot) {
  fresh_process();
  LoadedGame game(small_game());
  const test_support::TempDir saves;
  headless::set_save_dir(saves.path().string(), false);
  const std::vector<uint8_t> good = save_now();
  const format::SaveLayout l = format::save_layout(database.game_header.SCR_NO, database.game_header.OBJ_NO);
  auto changed = [&](size_t at, uint8_t value, bool seal) {
    std::vector<uint8_t> v = good;
    v[at] = value;
    if (seal) format::store_u32(v.data() + format::SH_CHECKSUM, format::save_checksum({v.data(), v.size()}));
    return v;
  };
  // The first layout, as this build's save would have been written in it.
  std::vector<uint8_t> first_layout = good;
  first_layout.erase(first_layout.begin() + format::SAVE_HEADER_SIZE_1,
                     first_layout.begin() + format::SAVE_HEADER_SIZE);
  format::store_u16(first_layout.data() + format::SH_VERSION, format::SAVE_VERSION_1);
  format::store_u16(first_layout.data() + format::SH_HEADER_SIZE, format::SAVE_HEADER_SIZE_1);
  format::store_u32(first_layout.data() + format::SH_FILE_SIZE, uint32_t(first_layout.size()));
  format::store_u32(first_layout.data() + format::SH_CHECKSUM,
                    format::save_checksum({first_layout.data(), first_layout.size()}));
  std::vector<uint8_t> room_without_end = good;
  std::fill_n(room_without_end.begin() + format::SH_ROOM, format::SAVE_ROOM_BYTES, uint8_t('A'));
  format::store_u32(room_without_end.data() + format::SH_CHECKSUM,
                    format::save_checksum({room_without_end.data(), room_without_end.size()}));
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    SlotRead read;
  };
  const Case cases[] = {
      {"as it was made", good, SlotRead::GOOD},
      {"in the first layout", first_layout, SlotRead::GOOD},
      {"a newer layout", changed(format::SH_VERSION, format::SAVE_VERSION_NAMED + 1, true),
       SlotRead::OTHER_VERSION},
      {"a byte past the header changed", changed(l.video + 100, uint8_t(good[l.video + 100] ^ 1), false),
       SlotRead::DAMAGED},
      {"cut short", {good.begin(), good.begin() + std::ptrdiff_t(l.video)}, SlotRead::DAMAGED},
      {"a byte longer", longer, SlotRead::DAMAGED},
      {"no more than a header", {good.begin(), good.begin() + format::SAVE_HEADER_SIZE}, SlotRead::DAMAGED},
      {"a size no game's save has", changed(format::SH_FILE_SIZE + 3, 0x7F, true), SlotRead::DAMAGED},
      {"an older layout", changed(format::SH_VERSION, 0, true), SlotRead::OTHER_VERSION},
      {"another game's", changed(format::SH_GAME_ID, uint8_t(good[format::SH_GAME_ID] ^ 1), true),
       SlotRead::OTHER_GAME},
      {"a state no game can be in", changed(l.session + format::SS_CURSOR_COLUMN, 45, true),
       SlotRead::DAMAGED},
      {"a line break in the room's name", changed(format::SH_ROOM + 1, '\n', true), SlotRead::DAMAGED},
      {"a room's name without its end", room_without_end, SlotRead::DAMAGED},
      {"a release's name of other letters", changed(format::SH_RELEASE, '/', true), SlotRead::DAMAGED},
      {"an IFID of other letters", changed(format::SH_IFID + 3, ' ', true), SlotRead::DAMAGED},
      {"no save at all", {'h', 'e', 'l', 'l', 'o'}, SlotRead::DAMAGED},
  };
  const std::string folder = format::fingerprint_text(game_id());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(save_write(folder.c_str(), "slot1.sav", c.bytes.data(), c.bytes.size(), false));
    uint8_t* read = nullptr;
    size_t size = 0;
    EXPECT_EQ(read_slot(1, read, size), c.read);
    mem_free(read);
    EXPECT_EQ(check_save_bytes({c.bytes.data(), c.bytes.size()}), c.read);
  }
}

// A build with its source's names writes them after the DAC, and a save
// whose names do not say exactly one for each screen and object is damaged.
TEST(SavedGame, TheNamesAfterTheStateAreCheckedWithIt) {
  using namespace std::string_literals;
  fresh_process();
  LoadedGame game(small_game());
  database.names = {{"cell", "yard"}, {"box", "game"}};
  const std::vector<uint8_t> good = save_now();
  const std::string names = "cell\0yard\0box\0game\0"s;
  ASSERT_EQ(std::string(good.end() - std::ptrdiff_t(names.size()), good.end()), names);
  uint16_t version = 0;
  format::read_u16({good.data(), good.size()}, format::SH_VERSION, version);
  EXPECT_EQ(version, format::SAVE_VERSION_NAMED);
  auto with_names = [&](const std::string& other) {
    std::vector<uint8_t> v(good.begin(), good.end() - std::ptrdiff_t(names.size()));
    v.insert(v.end(), other.begin(), other.end());
    format::store_u32(v.data() + format::SH_FILE_SIZE, uint32_t(v.size()));
    format::store_u32(v.data() + format::SH_CHECKSUM, format::save_checksum({v.data(), v.size()}));
    return v;
  };
  struct Case {
    const char* name;
    std::string names;
    SlotRead read;
  };
  const Case cases[] = {
      {"as written", names, SlotRead::GOOD},
      {"one name short", "cell\0yard\0box\0"s, SlotRead::DAMAGED},
      {"one name more", names + "lamp\0"s, SlotRead::DAMAGED},
      {"the last without its 0", "cell\0yard\0box\0game"s, SlotRead::DAMAGED},
      {"an empty name", "cell\0\0box\0game\0"s, SlotRead::DAMAGED},
      {"a line break in a name", "cell\0ya\nd\0box\0game\0"s, SlotRead::DAMAGED},
      {"a name of 64 letters", "cell\0yard\0box\0"s + std::string(64, 'g') + '\0', SlotRead::DAMAGED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = with_names(c.names);
    EXPECT_EQ(check_save_bytes({bytes.data(), bytes.size()}), c.read);
  }
}

}  // namespace
