/*
 * Checks how a typed line becomes a verb and objects: the clean-up of the line, the search for a
 * verb or an object at its start, and the parser for whole sentences. The searches expect a line
 * in the cleaned form, in capitals with single spaces and one space at the end, because that space
 * marks where a word stops. Each match reports how many characters it used, so a caller knows
 * where the next word begins. Verbs and objects are numbered from 1 in the order the tests list
 * them, 0 means none, and they must be set before the game is loaded.
 */
#include "language/words.h"

#include "fixture.h"
#include "language/parser.h"

using namespace lang_test;
using format::FLG_CARRIED;
using format::FLG_UNNAMED;

namespace {

class Words : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // Each inner list is one verb entry with its synonyms, so TAKE and PICK UP are both verb 1.
    // The byte 0xFE separates the first part of a verb from its second. A second part that begins
    // with a letter from A to F would be swallowed by the hex escape, so such a string has to be
    // split in two.
    files.game.verbs = {{"TAKE", "PICK UP"}, {"LOOK"}, {"LOOK AT"}, {"USE"}, {"USE"}, {"PUT\xFEIN", "DROP"}};
    files.game.objects = {
        object({"LAMP"}),                    // 1
        object({"BOX"}),                     // 2
        object({"LAMP"}, 1, FLG_CARRIED),    // 3: carried, so in memory here
        object({"RED BOX", "CRATE"}),        // 4
        object({"SECRET"}, 0, FLG_UNNAMED),  // 5
        object({"GHOST"}, 1),                // 6: on the other screen
        object({}),                          // 7: no names
    };
  }
};

// The field used counts the matched word and the space after it, and it is 1 when no verb is
// found. The field verb_for_second matters only when the second part of a known verb is looked
// for.
struct VerbCase {
  const char* line;
  WordPart part;
  WordSelection selection;
  uint16_t verb_for_second;
  uint16_t verb;
  size_t used;
  bool two_part;
};

TEST_F(Words, FindVerbTakesTheLongestWholeWordAndTheFirstOnTies) {
  start();
  // LOOK AT wins over LOOK because it is longer: seven letters and signs plus the space give 8.
  // USE stands in entries 4 and 5, and the earlier one wins. TAKES and PICKUP match nothing, as a
  // verb must end at a space and its inner space counts. The selection filters entries: PUT with a
  // second part is passed over for ONE_PART, and TAKE for TWO_PART.
  const VerbCase cases[] = {
      {"", WordPart::FIRST, WordSelection::ANY, 0, 0, 1, false},
      {"PICK UP LAMP ", WordPart::FIRST, WordSelection::ANY, 0, 1, 8, false},
      {"PICKUP LAMP ", WordPart::FIRST, WordSelection::ANY, 0, 0, 1, false},
      {"TAKES LAMP ", WordPart::FIRST, WordSelection::ANY, 0, 0, 1, false},
      {"LOOK AT BOX ", WordPart::FIRST, WordSelection::ANY, 0, 3, 8, false},
      {"LOOK BOX ", WordPart::FIRST, WordSelection::ANY, 0, 2, 5, false},
      {"USE BOX ", WordPart::FIRST, WordSelection::ANY, 0, 4, 4, false},
      {"PUT COIN IN SLOT ", WordPart::FIRST, WordSelection::ANY, 0, 6, 4, true},
      {"PUT COIN IN SLOT ", WordPart::FIRST, WordSelection::ONE_PART, 0, 0, 1, false},
      {"TAKE LAMP ", WordPart::FIRST, WordSelection::TWO_PART, 0, 0, 1, false},
      {"DROP LAMP ", WordPart::FIRST, WordSelection::ANY, 0, 6, 5, false},
      {"IN SLOT ", WordPart::SECOND, WordSelection::ANY, 6, 6, 3, false},
      {"IN SLOT ", WordPart::SECOND, WordSelection::ANY, 1, 0, 1, false},
      // DROP stands in the same entry but has no second part.
      {"DROP SLOT ", WordPart::SECOND, WordSelection::ANY, 6, 0, 1, false},
  };
  for (const VerbCase& c : cases) {
    VerbMatch m = find_verb(c.line, c.part, c.selection, c.verb_for_second);
    EXPECT_EQ(m.verb, c.verb) << '"' << c.line << '"';
    EXPECT_EQ(m.used, c.used) << '"' << c.line << '"';
    // The flag is compared only in rows that look for a first part; the others make no statement
    // about it.
    if (c.part == WordPart::FIRST) {
      EXPECT_EQ(m.two_part, c.two_part) << '"' << c.line << '"';
    }
  }
}

// A plain name takes the first object that fits, so LAMP is 1. With # the carried object 3 is
// found instead, and with @ object 1. The prefix counts as used: @CRATE takes 1 + 5 + 1 = 7
// characters, and #BOX reports 1 although no carried BOX exists. RED alone fails, since the whole
// name RED BOX is needed.
TEST_F(Words, FindObjectHonoursPrefixesFlagsAndResidency) {
  start();
  const struct {
    const char* line;
    uint16_t object;
    size_t used;
  } cases[] = {
      {"LAMP ", 1, 5},  {"#LAMP ", 3, 6}, {"@LAMP ", 1, 6},  {"LAMPS ", 0, 0},       {"RED BOX ", 4, 8},
      {"BOX ", 2, 4},   {"CRATE ", 4, 6}, {"@CRATE ", 4, 7}, {"#BOX ", 0, 1},        {"SECRET ", 0, 0},
      {"GHOST ", 0, 0}, {"RED ", 0, 0},   {"", 0, 0},        {"LAMP IN BOX ", 1, 5},
  };
  for (const auto& c : cases) {
    ObjectMatch m = find_object(c.line);
    EXPECT_EQ(m.object, c.object) << '"' << c.line << '"';
    EXPECT_EQ(m.used, c.used) << '"' << c.line << '"';
  }
}

// A vocabulary block whose end mark was lost: the walk ends at the block's
// last byte (an address sanitizer build shows any read beyond it).
TEST_F(Words, VocabularyWithoutEndMarkStopsAtItsEnd) {
  format::Game::Layout layout;
  Bytes file = files.game.bytes(&layout);
  // Makes sure that the byte about to be overwritten really is the end mark, so a change of layout
  // stops the test here.
  ASSERT_EQ(file[layout.COMM_OFFSET + layout.COMM_SIZE - 1], format::VOCAB_END);
  file[layout.COMM_OFFSET + layout.COMM_SIZE - 1] = 'X';
  dir.write_all(files);
  // Replaces the intact GAME.DAT that write_all has just written, so the order matters.
  dir.write("GAME.DAT", file);
  in_dir.emplace(dir.path());
  ASSERT_EQ(load_database(), Load::OK);
  loaded = true;
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  EXPECT_EQ(find_verb("DROP LAMP ", WordPart::FIRST, WordSelection::ANY).verb, 6);
  // The X that took the place of the end mark now reads as the start of a seventh entry after the
  // six real ones, and it ends with the block. The search for NOTHING has to walk past it to the
  // very end.
  EXPECT_EQ(find_verb("X LAMP ", WordPart::FIRST, WordSelection::ANY).verb, 7);
  EXPECT_EQ(find_verb("NOTHING ", WordPart::FIRST, WordSelection::ANY).verb, 0);
}

// A line of spaces only becomes empty and gets no trailing space, and a line already in normal
// form stays as it is. The braces show that only letters are changed.
TEST(Normalise, SpacesCapitalsAndOneTrailingSpace) {
  const struct {
    const char* typed;
    const char* normal;
  } cases[] = {
      {"  take   the lamp", "TAKE THE LAMP "},
      {"TAKE LAMP ", "TAKE LAMP "},
      {"   ", ""},
      {"", ""},
      {"a\tb  ", "A\tB "},  // only 0x20 counts as a space
      {"{x}", "{X} "},
  };
  for (const auto& c : cases) {
    // The line is rewritten in place and can grow by the trailing space, so the buffer needs room
    // for one character more than was typed.
    char slot[60] = {};
    std::strcpy(slot, c.typed);
    normalise_line(slot);
    EXPECT_STREQ(slot, c.normal) << '"' << c.typed << '"';
  }
}

// ---- the sentence parser -----------------------------------------------------

enum Verbs { GIVE_THEN_GIVE_TO, GIVE_TO_THEN_GIVE, ONLY_GIVE, ONLY_GIVE_TO };

// Rows that expect an error leave the numbers at 0, and the test does not compare them then. In a
// successful row object2 = 0 means that the sentence named one object only.
struct ParseCase {
  const char* name;
  Verbs verbs;
  const char* line;
  ParseResult result;
  uint16_t verb = 0, object1 = 0, object2 = 0;
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class Parse : public LanguageTest, public ::testing::WithParamInterface<ParseCase> {};

// Objects: 1 BREAD, 2 MAN, 3 COIN, 4 SLOT. PUT/IN is the last verb entry.
TEST_P(Parse, ReadsTheSentence) {
  const ParseCase& c = GetParam();
  const std::vector<std::string> give{"GIVE"}, give_to{"GIVE\xFETO"}, put{"PUT\xFEIN"};
  // The order of the entries decides the verb numbers: GIVE is 1 and GIVE/TO is 2 in the first
  // case, and the reverse in the second. PUT/IN is 3 in these two and 2 in the others.
  switch (c.verbs) {
    case GIVE_THEN_GIVE_TO:
      files.game.verbs = {give, give_to, put};
      break;
    case GIVE_TO_THEN_GIVE:
      files.game.verbs = {give_to, give, put};
      break;
    case ONLY_GIVE:
      files.game.verbs = {give, put};
      break;
    case ONLY_GIVE_TO:
      files.game.verbs = {give_to, put};
      break;
  }
  files.game.objects = {object({"BREAD"}), object({"MAN"}), object({"COIN"}), object({"SLOT"})};
  start();
  // The parser is given a writable buffer, not the string literal of the row.
  char slot[60] = {};
  std::strcpy(slot, c.line);
  Sentence s{};
  EXPECT_EQ(parse_sentence(slot, s), c.result);
  if (c.result == ParseResult::OK) {
    EXPECT_EQ(s.verb, c.verb);
    EXPECT_EQ(s.object1, c.object1);
    EXPECT_EQ(s.object2, c.object2);
  }
}

// With both forms of GIVE present, their order must not matter: the words after BREAD decide
// between them, and a wrong second part gives BAD_SECOND. With a single form the same line gives
// NO_VERB. Words after a complete sentence are ignored, as AT ONCE shows: PUT is verb 2 there,
// COIN object 3 and SLOT object 4.
INSTANTIATE_TEST_SUITE_P(
    Sentences, Parse,
    ::testing::Values(
        ParseCase{"OneThenTwo_Bread", GIVE_THEN_GIVE_TO, "give bread", ParseResult::OK, 1, 1, 0},
        ParseCase{"OneThenTwo_BreadToMan", GIVE_THEN_GIVE_TO, "GIVE BREAD TO MAN", ParseResult::OK, 2, 1, 2},
        ParseCase{"OneThenTwo_BreadForMan", GIVE_THEN_GIVE_TO, "GIVE BREAD FOR MAN", ParseResult::BAD_SECOND},
        ParseCase{"OneThenTwo_BreadNow", GIVE_THEN_GIVE_TO, "GIVE BREAD NOW", ParseResult::BAD_SECOND},
        ParseCase{"TwoThenOne_Bread", GIVE_TO_THEN_GIVE, "GIVE BREAD", ParseResult::OK, 2, 1, 0},
        ParseCase{"TwoThenOne_BreadToMan", GIVE_TO_THEN_GIVE, "GIVE BREAD TO MAN", ParseResult::OK, 1, 1, 2},
        ParseCase{"TwoThenOne_BreadForMan", GIVE_TO_THEN_GIVE, "GIVE BREAD FOR MAN", ParseResult::BAD_SECOND},
        ParseCase{"OnlyOne_BreadNow", ONLY_GIVE, "GIVE BREAD NOW", ParseResult::NO_VERB},
        ParseCase{"OnlyOne_VerbAlone", ONLY_GIVE, "GIVE", ParseResult::NO_OBJECT},
        ParseCase{"OnlyOne_UnknownObject", ONLY_GIVE, "GIVE CAKE", ParseResult::NO_OBJECT},
        ParseCase{"OnlyTwo_Bread", ONLY_GIVE_TO, "GIVE BREAD", ParseResult::NO_VERB},
        ParseCase{"OnlyTwo_BreadForMan", ONLY_GIVE_TO, "GIVE BREAD FOR MAN", ParseResult::NO_VERB},
        ParseCase{"PutCoinInSlotAtOnce", ONLY_GIVE, "PUT COIN IN SLOT AT ONCE", ParseResult::OK, 2, 3, 4},
        ParseCase{"PutInSlot", ONLY_GIVE, "PUT IN SLOT", ParseResult::NO_OBJECT},
        ParseCase{"Spaces", ONLY_GIVE, "   ", ParseResult::EMPTY_LINE},
        ParseCase{"Empty", ONLY_GIVE, "", ParseResult::EMPTY_LINE},
        ParseCase{"Unknown", ONLY_GIVE, "EAT BREAD", ParseResult::NO_VERB}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
