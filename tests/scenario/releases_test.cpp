// A game's saves across its releases: filed under its IFID, taken by the
// next release when it fits, refused with a line where it does not, and the
// saves of the days before the IFID still found. Each release is the three
// rooms of tests/games/story.vgs with a card of its own.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

const char* const IFID = "6F1C2B3A-4D5E-4F60-8172-93A4B5C6D7E8";

// The story with the card's lines in place of its own IFID, and from
// replaced by to.
std::string story(const std::string& card, const std::string& from = "", const std::string& to = "") {
  std::string s = read_file(games_dir() / "story.vgs");
  // Its own card's IFID makes way for the test's.
  const size_t own = s.find("\nifid \"");
  if (own != std::string::npos) s.erase(own + 1, s.find('\n', own + 1) - own);
  if (!from.empty()) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
  }
  return s + "\n" + card + "\n";
}

std::string card(const std::string& release) {
  return std::string("ifid \"") + IFID + "\"\n" + (release.empty() ? "" : "release \"" + release + "\"\n");
}

std::vector<std::string> lines_of_kind(const Replay& r, const std::string& kind) {
  std::vector<std::string> out;
  for (const Event& e : only(r.trace, "text"))
    if (e.str("kind") == kind) out.push_back(e.str("text"));
  return out;
}

std::vector<std::string> folders(const fs::path& saves) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(saves)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Into the cellar, saved in slot 1.
const char* const SAVE_IN_CELLAR = "Enter \"go stairs\" Enter F7 \"1\"\n";

}  // namespace

TEST(Releases, ASaveOfOneReleaseLoadsInTheNextWhereItFitsAndIsRefusedWhereNot) {
  TempDir scratch;
  const std::string saves = "--save-dir " + shell_quoted(scratch.path() / "saves");
  const Game first("story", story(card("1")));
  ASSERT_EQ(Player(first).play(SAVE_IN_CELLAR, saves).status, 3);
  EXPECT_THAT(folders(scratch.path() / "saves"), ElementsAre(IFID));

  // The second release says another thing (another GAME.DAT) in the same
  // rooms with the same objects; the third has one object more, the save
  // carried over to it by the names of the two builds' sources; the fourth
  // has no cellar, where the save was made.
  const Game second("story", story(card("2.0b"), "The door swings open.", "The door swings wide."));
  const Game third("story",
                   story(card("3") + "object lamp {\n  name \"LAMP\"\n  screen hall\n}\n",
                         "screen hall \"art/hall.png\"\n", "screen porch\nscreen hall \"art/hall.png\"\n"));
  std::string no_cellar = story(card("4"), "The door swings open.", "The door swings shut.");
  for (size_t at; (at = no_cellar.find("cellar")) != std::string::npos;) no_cellar.replace(at, 6, "vault");
  const Game fourth("story", no_cellar);
  struct Case {
    const char* name;
    const Game& game;
    const char* keys;               // after the load list's "1"
    std::vector<std::string> told;  // the story lines of the load
    const char* refusal;            // the list's line, or null
  };
  const Case cases[] = {
      {"the second release takes it",
       second,
       "expect-screen 2 \"go pit\" Enter expect-screen 0",
       {"[Loaded slot 1] [screen 2]"},
       nullptr},
      // A screen added before the others: the cellar is screen 3 now.
      {"the third takes it by names",
       third,
       "expect-screen 3 \"go pit\" Enter expect-screen 1",
       {"[Loaded slot 1] [screen 3]"},
       nullptr},
      {"the fourth refuses it", fourth, "Esc expect-screen 0", {}, "This release cannot load this save"},
  };
  // Each from the first release's saves: a release that takes the autosave
  // another case left would keep that as the game before.
  int played = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path own_saves = scratch.path() / ("case-" + std::to_string(++played));
    fs::copy(scratch.path() / "saves", own_saves, fs::copy_options::recursive);
    const Replay r = Player(c.game).play(std::string("Enter F8 \"1\" ") + c.keys + "\n",
                                         "--save-dir " + shell_quoted(own_saves));
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    const std::vector<std::string> box = lines_of_kind(r, "box");
    EXPECT_THAT(box, Contains("1  2000-01-01 00:00  (1) screen 2")) << "the first release named in its row";
    // START GAME kept the first release's autosave as the game before, as it
    // was, where this release can load it.
    if (!c.refusal) {
      EXPECT_THAT(box, Contains("B  2000-01-01 00:00  (1) screen 2"));
    }
    std::vector<std::string> told;
    for (const std::string& line : lines_of_kind(r, "story"))
      if (line.rfind("[Loaded", 0) == 0) told.push_back(line);
    EXPECT_EQ(told, c.told);
    if (c.refusal) {
      EXPECT_THAT(box, Contains(std::string(c.refusal)));
    }
  }
  EXPECT_THAT(folders(scratch.path() / "saves"), ElementsAre(IFID));

  // Each row names the release of its save, but for the release played; a
  // release without a name is another one all the same.
  const Game unnamed("story", story(card("")));
  ASSERT_EQ(Player(unnamed).play("Enter \"go stairs\" Enter F7 \"3\"\n", saves).status, 3);
  const Replay own = Player(second).play("Enter \"go stairs\" Enter F7 \"2\" F8 Esc\n", saves);
  EXPECT_THAT(lines_of_kind(own, "box"),
              ::testing::IsSupersetOf({"1  2000-01-01 00:00  (1) screen 2", "2  2000-01-01 00:00  screen 2",
                                       "3  2000-01-01 00:00  (?) screen 2"}));
  const Replay other = Player(third).play("Enter F8 Esc\n", saves);
  EXPECT_THAT(lines_of_kind(other, "box"), Contains("2  2000-01-01 00:00  (2.0b) screen 2"));
}

TEST(Releases, SavesMadeBeforeTheGameHadAnIfidAreStillFound) {
  TempDir scratch;
  const fs::path saves = scratch.path() / "saves";
  const std::string option = "--save-dir " + shell_quoted(saves);
  const Game before("story", story(""));
  ASSERT_EQ(Player(before).play(SAVE_IN_CELLAR, option).status, 3);
  const std::vector<std::string> hash_folder = folders(saves);
  ASSERT_EQ(hash_folder.size(), 1u);
  EXPECT_EQ(hash_folder[0].size(), 16u) << hash_folder[0];
  const std::string slot1 = read_file(saves / hash_folder[0] / "slot1.sav");

  // The same game given an IFID: its GAME.DAT is the same, so its saves are.
  const Game after("story", story(card("1")));
  const Replay r =
      Player(after).play("Enter F8 \"1\" expect-screen 2 \"go pit\" Enter F7 \"2\" F8 Esc\n", option);
  EXPECT_EQ(r.status, 3) << r.err;
  const std::vector<std::string> box = lines_of_kind(r, "box");
  EXPECT_THAT(box, Contains("1  2000-01-01 00:00  screen 2"));
  EXPECT_THAT(box, Contains("2  2000-01-01 00:00  screen 0"));
  // New saves go under the IFID; the old folder is read, never written.
  EXPECT_THAT(folders(saves), ElementsAre(IFID, hash_folder[0]));
  EXPECT_TRUE(fs::exists(saves / IFID / "slot2.sav"));
  EXPECT_FALSE(fs::exists(saves / IFID / "slot1.sav"));
  EXPECT_FALSE(fs::exists(saves / hash_folder[0] / "slot2.sav"));
  EXPECT_EQ(read_file(saves / hash_folder[0] / "slot1.sav"), slot1);
}

// The engine reads the card for its saves' names: a card it cannot read
// stops the game with one line naming the card and the fault, as a broken
// GAME.TXT does; what is no file in its place is said and the game plays
// on, its saves kept as a game's without a card.
TEST(Releases, TheCardIsReadOrRefusedWithOneLine) {
  const Game game("story", story(card("1")));
  const std::string good = read_file(game.dir() / "game.iFiction");
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string c = good;
    const size_t at = c.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? c : c.replace(at, from.size(), to);
  };
  const std::string long_ifid = std::string(IFID) + "-0123";
  struct Case {
    const char* name;
    std::string card;  // empty: a folder in the card's place
    int status;
    std::string said;    // in the output
    std::string folder;  // of the saves when it plays: the IFID, or "hash"
  };
  const Case cases[] = {
      {"as the kit wrote it", good, 3, "", IFID},
      {"an IFID in small letters", edited("6F1C2B3A", "6f1c2b3a"), 3, "", IFID},
      {"no IFID, as a game without one", edited(std::string("<ifid>") + IFID + "</ifid>", ""), 3, "", "hash"},
      {"no card in its place", "", 3, "game.iFiction: a folder; saves are kept as for a game without one",
       "hash"},
      {"not a record", "<ifindex>", 1, "game.iFiction: line 1: <ifindex> is not closed", ""},
      {"an IFID too long for a save", edited(IFID, long_ifid), 1,
       "game.iFiction: the IFID '" + long_ifid + "' is longer than the 36 letters a save keeps", ""},
      {"a release no save can name", edited("<version>1</version>", "<version>1 1</version>"), 1,
       "game.iFiction: the release '1 1' is not 1 to 10 letters, digits, dots and hyphens", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(game.dir() / "game.iFiction");
    if (c.card.empty())
      fs::create_directory(game.dir() / "game.iFiction");
    else
      write_file(game.dir() / "game.iFiction", c.card);
    TempDir scratch;
    const Replay r = Player(game).play("Enter \"go stairs\" Enter\n",
                                       "--save-dir " + shell_quoted(scratch.path() / "saves"));
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_THAT(r.out + r.err, ::testing::HasSubstr(c.said));
    if (c.status != 3) continue;
    const std::vector<std::string> made = folders(scratch.path() / "saves");
    ASSERT_EQ(made.size(), 1u);
    if (c.folder == "hash") {
      EXPECT_EQ(made[0].size(), 16u) << made[0];
    } else {
      EXPECT_EQ(made[0], c.folder);
    }
  }
}
