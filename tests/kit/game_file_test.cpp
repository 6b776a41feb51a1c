// Game files through the kit: pack and unpack, build straight to one, the
// readers taking one as they take a folder, the default cover, dump giving
// the card back, and damaged game files refused.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "art.h"
#include "compile.h"
#include "coverage.h"
#include "format/package.h"
#include "game_input.h"
#include "kit.h"
#include "source_map.h"
#include "support/files.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "world_map.h"

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Takes one small game through the kit's commands, as a folder and as a single .veldrask file, and
// holds the two forms to the same results. write_source lays out the source and its picture, build
// turns them into a folder or, when the output's name ends in .veldrask, into a game file, and
// files_in and read_game_file let the tests look inside. The commands answer with a status and a
// text: here 0 is done, 1 a refused game and 2 an output name that pack does not take. Several
// refusals are also checked for leaving no output behind.
const char* const IFID = "ifid \"0F3A9B2C-4D5E-4F60-8172-93A4B5C6D7E8\"\n";
// A title picture of 4x2 at 10, 20, and a game with words of its own.
const std::string GAME = std::string(IFID) +
                         "title \"title.png\" at 10, 20\n"
                         "title text \"THE LAMP\"\n"
                         "verb look \"LOOK\"\nscreen hall none\n"
                         "object lamp { name \"LAMP\" screen hall on look { print \"Lit.\" } }\n";

// Palette indices, row by row: 1 to 4 above 5 to 8. They all differ and none is 0, the index of
// the black around the picture, so a pixel in the wrong place shows.
format::Bytes title_pixels() { return {1, 2, 3, 4, 5, 6, 7, 8}; }

// The source and its art in dir/src.
fs::path write_source(const fs::path& dir, const std::string& source) {
  // May be called again on the same dir: the folder is kept and both files are overwritten, which
  // is how a test changes the source between two builds.
  const fs::path src = dir / "src";
  fs::create_directories(src);
  write_file(src / "title.png", kit::png_bytes(4, 2, title_pixels(), kit::default_palette()));
  write_file(src / "game.vgs", source);
  return src / "game.vgs";
}

// The name of out chooses the result, a game file for NAME.veldrask and a folder otherwise.
// messages is set after a failed build too, since the tests read the errors from it.
int build(const fs::path& source, const fs::path& out, std::string* messages = nullptr) {
  std::ostringstream err;
  const int status = kit::run_build(source.string(), out.string(), err);
  if (messages) *messages = err.str();
  return status;
}

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
  // A directory is listed in no fixed order, so the names are sorted before two lists are
  // compared.
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be read fails the test but still returns, with whatever p holds: the ASSERT
// macros return without a value and so cannot stand in a function that gives one.
format::Package read_game_file(const fs::path& path) {
  const std::vector<uint8_t> bytes = read_bytes(path);
  format::Package p;
  std::string error;
  EXPECT_TRUE(format::read_package({bytes.data(), bytes.size()}, path.string(), p, error)) << error;
  return p;
}

}  // namespace

TEST(GameFile, PackIsByteForByteTheSameEveryTimeAndAsBuildWritesIt) {
  TempDir tmp;
  const fs::path source = write_source(tmp.path(), GAME);
  ASSERT_EQ(build(source, tmp.path() / "game"), 0);
  std::ostringstream err;
  {
    // A bare name is a file of the current folder.
    test_support::InDir here(tmp.path());
    ASSERT_EQ(kit::run_pack("game", "one.veldrask", err), 0) << err.str();
  }
  ASSERT_EQ(kit::run_pack((tmp.path() / "game").string(), (tmp.path() / "two.veldrask").string(), err), 0);
  ASSERT_EQ(build(source, tmp.path() / "built.veldrask"), 0);
  const std::vector<uint8_t> one = read_bytes(tmp.path() / "one.veldrask");
  EXPECT_EQ(one, read_bytes(tmp.path() / "two.veldrask"));
  EXPECT_EQ(one, read_bytes(tmp.path() / "built.veldrask"));
  // Both packs wrote to this stream, so neither had anything to say.
  EXPECT_EQ(err.str(), "");
  // Not the clock's time, which two packs a second apart would differ by:
  // the first entry's DOS time and date are 1980-01-01, 00:00.
  ASSERT_GT(one.size(), 14u);
  // A zip entry's local header holds the time at offset 10 and the date at 12, two bytes each, low
  // byte first. The date 0x0021 is year 0 counted from 1980, month 1 (1 << 5) and day 1.
  EXPECT_EQ(std::vector<uint8_t>(one.begin() + 10, one.begin() + 14), (std::vector<uint8_t>{0, 0, 0x21, 0}));

  // The folder's files under the engine's names, in a fixed order; the
  // source map stays behind.
  std::vector<std::string> names;
  // The loop holds on to a member of the returned temporary, which keeps the whole package alive
  // until the loop ends. That works because files is named directly; a function returning a
  // reference to it would not extend the package's life.
  for (const format::PackageFile& f : read_game_file(tmp.path() / "one.veldrask").files)
    names.push_back(f.name);
  // cover.png is in the list although the source names no cover: the build draws one from the
  // title picture.
  EXPECT_EQ(names, (std::vector<std::string>{"GAME.DAT", "CHAR.DAT", "begin.gfx", "END.gfx", "end1.gfx",
                                             "end2.gfx", "end3.gfx", "end4.gfx", "end5.gfx", "GAME.TXT",
                                             "game.iFiction", "cover.png"}));

  // Unpacked, it is the folder again; a second unpack touches nothing.
  const fs::path back = tmp.path() / "back";
  ASSERT_EQ(kit::run_unpack((tmp.path() / "one.veldrask").string(), back.string(), false, err), 0);
  std::vector<std::string> built = files_in(tmp.path() / "game");
  // Pack leaves the source map out, so it is taken off the list before comparing. erase needs a
  // real element here, so this relies on the build having written game.vsm.
  built.erase(std::find(built.begin(), built.end(), "game.vsm"));
  ASSERT_EQ(files_in(back), built);
  for (const std::string& name : built)
    EXPECT_EQ(read_bytes(back / name), read_bytes(tmp.path() / "game" / name)) << name;
  // Unpack has to see game.dat as standing in the way of GAME.DAT even where the file system tells
  // the two names apart. The new content shows whether the refused unpack wrote to it.
  fs::rename(back / "GAME.DAT", back / "game.dat");
  write_file(back / "game.dat", "mine");
  std::ostringstream refused;
  EXPECT_EQ(kit::run_unpack((tmp.path() / "one.veldrask").string(), back.string(), false, refused), 1);
  EXPECT_EQ(refused.str(), (back / "game.dat").string() +
                               ": error: is there already; unpack into a new folder, or give --force to "
                               "replace it\n");
  EXPECT_EQ(read_file(back / "game.dat"), "mine");
  // Told to, it replaces them, and a namesake in another case with them.
  EXPECT_EQ(kit::run_unpack((tmp.path() / "one.veldrask").string(), back.string(), true, err), 0);
  // The equal lists prove that game.dat is gone: had it stayed beside the new GAME.DAT, there
  // would be one name too many.
  EXPECT_EQ(files_in(back), built);
  EXPECT_EQ(read_bytes(back / "GAME.DAT"), read_bytes(tmp.path() / "game" / "GAME.DAT"));
}

TEST(GameFile, PackRefusesAFolderThatIsNoWholeGame) {
  TempDir tmp;
  ASSERT_EQ(build(write_source(tmp.path(), GAME), tmp.path() / "game"), 0);
  // The build wrote a complete folder; taking out only the card makes the card the one reason for
  // refusal.
  fs::remove(tmp.path() / "game" / format::PACKAGE_CARD_NAME);
  std::ostringstream err;
  EXPECT_EQ(kit::run_pack((tmp.path() / "game").string(), (tmp.path() / "g.veldrask").string(), err), 1);
  EXPECT_EQ(err.str(),
            (tmp.path() / "game" / "game.iFiction").string() +
                ": error: no such file; build the game again with this kit, which writes its card\n");
  EXPECT_FALSE(fs::exists(tmp.path() / "g.veldrask"));
  // A game without an IFID builds to a folder, with a warning, but to no game file.
  std::string messages;
  // The ifid is GAME's first line, so cutting after the first line break removes it and nothing
  // else.
  EXPECT_EQ(
      build(write_source(tmp.path(), GAME.substr(GAME.find('\n') + 1)), tmp.path() / "n.veldrask", &messages),
      1);
  EXPECT_NE(messages.find("n.veldrask: error: a game file needs the game's IFID, and its card has none"),
            std::string::npos)
      << messages;
  EXPECT_FALSE(fs::exists(tmp.path() / "n.veldrask"));
  std::ostringstream named;
  // The folder still lacks its card, yet the answer is status 2 and not 1: the output's name is
  // judged before the game is.
  EXPECT_EQ(kit::run_pack((tmp.path() / "game").string(), (tmp.path() / "g.zip").string(), named), 2);
  EXPECT_NE(named.str().find("a game file is named NAME.veldrask"), std::string::npos) << named.str();
}

TEST(GameFile, CheckDumpAndMapReadAGameFileAsTheyReadItsFolder) {
  TempDir tmp;
  // The cellar is screen 1, after the hall as screen 0, and no command leads there. That gives
  // check a warning to report, while its status stays 0.
  const fs::path source = write_source(tmp.path(), GAME + "screen cellar none\n");
  const fs::path folder = tmp.path() / "game", file = tmp.path() / "game.veldrask";
  ASSERT_EQ(build(source, folder), 0);
  ASSERT_EQ(build(source, file), 0);
  // A game file carries no source map; without one, the folder is named by numbers too.
  fs::remove(folder / "game.vsm");

  std::ostringstream from_folder, from_file;
  EXPECT_EQ(kit::run_check(folder.string(), from_folder), 0);
  EXPECT_EQ(kit::run_check(file.string(), from_file), 0);
  EXPECT_EQ(from_folder.str(), folder.string() + "/GAME.DAT: warning: screen 1: no goscr leads there\n");
  // The messages name GAME.DAT below the game file's path, as if the file were a folder, so the
  // two texts differ in nothing but the path.
  EXPECT_EQ(from_file.str(), file.string() + "/GAME.DAT: warning: screen 1: no goscr leads there\n");

  std::ostringstream err;
  ASSERT_EQ(kit::run_dump(folder.string(), (tmp.path() / "a").string(), err), 0) << err.str();
  ASSERT_EQ(kit::run_dump(file.string(), (tmp.path() / "b").string(), err), 0) << err.str();
  // The lists of names must agree first, as the loop below goes through the names of a alone and
  // would not notice an extra file in b.
  ASSERT_EQ(files_in(tmp.path() / "a"), files_in(tmp.path() / "b"));
  for (const std::string& name : files_in(tmp.path() / "a"))
    EXPECT_EQ(read_bytes(tmp.path() / "a" / name), read_bytes(tmp.path() / "b" / name)) << name;

  ASSERT_EQ(kit::run_map(folder.string(), (tmp.path() / "a.dot").string(), err), 0) << err.str();
  ASSERT_EQ(kit::run_map(file.string(), (tmp.path() / "b.dot").string(), err), 0) << err.str();
  EXPECT_EQ(read_file(tmp.path() / "a.dot"), read_file(tmp.path() / "b.dot"));

  // One record counts for both: it is the same GAME.DAT.
  kit::GameInput game;
  kit::Diagnostics diags;
  ASSERT_TRUE(game.open(file.string(), diags));
  // The record holds only its heading and the game's fingerprint, taken from the game file.
  // Coverage must accept it for the folder as well.
  write_file(tmp.path() / "run.cov", "veldrask-coverage 1\ngame " + kit::game_fingerprint(game) + "\n");
  std::ostringstream a, b, said;
  ASSERT_EQ(kit::run_coverage({folder.string(), {(tmp.path() / "run.cov").string()}, "", ""}, a, said), 0)
      << said.str();
  ASSERT_EQ(kit::run_coverage({file.string(), {(tmp.path() / "run.cov").string()}, "", ""}, b, said), 0)
      << said.str();
  std::string expected = a.str();
  // Only the first place where the path stands is replaced, so the reports agree only if they name
  // the game once. A report without the path would make replace throw.
  expected.replace(expected.find(folder.string()), folder.string().size(), file.string());
  EXPECT_EQ(b.str(), expected);
}

TEST(GameFile, TheDefaultCoverIsTheTitleScreenAndTheCardSaysSo) {
  TempDir tmp;
  ASSERT_EQ(build(write_source(tmp.path(), GAME), tmp.path() / "game"), 0);
  const kit::Image cover = kit::read_png((tmp.path() / "game" / "cover.png").string());
  ASSERT_EQ(cover.width, 320u);
  ASSERT_EQ(cover.height, 200u);
  format::Bytes expected(320 * 200, 0);
  // The picture's top left corner is at column 10, row 20 of the 320 wide screen. Pixel i = 5, for
  // example, is in its second row and second column: (20 + 1) * 320 + 10 + 1 = 6731, and holds 6.
  for (size_t i = 0; i < 8; ++i) expected[(20 + i / 4) * 320 + 10 + i % 4] = title_pixels()[i];
  EXPECT_EQ(cover.index, expected) << "the picture where the title screen shows it, on black";
  const std::string card = read_file(tmp.path() / "game" / "game.iFiction");
  EXPECT_NE(card.find("<description>The title picture of THE LAMP</description>"), std::string::npos) << card;

  // A game that no longer has one leaves no cover of an earlier build behind.
  const std::string without = GAME.substr(0, GAME.find("title \"")) + GAME.substr(GAME.find("title text"));
  // The same output folder as before, on purpose: it still holds the cover.png of the first build,
  // which this one has to remove.
  ASSERT_EQ(build(write_source(tmp.path(), without), tmp.path() / "game"), 0);
  EXPECT_FALSE(fs::exists(tmp.path() / "game" / "cover.png"));
}

TEST(GameFile, AnAuthorsCoverHasItsLimitsAtTheCoverStatement) {
  TempDir tmp;
  // The empty source is a placeholder. The call is needed for the folder and the path, and each
  // case below writes the real text.
  const fs::path source = write_source(tmp.path(), "");
  // The fixed seed gives the same noise, and so the same picture, in every run.
  std::mt19937 random(7);
  // Noise does not compress: 4,400,000 pixels make a PNG above 4 MiB.
  format::Bytes noise(4000 * 1100);
  for (uint8_t& b : noise) b = uint8_t(random());
  write_file(source.parent_path() / "heavy.png", kit::png_bytes(4000, 1100, noise, kit::default_palette()));
  // One pixel too wide but tiny as a file, so that only the limit on the sides applies. fits.png
  // below has a side of exactly 4096 and must pass.
  write_file(source.parent_path() / "wide.png",
             kit::png_bytes(4097, 1, format::Bytes(4097, 0), kit::default_palette()));
  write_file(source.parent_path() / "fits.png",
             kit::png_bytes(4096, 4, format::Bytes(4096 * 4, 0), kit::default_palette()));
  struct Case {
    const char* cover;
    std::string expected;
  } cases[] = {
      {"wide.png",
       ":7:3: error: the cover is 4097x1 pixels, more than the 4096 a side that a cover may have\n"},
      {"heavy.png", ":7:3: error: the cover is "},
      {"fits.png", ""},
  };
  for (const Case& c : cases) {
    write_file(source, GAME + "  cover \"" + c.cover + "\"\n");
    std::string messages;
    EXPECT_EQ(build(source, tmp.path() / "game", &messages), c.expected.empty() ? 0 : 1) << c.cover;
    // The path in front of the message differs from run to run and is cut off by its length. What
    // follows is compared only as far as expected goes.
    if (c.expected.empty())
      EXPECT_EQ(messages, "");
    else
      EXPECT_EQ(messages.substr(source.string().size(), c.expected.size()), c.expected) << messages;
  }
  // The number of bytes in this message depends on how well the noise was packed, so the loop
  // checks only what stands before it and this second build what comes after.
  std::string messages;
  write_file(source, GAME + "  cover \"heavy.png\"\n");
  build(source, tmp.path() / "game", &messages);
  EXPECT_NE(messages.find(" bytes, more than the 4194304 a cover may hold"), std::string::npos) << messages;
}

// dump then build gives the card back: each statement, an own cover, and the
// default cover with words of the author's.
TEST(GameFile, DumpWritesTheCardsStatementsBack) {
  const std::string every = GAME +
                            "author \"Jo \\\"Lamp\\\" O'Neil & Co\"\nheadline \"An interactive lighting\"\n"
                            "published \"2026-05-01\"\nrelease \"1.1\"\nlanguage \"de-CH\"\n"
                            "description \"Caf\xC3\xA9 <dark>.\\nLight the lamp.\"\n";
  // Three rounds: a cover of the author's own, the default cover with the author's words, and the
  // default cover with the build's words.
  for (const std::string& cover : {std::string("cover \"own.png\" text \"A lamp, lit.\"\n"),
                                   std::string("cover text \"The keep at night.\"\n"), std::string()}) {
    TempDir tmp;
    const fs::path source = write_source(tmp.path(), every + cover);
    // Written in each round, though only the first source names it; the other two must come out
    // with the default cover all the same.
    write_file(source.parent_path() / "own.png",
               kit::png_bytes(3, 3, format::Bytes(9, 4), kit::default_palette()));
    ASSERT_EQ(build(source, tmp.path() / "game.veldrask"), 0);
    std::ostringstream err;
    ASSERT_EQ(kit::run_dump((tmp.path() / "game.veldrask").string(), (tmp.path() / "dumped").string(), err),
              0)
        << err.str();
    // This build finds its pictures beside the dumped source, so it also proves that dump wrote
    // the ones its game.vgs names.
    ASSERT_EQ(build(tmp.path() / "dumped" / "game.vgs", tmp.path() / "again"), 0);
    const format::Package first = read_game_file(tmp.path() / "game.veldrask");
    // Both entries are there in each round, since the title picture provides a cover when the
    // author does not; find's result is used without a check for that reason.
    for (const char* name : {format::PACKAGE_CARD_NAME, format::PACKAGE_COVER_NAME})
      EXPECT_EQ(first.find(name)->bytes, read_bytes(tmp.path() / "again" / name)) << cover << name;
    // Only an author's cover is dumped as a picture. A default one is left to the next build,
    // which draws it again from the title picture.
    EXPECT_EQ(fs::exists(tmp.path() / "dumped" / "cover.png"), cover.find("own") != std::string::npos);
  }
}

// Each damage a game file can have, given to check, dump and unpack: one
// line naming the file and the rule, status 1, nothing written.
TEST(GameFile, DamagedGameFilesAreRefusedWithOneLineAndNothingWritten) {
  TempDir tmp;
  ASSERT_EQ(build(write_source(tmp.path(), GAME), tmp.path() / "game.veldrask"), 0);
  const format::Package good = read_game_file(tmp.path() / "game.veldrask");
  // Compares the exact spelling, so name must be written as the package has it.
  auto without = [&](const char* name) {
    std::vector<format::PackageFile> files;
    for (const format::PackageFile& f : good.files)
      if (f.name != name) files.push_back(f);
    return files;
  };
  // Takes the list by value, so good.files stays whole for the cases that follow.
  auto with = [&](std::vector<format::PackageFile> files, format::PackageFile more) {
    files.push_back(std::move(more));
    return files;
  };
  std::vector<format::PackageFile> many = good.files;
  // The game has 12 entries, so extra0 to extra52 bring it to 65, one past the limit.
  for (int i = 0; many.size() < 65; ++i) many.push_back({"extra" + std::to_string(i), {}});
  std::vector<format::PackageFile> lower = good.files;
  for (format::PackageFile& f : lower)
    for (char& c : f.name) c = char(std::tolower(static_cast<unsigned char>(c)));

  struct Case {
    const char* what;
    // A name counts as the same in any case: game.dat makes a second GAME.DAT, and a card under
    // the name GAME.IFICTION is found and reported as game.iFiction.
    std::vector<format::PackageFile> files;  // empty: the bytes below
    std::string bytes, rule;
  } cases[] = {
      {"not a zip", {}, "PK but no more", "not a zip file"},
      {"empty", {}, "", "not a zip file"},
      {"too many entries", many, "", "65 entries, more than the 64 a game file may hold"},
      {"too large an entry", with(good.files, {"big", std::vector<uint8_t>((size_t(64) << 20) + 1)}), "",
       "entry 'big' is 67108865 bytes, more than the 67108864 an entry may hold"},
      {"a name outside", with(good.files, {"../GAME.DAT", {1}}), "",
       "entry '../GAME.DAT' leaves the package"},
      {"a name twice", with(good.files, {"game.dat", {1}}), "", "2 entries named GAME.DAT"},
      {"no GAME.DAT", without("GAME.DAT"), "", "no GAME.DAT"},
      {"no card", without("game.iFiction"), "", "no game.iFiction"},
      {"a broken card", with(without("game.iFiction"), {"GAME.IFICTION", {'<', 'a', '>'}}), "",
       "game.iFiction is broken: line 1: <a> is not closed"},
  };
  for (const Case& c : cases) {
    const fs::path file = tmp.path() / "bad.veldrask";
    if (c.files.empty()) {
      write_file(file, c.bytes);
    } else {
      std::vector<uint8_t> zip;
      std::string error;
      // The writer takes all of these lists. The rules are applied when a game file is read, which
      // is why such files can be made here.
      ASSERT_TRUE(format::write_package(c.files, zip, error)) << error;
      write_file(file, zip);
    }
    const std::string line = file.string() + ": error: " + c.rule + "\n";
    // One path for all the cases, which works because none may create it. The unpack at the end
    // relies on that too, as it runs without force.
    const fs::path out = tmp.path() / "out";
    std::ostringstream check, dump, unpack;
    EXPECT_EQ(kit::run_check(file.string(), check), 1) << c.what;
    EXPECT_EQ(check.str(), line) << c.what;
    EXPECT_EQ(kit::run_dump(file.string(), out.string(), dump), 1) << c.what;
    EXPECT_EQ(dump.str(), line) << c.what;
    // Unpack is forced, so the refusal has to come from the game file itself and not from files in
    // the way.
    EXPECT_EQ(kit::run_unpack(file.string(), out.string(), true, unpack), 1) << c.what;
    EXPECT_EQ(unpack.str(), line) << c.what;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }

  // Names in lower case are found as a folder's are, and named as the file spells them.
  std::vector<uint8_t> zip;
  std::string error;
  ASSERT_TRUE(format::write_package(lower, zip, error)) << error;
  write_file(tmp.path() / "lower.veldrask", zip);
  std::ostringstream check, err;
  EXPECT_EQ(kit::run_check((tmp.path() / "lower.veldrask").string(), check), 0) << check.str();
  ASSERT_EQ(
      kit::run_unpack((tmp.path() / "lower.veldrask").string(), (tmp.path() / "out").string(), false, err),
      0);
  EXPECT_TRUE(fs::exists(tmp.path() / "out" / "game.dat"));
  // The unpacked folder has only lower-case names, and check has to find its files there as it did
  // in the game file.
  EXPECT_EQ(kit::run_check((tmp.path() / "out").string(), check), 0) << check.str();
}
