/*
 * Builds small zip archives in memory, hands them to read_package and compares the one-line error
 * with the expected text, or the files and card fields when the archive is taken. The cases start
 * from game_files, change the list with with, without or with_card, and turn it into bytes through
 * write_package. What that writer would not produce comes from editing the finished bytes or from
 * calling libzip directly. The tables of bad input all go through refusal, where an empty string
 * means the package was accepted.
 */
#include "format/package.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <functional>

using namespace format;

namespace {

const char* const CARD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ifindex version=\"1.0\" xmlns=\"http://babel.ifarchive.org/protocol/iFiction/\">\n"
    "  <story>\n"
    "    <identification>\n"
    "      <ifid>0F3C1B2A-6D4E-4A8B-9C1D-2E3F4A5B6C7D</ifid>\n"
    "      <format>veldrask</format>\n"
    "    </identification>\n"
    "    <bibliographic>\n"
    "      <title>The Lantern &amp; the Well</title>\n"
    "      <author>A. N. Author</author>\n"
    "      <description>Down<br/>and up &#x2014; again.</description>\n"
    "    </bibliographic>\n"
    "  </story>\n"
    "</ifindex>\n";

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A game's files with a few bytes each: the reader checks the package, not
// what is in GAME.DAT.
std::vector<PackageFile> game_files() {
  std::vector<PackageFile> files;
  // Each file's content is its own name. That lets a test tell which file it got back, and it puts
  // the name twice in a row in a stored entry, which the CRC case searches for.
  for (unsigned f = 0; f < GAME_FOLDER_FILES; ++f)
    files.push_back({GAME_FILE_NAMES[f], bytes_of(GAME_FILE_NAMES[f])});
  files.push_back({PACKAGE_COVER_NAME, bytes_of("not really a PNG")});
  files.push_back({PACKAGE_CARD_NAME, bytes_of(CARD)});
  return files;
}

std::vector<uint8_t> zip_of(const std::vector<PackageFile>& files) {
  std::vector<uint8_t> out;
  std::string error;
  // A failed write is only recorded, not fatal, so the caller still gets whatever is in out and
  // its own checks run on that.
  EXPECT_TRUE(write_package(files, out, error)) << error;
  return out;
}

// Every occurrence of from (in the local and the central headers) becomes
// to, of the same length: how a zip gets what libzip would not write.
std::vector<uint8_t> patched(std::vector<uint8_t> zip, const std::string& from, const std::string& to) {
  // Equal lengths keep every offset and size recorded in the zip correct, so the bytes differ from
  // a proper archive only where intended.
  EXPECT_EQ(from.size(), to.size());
  unsigned n = 0;
  // std::copy returns the position after the replacement, so the search goes on from there and the
  // text just written is not matched again.
  for (auto at = zip.begin(); (at = std::search(at, zip.end(), from.begin(), from.end())) != zip.end(); ++n)
    at = std::copy(to.begin(), to.end(), at);
  EXPECT_GT(n, 0u) << from;
  return zip;
}

// The first occurrence only: the local header, which comes before the
// central directory's copy of the name.
std::vector<uint8_t> patched_first(std::vector<uint8_t> zip, const std::string& from, const std::string& to) {
  auto at = std::search(zip.begin(), zip.end(), from.begin(), from.end());
  EXPECT_NE(at, zip.end()) << from;
  // The central directory keeps the old name, so the two headers of one entry now disagree.
  if (at != zip.end()) std::copy(to.begin(), to.end(), at);
  return zip;
}

std::vector<PackageFile> with(std::vector<PackageFile> files, PackageFile extra) {
  files.push_back(std::move(extra));
  return files;
}
std::vector<PackageFile> without(std::vector<PackageFile> files, const std::string& name) {
  // The comparison is exact, letter case included, and a name that is not in the list leaves it
  // unchanged without complaint.
  std::erase_if(files, [&](const PackageFile& f) { return f.name == name; });
  return files;
}
std::vector<PackageFile> with_card(const std::string& card) {
  auto files = without(game_files(), PACKAGE_CARD_NAME);
  // The old card has to go first, or the package would hold two entries of that name. The new one
  // ends up last in the list.
  files.push_back({PACKAGE_CARD_NAME, bytes_of(card)});
  return files;
}
// The card with every from made to.
std::string card_with(const std::string& from, const std::string& to) {
  std::string card = CARD;
  // A case whose text is not in the card would otherwise test the unchanged card.
  EXPECT_NE(card.find(from), std::string::npos) << from;
  // Stepping over the replacement is what ends the loop when to contains from, as when "<?xml"
  // becomes a DOCTYPE followed by "<?xml". An empty from would match everywhere and must not be
  // passed.
  for (size_t at = 0; (at = card.find(from, at)) != std::string::npos; at += to.size())
    card.replace(at, from.size(), to);
  return card;
}

// A file deflated or not, with libzip itself, for the methods that
// write_package does not use.
std::vector<uint8_t> zip_with_method(int32_t method) {
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
  zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
  // zip_close gives up the archive's reference to the source. This extra one keeps the buffer
  // alive so the finished zip can be read back from it, and zip_source_free below releases it.
  zip_source_keep(buffer);
  // A named list, not a temporary: libzip is given pointers to these bytes without copying them
  // and reads them only in zip_close.
  std::vector<PackageFile> files = game_files();
  for (const PackageFile& f : files) {
    zip_int64_t at =
        zip_file_add(z, f.name.c_str(), zip_source_buffer(z, f.bytes.data(), f.bytes.size(), 0), 0);
    // Only GAME.DAT gets the method under test, so a refusal must name that entry.
    zip_set_file_compression(z, zip_uint64_t(at), f.name == "GAME.DAT" ? method : ZIP_CM_DEFLATE, 0);
  }
  EXPECT_EQ(zip_close(z), 0);
  zip_stat_t st;
  zip_source_stat(buffer, &st);
  std::vector<uint8_t> out(size_t(st.size));
  zip_source_open(buffer);
  zip_source_read(buffer, out.data(), st.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  return out;
}

std::string refusal(const std::vector<uint8_t>& zip, const PackageLimits& limits = PackageLimits{}) {
  Package p;
  std::string error;
  if (read_package(ByteView{zip.data(), zip.size()}, "demo.veldrask", p, error, limits)) return "";
  // Checked here for every refused case: a failed read must leave no files behind in the package.
  EXPECT_TRUE(p.files.empty());
  return error;
}

}  // namespace

TEST(Package, AGoodOneServesEveryFileInAnyLetterCase) {
  auto files = game_files();
  for (const char* name : {"GAME.DAT", "begin.gfx"}) {
    auto& f = *std::find_if(files.begin(), files.end(), [&](const PackageFile& f) { return f.name == name; });
    // Swaps the case of ASCII letters only, so GAME.DAT becomes game.dat and begin.gfx becomes
    // BEGIN.GFX while the dot stays. The contents keep the old spelling, which the loop below
    // compares with.
    std::transform(f.name.begin(), f.name.end(), f.name.begin(), [](char c) {
      return char(c >= 'a' && c <= 'z' ? c - 32 : c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
  }
  const std::vector<uint8_t> zip = zip_of(files);
  Package p;
  std::string error;
  ASSERT_TRUE(read_package(ByteView{zip.data(), zip.size()}, "demo.veldrask", p, error)) << error;
  EXPECT_EQ(p.files.size(), files.size());
  for (unsigned f = 0; f < GAME_FOLDER_FILES; ++f) {
    const PackageFile* in = p.find(GAME_FILE_NAMES[f]);
    ASSERT_NE(in, nullptr) << GAME_FILE_NAMES[f];
    EXPECT_EQ(in->bytes, bytes_of(GAME_FILE_NAMES[f]));
  }
  // The lookup ignores case but the entry keeps the spelling it had in the zip. A name that is
  // merely the start of another, such as GAME.DA, finds nothing.
  EXPECT_EQ(p.find("game.dat")->name, "game.dat");
  EXPECT_EQ(p.find("BEGIN.GFX")->name, "BEGIN.GFX");
  EXPECT_EQ(p.find("GAME.DA"), nullptr);
  EXPECT_EQ(p.card.ifid, "0F3C1B2A-6D4E-4A8B-9C1D-2E3F4A5B6C7D");
  EXPECT_EQ(p.card.title, "The Lantern & the Well");
  EXPECT_EQ(p.card.author, "A. N. Author");
  EXPECT_EQ(p.card.description, "Down\nand up \xE2\x80\x94 again.") << "a <br/> is a line break";
}

// A game folder's card may lack what a game file needs, and its fields are
// still read; a record that is no XML is refused by both.
TEST(Package, TheFieldsOfACardWithoutIfidAreReadApart) {
  std::string card = CARD;
  card.erase(card.find("      <ifid>"), card.find("      <format>") - card.find("      <ifid>"));
  PackageCard fields;
  std::string reason;
  const ByteView bytes{reinterpret_cast<const uint8_t*>(card.data()), card.size()};
  EXPECT_FALSE(read_package_card(bytes, fields, reason));
  EXPECT_EQ(reason, "line 14: no <ifid> in the story's <identification>");
  // The same fields object is used again after the failed read, so this also shows that the
  // earlier failure does not spoil the result.
  ASSERT_TRUE(read_game_card(bytes, fields, reason)) << reason;
  EXPECT_EQ(fields.ifid, "");
  EXPECT_EQ(fields.title, "The Lantern & the Well");
  const std::string broken = "<ifindex><story></ifindex>";
  EXPECT_FALSE(
      read_game_card({reinterpret_cast<const uint8_t*>(broken.data()), broken.size()}, fields, reason));
}

TEST(Package, OptionalFilesMayBeMissingAndFoldersAreSkipped) {
  auto files =
      with(without(without(game_files(), "GAME.TXT"), PACKAGE_COVER_NAME), {"extras/notes.txt", {1, 2}});
  const std::vector<uint8_t> zip = zip_of(files);
  Package p;
  std::string error;
  ASSERT_TRUE(read_package(ByteView{zip.data(), zip.size()}, "x", p, error)) << error;
  EXPECT_EQ(p.find("GAME.TXT"), nullptr);
  // A file the game does not know is kept and is found by its whole path, again in any letter
  // case.
  ASSERT_NE(p.find("EXTRAS/NOTES.TXT"), nullptr);
}

TEST(Package, EachKindOfDamageIsRefusedWithOneLine) {
  const std::vector<uint8_t> good = zip_of(game_files());
  // GAME.DAT stored: its bytes follow its name in the local header.
  const std::vector<uint8_t> bad_crc =
      patched(zip_with_method(ZIP_CM_STORE), "GAME.DATGAME.DAT", "GAME.DATGAME.DAX");
  // The card is the largest of the files, so its size serves both as the limit for one entry and
  // as the limit for a card.
  const size_t card = std::string(CARD).size();
  size_t total = 0;
  for (const PackageFile& f : game_files()) total += f.bytes.size();
  // In order: number of entries, bytes in one entry, bytes in all entries, bytes in the card. Each
  // is exactly what the good package needs, which shows that the limits are inclusive.
  const PackageLimits at_limits{game_files().size(), card, total, card};
  const std::string dat = "demo.veldrask: ";
  struct Case {
    const char* what;
    std::vector<uint8_t> zip;
    std::string refusal;  // empty: taken
    PackageLimits limits = PackageLimits{};
  };
  // Each limit case goes over by one. The extra entry "x" is empty, so only the count rises, to 13
  // against 12. The GAME.TXT of card + 1 bytes also pushes the total over, so the entry's own size
  // must be reported before the total. A zip cut in half has lost the directory at its end and is
  // therefore no zip file at all.
  const Case cases[] = {
      {"good", good, ""},
      {"empty file", {}, dat + "not a zip file"},
      {"text", bytes_of("GAME.DAT\nCHAR.DAT\n"), dat + "not a zip file"},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size()) / 2),
       dat + "not a zip file"},
      {"headers disagree", patched_first(good, "CHAR.DAT", "CHAR.DAX"),
       dat + "a damaged zip file (Zip archive inconsistent)"},
      {"damaged data", bad_crc, dat + "entry 'GAME.DAT' is damaged (CRC error)"},
      {"no GAME.DAT", zip_of(without(game_files(), "GAME.DAT")), dat + "no GAME.DAT"},
      {"no end5.gfx", zip_of(without(game_files(), "end5.gfx")), dat + "no end5.gfx"},
      {"no card", zip_of(without(game_files(), PACKAGE_CARD_NAME)), dat + "no game.iFiction"},
      {"two in other cases", zip_of(with(game_files(), {"game.dat", {}})), dat + "2 entries named GAME.DAT"},
      {"two the same", patched(zip_of(with(game_files(), {"GAME.DAX", {}})), "GAME.DAX", "GAME.DAT"),
       dat + "two entries have the same name"},
      {"climbs out", zip_of(with(game_files(), {"x/../../y", {}})),
       dat + "entry 'x/../../y' leaves the package"},
      {"climbs out of a folder", zip_of(with(game_files(), {"../", {}})),
       dat + "entry '..' leaves the package"},
      {"absolute", zip_of(with(game_files(), {"/etc/passwd", {}})),
       dat + "entry '/etc/passwd' is an absolute path"},
      {"backslash", zip_of(with(game_files(), {"..\\GAME.DAT", {}})),
       dat + "entry '..\\GAME.DAT' has a backslash in its name"},
      {"drive", zip_of(with(game_files(), {"C:GAME.DAT", {}})), dat + "entry 'C:GAME.DAT' names a drive"},
      {"dot part", zip_of(with(game_files(), {"./GAME.DAT", {}})),
       dat + "entry './GAME.DAT' has an empty or '.' part in its path"},
      {"double slash", zip_of(with(game_files(), {"a//b", {}})),
       dat + "entry 'a//b' has an empty or '.' part in its path"},
      {"control character", zip_of(with(game_files(), {"a\nb", {}})),
       dat + "entry 'a\nb' has a control character in its name"},
      {"stored", zip_with_method(ZIP_CM_STORE), ""},
      {"at every limit", good, "", at_limits},
      {"entries over the limit", zip_of(with(game_files(), {"x", {}})),
       dat + "13 entries, more than the 12 a game file may hold", at_limits},
      {"entry over the limit",
       zip_of(with(without(game_files(), "GAME.TXT"), {"GAME.TXT", std::vector<uint8_t>(card + 1)})),
       dat + "entry 'GAME.TXT' is " + std::to_string(card + 1) + " bytes, more than the " +
           std::to_string(card) + " an entry may hold",
       at_limits},
      {"whole over the limit", good,
       dat + "its entries come to more than the " + std::to_string(total - 1) + " bytes a game file may hold",
       PackageLimits{64, card, total - 1, card}},
      {"card over the limit", good,
       dat + "game.iFiction is " + std::to_string(card) + " bytes, more than the " +
           std::to_string(card - 1) + " a card may hold",
       PackageLimits{64, card, total, card - 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.zip, c.limits), c.refusal) << c.what;
}

TEST(Package, OtherCompressionMethodsAreRefused) {
  // Whether libzip can write bzip2 depends on how it was built, so the test is skipped where it
  // cannot. In the zip format bzip2 is method 12, the number in the message.
  if (!zip_compression_method_supported(ZIP_CM_BZIP2, 1)) GTEST_SKIP() << "this libzip writes no bzip2";
  EXPECT_EQ(refusal(zip_with_method(ZIP_CM_BZIP2)),
            "demo.veldrask: entry 'GAME.DAT' is compressed with method 12, not deflate");
}

TEST(Package, ABrokenCardIsRefused) {
  const std::string bad = "demo.veldrask: game.iFiction is broken: ";
  struct Case {
    std::string card, refusal;
  };
  const Case cases[] = {
      {"", bad + "line 1: no root element"},
      {"<ifindex>", bad + "line 1: <ifindex> is not closed"},
      {card_with("</author>", "</title>"), bad + "line 10: </title> closes <author>"},
      {card_with("<story>", "<story a='1' a='2'>"), bad + "line 3: the attribute a is given twice"},
      {card_with("version=\"1.0\" xmlns", "version=1.0 xmlns"),
       bad + "line 2: the attribute version is not quoted"},
      {card_with("&amp;", "&nbsp;"), bad + "line 9: the reference &nbsp; is unknown"},
      {card_with("&amp;", "& "), bad + "line 9: a '&' starts no reference"},
      {card_with("&amp;", "&#0;"), bad + "line 9: the reference &#0; is no character"},
      {card_with("<?xml", "<!DOCTYPE x [<!ENTITY a 'b'>]><?xml"),
       bad + "line 1: a DOCTYPE or other declaration is not allowed"},
      {std::string(CARD) + "<more/>", bad + "line 15: text after the root element"},
      {card_with("ifindex", "index"), bad + "line 15: the root element is <index>, not <ifindex>"},
      {"<ifindex/>", bad + "line 1: no <story> in <ifindex>"},
      {card_with("<ifid>0F3C1B2A-6D4E-4A8B-9C1D-2E3F4A5B6C7D</ifid>", ""),
       bad + "line 15: no <ifid> in the story's <identification>"},
      {card_with("0F3C1B2A-6D4E-4A8B-9C1D-2E3F4A5B6C7D", "not/an/ifid"),
       bad + "line 15: the IFID 'not/an/ifid' is not one"},
      {card_with("<title>The Lantern &amp; the Well</title>", ""),
       bad + "line 15: no <title> in the story's <bibliographic>"},
      {[] {
         std::string deep;
         // The 17th open tag is one past the limit of 16. None is closed, so the depth has to be
         // reported before the unclosed elements are.
         for (int i = 0; i < 17; ++i) deep += "<a>";
         return deep;
       }(),
       bad + "line 1: elements nest deeper than 16"},
      // What a card may hold beside its fields.
      {card_with("<story>", "<!-- a comment --><story><![CDATA[<odd>]]>"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(zip_of(with_card(c.card))), c.refusal) << c.card;
}
