// The shelf's folders as the list reads them, and a game put on the
// player's shelf or taken off it.
#include "platform/shelf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "art.h"
#include "format/package.h"
#include "format/save.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using format::PackageFile;

namespace {

// A file, its folders made on the way.
void put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  test_support::write_file(path, bytes);
}

// Lets string constants and zip text stand where the format code wants raw bytes. Any NUL bytes
// inside survive, since the copy runs over the string's whole length.
std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Builds the iFiction card as plain text with nothing escaped, so a title or author passed in must
// be free of & and <. An empty ifid still writes its element, which is how the tests get a card
// that is present but broken.
std::string card(const std::string& ifid, const std::string& title, const std::string& author) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<ifindex version=\"1.0\" xmlns=\"http://babel.ifarchive.org/protocol/iFiction/\"><story>"
         "<identification><ifid>" +
         ifid + "</ifid><format>veldrask</format></identification><bibliographic><title>" + title +
         "</title><author>" + author + "</author></bibliographic></story></ifindex>\n";
}

// A game's files with a few bytes each: the list reads the card alone.
std::vector<PackageFile> game(const std::string& ifid, const std::string& title,
                              const std::string& author = "") {
  std::vector<PackageFile> files;
  // Each file holds its own name as content, so the entries differ from each other and are never
  // empty. Walking GAME_FILE_NAMES keeps the set complete when the format gains a file.
  for (unsigned f = 0; f < format::GAME_FOLDER_FILES; ++f)
    files.push_back({format::GAME_FILE_NAMES[f], bytes_of(format::GAME_FILE_NAMES[f])});
  // The card goes last and on top of GAME_FOLDER_FILES, so the list has one entry more than that
  // count.
  files.push_back({format::PACKAGE_CARD_NAME, bytes_of(card(ifid, title, author))});
  return files;
}

// EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to give.
// If packing fails, the test is marked as failed and goes on with whatever bytes are in out.
std::string zip_of(const std::vector<PackageFile>& files) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(format::write_package(files, out, error)) << error;
  return std::string(out.begin(), out.end());
}

// The two IFIDs differ in their first two groups alone. They tell the games apart in these tests:
// the same IFID under another title is another release, the other IFID is another game.
const char* const LANTERN = "0F3C1B2A-6D4E-4A8B-9C1D-2E3F4A5B6C7D";
const char* const WELL = "1A2B3C4D-5E6F-4A8B-9C1D-2E3F4A5B6C7D";

// What a test compares of a shelf::Game. The path is cut down to its file name, because the
// temporary folder differs from run to run, and the damage text becomes a yes or no.
struct Row {
  std::string file, title, author;
  bool damaged, own, autosave;
};

std::vector<Row> rows_of(const std::vector<shelf::Game>& games) {
  std::vector<Row> rows;
  for (const shelf::Game& g : games)
    rows.push_back(
        {fs::path(g.path).filename().string(), g.title, g.author, !g.damaged.empty(), g.own, g.autosave});
  return rows;
}

void expect_rows(const std::vector<shelf::Game>& games, const std::vector<Row>& want) {
  const std::vector<Row> got = rows_of(games);
  // Stops before the loop, which indexes both lists by the length of want. ASSERT leaves this
  // helper alone; the test that called it carries on with its next check.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(got[i].file, want[i].file);
    EXPECT_EQ(got[i].title, want[i].title);
    EXPECT_EQ(got[i].author, want[i].author);
    EXPECT_EQ(got[i].damaged, want[i].damaged);
    EXPECT_EQ(got[i].own, want[i].own);
    EXPECT_EQ(got[i].autosave, want[i].autosave);
  }
}

// Each case fills a fresh folder and lists it as the one and only shelf folder. The expected order
// sets title against file name: z.veldrask comes before lantern.VELDRASK because "a Well" sorts
// before "The Lantern" once letter case is ignored, while by bytes the capital T would come first.
// Damaged files have no title, and b.veldrask stands above the good a.veldrask.
TEST(Shelf, FolderContentsMakeTheRowsAndADamagedFileIsARowOfItsOwn) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes; "/" a folder
    std::vector<Row> rows;
    std::string reason;  // of the first damaged row
  };
  // Made once and shared by the cases. The "cut short" case takes the first half of these same
  // bytes, so it starts like a real zip but lacks the directory that a zip keeps at its end.
  const std::string lantern = zip_of(game(LANTERN, "The Lantern", "A. N. Author"));
  const std::string well = zip_of(game(WELL, "a Well"));
  const std::vector<Case> cases = {
      {"empty", {}, {}, ""},
      {"good ones by title, whatever the letter case",
       {{"z.veldrask", well}, {"lantern.VELDRASK", lantern}, {"notes.txt", "not a game"}},
       {{"z.veldrask", "a Well", "", false, true, false},
        {"lantern.VELDRASK", "The Lantern", "A. N. Author", false, true, false}},
       ""},
      {"not a zip",
       {{"junk.veldrask", "junk"}},
       {{"junk.veldrask", "", "", true, true, false}},
       "junk.veldrask: not a zip file"},
      {"a zip without the game's files",
       {{"half.veldrask", zip_of({{format::PACKAGE_CARD_NAME, bytes_of(card(LANTERN, "Half", ""))}})}},
       {{"half.veldrask", "", "", true, true, false}},
       "half.veldrask: no GAME.DAT"},
      {"a card without an IFID",
       {{"noid.veldrask", zip_of(game("", "No IFID"))}},
       {{"noid.veldrask", "", "", true, true, false}},
       "noid.veldrask: game.iFiction is broken"},
      {"cut short",
       {{"cut.veldrask", lantern.substr(0, lantern.size() / 2)}},
       {{"cut.veldrask", "", "", true, true, false}},
       "cut.veldrask: "},
      {"a folder named as a game file",
       {{"dir.veldrask", "/"}},
       {{"dir.veldrask", "", "", true, true, false}},
       "dir.veldrask: "},
      {"damaged among good ones",
       {{"b.veldrask", "x"}, {"a.veldrask", lantern}},
       {{"b.veldrask", "", "", true, true, false},
        {"a.veldrask", "The Lantern", "A. N. Author", false, true, false}},
       "b.veldrask: not a zip file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir tmp;
    for (const auto& [name, bytes] : c.files) {
      // A lone slash as content asks for a folder of that name, so no case can use it as a file's
      // bytes.
      if (bytes == "/")
        fs::create_directory(tmp.path() / name);
      else
        put(tmp.path() / name, bytes);
    }
    // The single folder is also the first, which is why every row above expects own to be true.
    // With no save folder given, autosave is false throughout.
    const std::vector<shelf::Game> games = shelf::list({tmp.path().string()}, "");
    expect_rows(games, c.rows);
    for (const shelf::Game& g : games)
      if (!g.damaged.empty()) {
        // The message has to start with the full path, which the table can't know beforehand; the
        // file name in a case's reason is there for the reader.
        EXPECT_EQ(g.damaged.find(g.path + ": "), 0u) << g.damaged;
        // Compares from the colon on: "junk.veldrask: not a zip file" is looked for as ": not a
        // zip file". A reason that ends at the colon and space, as for the file cut short, accepts
        // any wording. A case with a damaged row needs a colon in its reason, or substr throws.
        EXPECT_NE(g.damaged.find(c.reason.substr(c.reason.find(':'))), std::string::npos) << g.damaged;
        EXPECT_EQ(g.damaged.find('\n'), std::string::npos) << "one line";
        break;
      }
  }
}

TEST(Shelf, OwnGamesAreTheFirstFolderTheSystemsTheOthersAndAutosavesSayContinue) {
  test_support::TempDir tmp;
  // None of the three exists yet; put makes them along with their files.
  const fs::path own = tmp.path() / "own", system = tmp.path() / "system", saves = tmp.path() / "saves";
  put(own / "lantern.veldrask", zip_of(game(LANTERN, "The Lantern")));
  put(system / "well.veldrask", zip_of(game(WELL, "The Well")));
  put(saves / WELL / format::AUTOSAVE_FILE_NAME, "a save");
  // Sits in the right game's folder under another file name, so the Lantern's row must still say
  // no autosave. The Well's, one line up, has the name that counts.
  put(saves / LANTERN / "slot1.sav", "a save, not the autosave");
  // A folder that is missing, one that is no folder, and the same folder
  // twice, as $XDG_DATA_DIRS may name them.
  put(tmp.path() / "file", "x");
  // Five entries, two rows: the missing folder and the plain file add nothing and raise no error,
  // and the second mention of system must not list the Well twice.
  const std::vector<std::string> folders = {own.string(), (tmp.path() / "missing").string(), system.string(),
                                            (tmp.path() / "file").string(), system.string()};
  expect_rows(shelf::list(folders, saves.string()),
              {{"lantern.veldrask", "The Lantern", "", false, true, false},
               {"well.veldrask", "The Well", "", false, false, true}});
  // The empty string keeps the first place, the one for the player's own folder, so that system
  // remains second and its game is not taken for the player's.
  const std::vector<shelf::Game> without_own = shelf::list({"", system.string()}, "");
  ASSERT_EQ(without_own.size(), 1u);
  EXPECT_FALSE(without_own[0].own) << "no own folder: none is the player's";
}

TEST(Shelf, AddingCopiesWholeNeverOverAnotherGameAndRefusesADamagedOne) {
  test_support::TempDir tmp;
  const fs::path own = tmp.path() / "games" / "own";
  // Same IFID, different title: the bytes differ, so reading the file back shows which release is
  // on the shelf.
  const std::string lantern = zip_of(game(LANTERN, "The Lantern")),
                    newer = zip_of(game(LANTERN, "The Lantern 2"));
  put(tmp.path() / "in" / "lantern.veldrask", lantern);
  std::string path, error;
  ASSERT_TRUE(shelf::add(own.string(), (tmp.path() / "in" / "lantern.veldrask").string(), path, error))
      << error;
  EXPECT_EQ(path, (own / "lantern.veldrask").string()) << "the folder is made on the way";
  EXPECT_EQ(test_support::read_file(path), lantern);

  // Another release of the same game takes its place; another game of that
  // name goes beside it.
  put(tmp.path() / "new" / "lantern.veldrask", newer);
  ASSERT_TRUE(shelf::add(own.string(), (tmp.path() / "new" / "lantern.veldrask").string(), path, error))
      << error;
  EXPECT_EQ(path, (own / "lantern.veldrask").string());
  EXPECT_EQ(test_support::read_file(path), newer);
  const std::string well = zip_of(game(WELL, "The Well"));
  put(tmp.path() / "other" / "lantern.veldrask", well);
  ASSERT_TRUE(shelf::add(own.string(), (tmp.path() / "other" / "lantern.veldrask").string(), path, error))
      << error;
  // The name is taken by a game with another IFID, so the newcomer gets "-2" before the extension
  // and add reports the path it really used.
  EXPECT_EQ(path, (own / "lantern-2.veldrask").string());
  EXPECT_EQ(test_support::read_file(own / "lantern.veldrask"), newer) << "the other game is left as it was";

  // A game folder becomes a game file named after it.
  for (const PackageFile& f : game(WELL, "The Well"))
    put(tmp.path() / "well" / f.name, std::string(f.bytes.begin(), f.bytes.end()));
  // The slash at the end matters: the last component of such a path is empty for std::filesystem,
  // yet the file must be named well.veldrask. The same game is already there as lantern-2.veldrask
  // and stays, since a release gives way only to one that comes under its file name.
  ASSERT_TRUE(shelf::add(own.string(), (tmp.path() / "well").string() + "/", path, error)) << error;
  EXPECT_EQ(path, (own / "well.veldrask").string());
  const std::vector<shelf::Game> games = shelf::list({own.string()}, "");
  ASSERT_EQ(games.size(), 3u);
  for (const shelf::Game& g : games) EXPECT_EQ(g.damaged, "") << g.path;

  // Refused: nothing is written, and the line names the file.
  const struct {
    std::string name, bytes, reason;
  } refused[] = {{"junk.veldrask", "junk", "not a zip file"},
                 {"noid.veldrask", zip_of(game("", "No IFID")), "game.iFiction is broken"}};
  for (const auto& r : refused) {
    const fs::path source = tmp.path() / "bad" / r.name;
    put(source, r.bytes);
    EXPECT_FALSE(shelf::add(own.string(), source.string(), path, error));
    // rfind with position 0 can match at the start alone, so this asks whether the error begins
    // with the source path and the reason.
    EXPECT_EQ(error.rfind(source.string() + ": " + r.reason, 0), 0u) << error;
  }
  EXPECT_FALSE(shelf::add(own.string(), (tmp.path() / "nothing.veldrask").string(), path, error));
  EXPECT_EQ(error.rfind((tmp.path() / "nothing.veldrask").string() + ": ", 0), 0u) << error;
  EXPECT_EQ(shelf::list({own.string()}, "").size(), 3u) << "nothing more on the shelf, no leftovers";
  // Counts all directory entries, also those that list would pass over for their extension, such
  // as a half-written temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(own), fs::directory_iterator()), 3);
}

TEST(Shelf, OnlyTheOwnShelfGivesAGameUpAndACoverIsReadBack) {
  test_support::TempDir tmp;
  const fs::path own = tmp.path() / "own", system = tmp.path() / "system";
  std::vector<PackageFile> files = game(LANTERN, "The Lantern");
  // Two pixels of three bytes each, one red and one black, so that swapped channels or a reversed
  // row would show in the comparison below.
  files.push_back({format::PACKAGE_COVER_NAME, kit::png_rgb_bytes(2, 1, {255, 0, 0, 0, 0, 0})});
  put(own / "lantern.veldrask", zip_of(files));
  put(system / "well.veldrask", zip_of(game(WELL, "The Well")));
  const std::vector<shelf::Game> games = shelf::list({own.string(), system.string()}, "");
  // The checks below go by position: by title the Lantern is games[0], from the own folder and
  // with a cover, and the Well is games[1], from the system's folder and without one.
  ASSERT_EQ(games.size(), 2u);

  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  ASSERT_TRUE(shelf::read_cover(games[0].path, rgb, width, height));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(shelf::read_cover(games[1].path, rgb, width, height)) << "no cover";

  std::string error;
  // A refusal must leave the file in place, so the next line looks at the disk and not just at the
  // result.
  EXPECT_FALSE(shelf::remove(games[1], error));
  EXPECT_TRUE(fs::exists(games[1].path)) << error;
  ASSERT_TRUE(shelf::remove(games[0], error)) << error;
  EXPECT_FALSE(fs::exists(games[0].path));
  // The entry in games is a copy from before the removal and still names the old path. A second
  // removal has to report failure rather than pass as done.
  EXPECT_FALSE(shelf::remove(games[0], error)) << "gone already";
}

}  // namespace
