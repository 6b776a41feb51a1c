// The game's card: its statements, the ifid the build offers, and the
// game.iFiction record it writes.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "art.h"
#include "compile.h"
#include "format/package.h"
#include "kit.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Runs kit::run_build on small sources, each in a folder of its own, and judges the build by the
// messages it gives and the card it leaves in the output folder. The tests append card statements
// to GAME, so the positions in the expected messages depend on how many lines GAME has. Folder
// does the building and hands back the card's text, or an empty string when the build fails, which
// is how refusal and success are told apart. One test also passes the finished card to the package
// reader, so that writer and reader agree on its form.
const char* const GAME = "verb look \"LOOK\"\nscreen hall none\nobject lamp { name \"LAMP\" screen hall }\n";
// Ends in a line break, as GAME does, so that statements can follow it directly. With it the build
// has no missing ifid to warn about, and a test can expect no messages at all.
const char* const IFID = "ifid \"0F3A9B2C-4D5E-4F60-8172-93A4B5C6D7E8\"\n";

// The card up to its bibliographic part, for the game with IFID.
const std::string CARD_HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ifindex version=\"1.0\" xmlns=\"http://babel.ifarchive.org/protocol/iFiction/\">\n"
    "  <story>\n"
    "    <identification>\n"
    "      <ifid>0F3A9B2C-4D5E-4F60-8172-93A4B5C6D7E8</ifid>\n"
    "      <format>veldrask</format>\n"
    "    </identification>\n"
    "    <bibliographic>\n";

// A folder with a small picture, cover.png's stand-in, for the source to name.
struct Folder {
  TempDir dir;
  Folder() {
    // 4 wide and 2 high, eight pixels of one palette index. A card that names it as the cover must
    // give width 4 and height 2.
    write_file(dir.path() / "art.png", kit::png_bytes(4, 2, format::Bytes(8, 15), kit::default_palette()));
  }
  // Gives the text of the card in out, or "" when the build's status is not 0. What err held
  // before is replaced, not added to. A second call on the same Folder overwrites the source and
  // builds into the same out.
  std::string build(const std::string& source, std::string* err = nullptr) {
    write_file(dir.path() / "game.vgs", source);
    std::ostringstream out;
    const int status = kit::run_build((dir.path() / "game.vgs").string(), (dir.path() / "out").string(), out);
    if (err) *err = out.str();
    return status == 0 ? read_file(dir.path() / "out" / format::PACKAGE_CARD_NAME) : "";
  }
};

}  // namespace

TEST(Card, EachStatementIsCheckedAtItsPlace) {
  struct Case {
    // The statements are kit source inside C++ literals, so \\n and \\xE9 reach the kit as escapes
    // for it to resolve. expected is only a piece of the message, because the source's path stands
    // before the position.
    std::string statements, expected;
  } cases[] = {
      {"ifid \"0F3A9B2C-4D5E-4F60-8172-93A4B5C6D7E\"\n",
       "4:6: error: the ifid '0F3A9B2C-4D5E-4F60-8172-93A4B5C6D7E' is no UUID"},
      {"ifid \"0F3A9B2C4D5E-4F60-8172-93A4B5C6D7E8X\"\n", "4:6: error: the ifid"},
      {"ifid \"0G3A9B2C-4D5E-4F60-8172-93A4B5C6D7E8\"\n", "4:6: error: the ifid"},
      {"ifid \"00000000-0000-0000-0000-000000000000\"\n", "not all zero"},
      {std::string(IFID) + IFID, "5:1: error: the ifid is given twice"},
      {"published \"2026-02-30\"\n",
       "4:11: error: the published date '2026-02-30' is no date (YYYY or YYYY-MM-DD)"},
      {"published \"2025-02-29\"\n", "is no date"},
      {"published \"26\"\n", "is no date"},
      {"published \"2026-13-01\"\n", "is no date"},
      {"published \"2026/01/01\"\n", "is no date"},
      {"published \"0000\"\n", "is no date"},
      {"language \"english\"\n", "4:10: error: the language 'english' is no language tag"},
      {"language \"en-\"\n", "no language tag"},
      {"author \"\"\n", "4:8: error: the author is empty"},
      {"author \"A\\nB\"\n", "4:8: error: the author cannot hold a line break"},
      {"headline \"\\x01\"\n", "4:10: error: the headline cannot hold control characters"},
      {"description \"caf\\xE9\"\n", "4:13: error: the description is not UTF-8"},
      {"description \"a\" description \"b\"\n", "4:17: error: the description is given twice"},
      {"cover \"missing.png\"\n", "4:7: error: the cover: "},
      {"cover \"game.vgs\"\n", "4:7: error: the cover: "},
      {"cover \"/etc/passwd\"\n",
       "4:7: error: the cover: '/etc/passwd' is not a file inside the source's folder"},
      {"cover \"art.png\" cover text \"x\"\n", "4:17: error: the cover is given twice"},
      {"cover text \"A lamp.\"\n", "4:12: error: the cover's description describes nothing"},
      {"cover 12\n", "4:7: error: expected the cover's picture file name or 'text'"},
      {"author 12\n", "4:8: error: expected the author in quotes"},
      {"release \"1.1-beta.10\"\n",
       "4:9: error: the release '1.1-beta.10' is no release name (1 to 10 letters, digits, dots and hyphens, "
       "such as 1.1)"},
      {"release \"1 1\"\n", "4:9: error: the release '1 1' is no release name"},
      {"release \"\"\n", "4:9: error: the release '' is no release name"},
      {"release \"1\" release \"2\"\n", "4:13: error: the release is given twice"},
  };
  // A new Folder for each case keeps the output of an earlier one from being taken for its own.
  for (const Case& c : cases) {
    Folder f;
    std::string err;
    EXPECT_EQ(f.build(GAME + c.statements, &err), "") << c.statements;
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.statements << err;
    // Some expected pieces hold only the wording; this makes sure that the build reports an error
    // and not just a warning.
    EXPECT_NE(err.find(": error: "), std::string::npos) << c.statements << err;
  }
  // What is near each rule and passes it.
  for (const char* good :
       {"published \"2024-02-29\"\n", "published \"1999\"\n", "language \"pt-BR\"\n",
        "ifid \"0f3a9b2c-4d5e-4f60-8172-93a4b5c6d7e8\"\n", "title \"art.png\" cover text \"x\"\n",
        "description \"caf\xC3\xA9\\nmore\"\n", "release \"2026.01-rc\"\n"}) {
    // 2026.01-rc has exactly the ten characters a release may have, 2024 is a leap year, and the
    // cover text passes because the title picture gives it a cover to describe.
    Folder f;
    std::string err;
    // Without an ifid the build would warn and err would not stay empty, so IFID goes in front.
    // The case starting with 'i' is an ifid itself, and a second one would be refused.
    EXPECT_NE(f.build(GAME + std::string(good[0] == 'i' ? "" : IFID) + good, &err), "") << good << err;
    EXPECT_EQ(err, "") << good;
  }
}

TEST(Card, AGameWithoutIfidIsOfferedAFreshVersion4Uuid) {
  // regex_match must take the whole text and . does not match a line break, so the warning has to
  // be the only line. The 4 that opens the third group is the UUID's version; the 8, 9, A or B
  // that opens the fourth is its variant.
  const std::regex warning(
      "^.*game\\.vgs:1:1: warning: the game has no ifid; paste this line to give it one: ifid "
      "\"([0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12})\"\n$");
  // A set, so the same ifid offered by both builds would leave one entry instead of two.
  std::set<std::string> offered;
  for (int i = 0; i < 2; ++i) {
    Folder f;
    std::string err;
    const std::string card = f.build(GAME, &err);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(err, m, warning)) << err;
    // m refers into err, so its text is copied here, and once more by str() below before build
    // replaces err. After that build m must not be read.
    offered.insert(m[1]);
    EXPECT_EQ(card.find("<ifid>"), std::string::npos) << card;
    // Pasted as offered, it builds without a word.
    EXPECT_NE(f.build(std::string(GAME) + "ifid \"" + m[1].str() + "\"\n", &err), "");
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(offered.size(), 2u) << "each build offers a new one";
}

// The title loses its leading blanks and the double blank between its words, and the ifid comes
// out in capitals. In the description both the \n escape and the real line breaks part lines; the
// empty line and the indentation are dropped, leaving one br element between two lines. The
// language stands before the headline although the source gives it later.
TEST(Card, TheRecordHoldsEveryStatementEscaped) {
  Folder f;
  std::string err;
  const std::string card = f.build(std::string(GAME) +
                                       "title text \"   THE  <LAMP> & CO\"\n"
                                       "ifid \"0f3a9b2c-4d5e-4f60-8172-93a4b5c6d7e8\"\n"
                                       "author \"Jo \\\"Lamplighter\\\" O'Neil\"\n"
                                       "headline \"An interactive lighting\"\n"
                                       "published \"2026-05-01\"\n"
                                       "description \"It is dark.\\nLight the lamp.\n\n   Quickly.\"\n"
                                       "language \"de-CH\"\n"
                                       "cover \"art.png\" text \"A lamp, <lit>.\"\n"
                                       "release \"1.1\"\n",
                                   &err);
  EXPECT_EQ(err, "");
  EXPECT_EQ(card, CARD_HEAD +
                      "      <title>THE &lt;LAMP&gt; &amp; CO</title>\n"
                      "      <author>Jo &quot;Lamplighter&quot; O&apos;Neil</author>\n"
                      "      <language>de-CH</language>\n"
                      "      <headline>An interactive lighting</headline>\n"
                      "      <firstpublished>2026-05-01</firstpublished>\n"
                      "      <description>It is dark.<br/>Light the lamp.<br/>Quickly.</description>\n"
                      "    </bibliographic>\n"
                      "    <cover>\n"
                      "      <format>png</format>\n"
                      "      <height>2</height>\n"
                      "      <width>4</width>\n"
                      "      <description>A lamp, &lt;lit&gt;.</description>\n"
                      "    </cover>\n"
                      "    <releases>\n"
                      "      <attached>\n"
                      "        <release>\n"
                      "          <version>1.1</version>\n"
                      "        </release>\n"
                      "      </attached>\n"
                      "    </releases>\n"
                      "  </story>\n"
                      "</ifindex>\n");
  // The author's picture must arrive byte for byte, not decoded and encoded again.
  EXPECT_EQ(read_bytes(f.dir.path() / "out" / format::PACKAGE_COVER_NAME),
            read_bytes(f.dir.path() / "art.png"));
  // The card the kit writes is one the game file's reader takes.
  format::PackageCard read;
  std::string reason;
  // The reader has to undo the escaping: the brackets, the ampersand and the quotes come back as
  // the characters the source had.
  ASSERT_TRUE(
      format::read_package_card({reinterpret_cast<const uint8_t*>(card.data()), card.size()}, read, reason))
      << reason;
  EXPECT_EQ(read.ifid, "0F3A9B2C-4D5E-4F60-8172-93A4B5C6D7E8");
  EXPECT_EQ(read.title, "THE <LAMP> & CO");
  EXPECT_EQ(read.author, "Jo \"Lamplighter\" O'Neil");
  EXPECT_EQ(read.release, "1.1");
}

// Title, author and language are filled in when the source gives none. Headline, date,
// description, cover and release have no default, and their elements are left out rather than
// written empty.
TEST(Card, AGameWithOnlyAnIfidGetsTheDefaults) {
  Folder f;
  std::string err;
  EXPECT_EQ(f.build(std::string(GAME) + IFID, &err), CARD_HEAD +
                                                         "      <title>Untitled</title>\n"
                                                         "      <author>Anonymous</author>\n"
                                                         "      <language>en</language>\n"
                                                         "    </bibliographic>\n"
                                                         "  </story>\n"
                                                         "</ifindex>\n");
  EXPECT_EQ(err, "");
  // The source has neither a cover statement nor a title picture, so there is nothing to make a
  // cover from.
  EXPECT_FALSE(fs::exists(f.dir.path() / "out" / format::PACKAGE_COVER_NAME));
}
