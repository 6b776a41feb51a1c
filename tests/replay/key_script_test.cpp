/*
 * Parses short key scripts and compares the outcome with what is written beside them, without
 * playing a game. Good scripts must become a flat list of items, in which a quoted text is spread
 * into one key per character and snapshots, waits and expectations keep their place among the
 * keys. Bad scripts must give one exact message with file name, line and column, and leave no
 * items. Two helpers run the parser for the tables of keys and of errors, each checking that it
 * succeeded or failed as it should. The last test goes one layer down, to the tokens before they
 * get a meaning.
 */
#include "key_script.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

using key_script::Item;

namespace {

// For scripts made of keys alone. An item of another kind fails the expectation, but its code is
// still added, so the comparison in the caller shows where it stood.
std::vector<uint16_t> keys_of(const std::string& script) {
  std::vector<Item> items;
  std::string error;
  EXPECT_TRUE(key_script::parse(script, "s.keys", items, error)) << script << ": " << error;
  std::vector<uint16_t> codes;
  for (const Item& item : items) {
    EXPECT_EQ(item.kind, Item::KEY) << script;
    codes.push_back(item.code);
  }
  return codes;
}

std::string error_of(const std::string& script) {
  std::vector<Item> items;
  std::string error;
  EXPECT_FALSE(key_script::parse(script, "s.keys", items, error)) << script;
  // A script fails as a whole: keys read before the bad token must not be handed out, or a caller
  // could play half a script.
  EXPECT_TRUE(items.empty()) << script;
  return error;
}

}  // namespace

// Codes have the key in the high byte and the character in the low one: in "Go n", 0x2247 ends in
// 0x47 for G and 0x316E in 0x6E for n. The table also pins that an empty text gives no keys at
// all, that a # inside quotes is a character and outside them starts a comment, even right after a
// word, and that key names ignore letter case.
TEST(KeyScript, TokensGiveTheirKeyCodes) {
  struct Case {
    const char* script;
    std::vector<uint16_t> codes;
  } cases[] = {
      {"\"Go n\"", {0x2247, 0x186F, key::SPACE, 0x316E}},
      {"\"a\\\"b\\\\\"", {0x1E61, 0x2822, 0x3062, 0x2B5C}},
      {"\"# not a comment\"",
       {0x0423, key::SPACE, 0x316E, 0x186F, 0x1474, key::SPACE, 0x1E61, key::SPACE, 0x2E63, 0x186F, 0x326D,
        0x326D, 0x1265, 0x316E, 0x1474}},
      {"\"\"", {}},
      {"Enter Esc Backspace Tab Space", {key::ENTER, key::ESC, key::BACKSPACE, key::TAB, key::SPACE}},
      {"Up Down Left Right Home End PgUp PgDn Ins Del",
       {key::UP, key::DOWN, key::LEFT, key::RIGHT, key::HOME, key::END, key::PGUP, key::PGDN, key::INS,
        key::DEL}},
      {"F1 F10 F11 F12", {key::F1, key::F10, key::F11, key::F12}},
      {"Ctrl-X Alt-X enter", {key::CTRL_X, key::ALT_X, key::ENTER}},
      {"KP0 KP7 KP9", {0x5230, 0x4737, 0x4939}},
      {"0x1C0D 0x0000 0xffff", {0x1C0D, 0x0000, 0xFFFF}},
      {"# a comment\nEnter# another\n  Esc  # and one more", {key::ENTER, key::ESC}},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.script), c.codes) << c.script;
}

TEST(KeyScript, SnapAndWaitKeepTheirPlaceAmongTheKeys) {
  std::vector<Item> items;
  std::string error;
  ASSERT_TRUE(key_script::parse("snap title Enter wait 250\n\"x\" snap end-1.b", "s.keys", items, error))
      << error;
  // A text counts by its characters, so "x" is one item here; a longer text would move the ones
  // after it. The ASSERT guards the fixed positions read below.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].kind, Item::SNAP);
  EXPECT_EQ(items[0].name, "title");
  EXPECT_EQ(items[1].code, key::ENTER);
  EXPECT_EQ(items[2].kind, Item::WAIT);
  EXPECT_EQ(items[2].ms, 250u);
  // The key x: its low byte 0x78 is the letter.
  EXPECT_EQ(items[3].code, 0x2D78);
  // One name with a letter, a digit, a hyphen and a dot, the kinds of character a snapshot name
  // may hold besides the underscore.
  EXPECT_EQ(items[4].name, "end-1.b");
}

// Words are read in any letter case: EXPECT-NOT works, and Death comes out as "death". The text of
// an expectation keeps its own spelling, with the escapes resolved.
TEST(KeyScript, ExpectationsKeepTheirTextAndPlace) {
  std::vector<Item> items;
  std::string error;
  ASSERT_TRUE(
      key_script::parse("Enter expect \"It's \\\"open\\\".\"\n  EXPECT-NOT \"shut\" expect-screen 12\n"
                        "expect-end Death expect-end victory\n"
                        "expect-screen cellar expect-carried key expect-not-carried 3 expect-flag box open",
                        "s.keys", items, error))
      << error;
  // Enter and nine expectations; the table below covers the nine.
  ASSERT_EQ(items.size(), 10u);
  struct Want {
    Item::Expect expect;
    const char* name;
    // A number is stored both ways: "12" stays as the name and becomes 12 here. Kinds that take no
    // number, the texts and the endings, leave it at 0.
    int number;  // -1: a name, for the game's names to resolve
    // The place of the expectation's own word, not of its argument: in the second line, after two
    // spaces, EXPECT-NOT is at column 3 and expect-screen at 21.
    unsigned line, column;
    // Empty by default, so the rows without a flag also check that none was set.
    const char* flag = "";
  } want[] = {
      {Item::TEXT, "It's \"open\".", 0, 1, 7}, {Item::NO_TEXT, "shut", 0, 2, 3},
      {Item::SCREEN, "12", 12, 2, 21},         {Item::END, "death", 0, 3, 1},
      {Item::END, "victory", 0, 3, 18},        {Item::SCREEN, "cellar", -1, 4, 1},
      {Item::CARRIED, "key", -1, 4, 22},       {Item::NOT_CARRIED, "3", 3, 4, 41},
      {Item::FLAG, "box", -1, 4, 62, "open"},
  };
  for (size_t i = 0; i < 9; ++i) {
    // Shifted by one to pass over the leading Enter.
    const Item& item = items[i + 1];
    SCOPED_TRACE(i);
    EXPECT_EQ(item.kind, Item::EXPECT);
    EXPECT_EQ(item.expect, want[i].expect);
    EXPECT_EQ(item.name, want[i].name);
    EXPECT_EQ(item.number, want[i].number);
    EXPECT_EQ(item.line, want[i].line);
    EXPECT_EQ(item.column, want[i].column);
    EXPECT_EQ(item.flag, want[i].flag);
  }
}

// Where an error points depends on what is wrong. A missing argument is reported at the word that
// needs it, a bad one at the argument itself: "wait" gives column 1, "wait  -5" gives column 7.
// Columns count the bytes of the script and not of the decoded text, so in "\"\\\"x\t\"" the tab
// is at column 5, its escaped quote counting as two. A character outside ASCII is named by its
// first byte, 0xC3 here.
TEST(KeyScript, BadTokensAreReportedAtTheirLineAndColumn) {
  // The numbers sit at the edges: 32768 is one past the largest allowed, and the wait of twenty
  // nines does not fit in 64 bits, so it must be caught as too long and not wrap round to some
  // short time.
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"Enter\n  Entre", "s.keys:2:3: unknown key name 'Entre'"},
      {"F13", "s.keys:1:1: unknown key name 'F13'"},
      {"F0", "s.keys:1:1: unknown key name 'F0'"},
      {"KP10", "s.keys:1:1: unknown key name 'KP10'"},
      {"Ctrl-1", "s.keys:1:1: unknown key name 'Ctrl-1'"},
      {"Esc \"abc", "s.keys:1:5: unterminated text"},
      {"\"ab\ncd\"", "s.keys:1:1: unterminated text"},
      {"\"a\\nb\"", "s.keys:1:3: unknown escape in text (only \\\" and \\\\ are known)"},
      {"\"a\tb\"", "s.keys:1:3: character 0x09 has no key on a US keyboard"},
      {"\"\xC3\xA9\"", "s.keys:1:2: character 0xC3 has no key on a US keyboard"},
      {"\"\\\"x\t\"", "s.keys:1:5: character 0x09 has no key on a US keyboard"},
      {"\"ab\"Enter", "s.keys:1:5: white space expected after the closing quote"},
      {"0x1C0", "s.keys:1:1: raw key code '0x1C0' is not 0x with four hex digits (0xSSCC)"},
      {"0x1C0G", "s.keys:1:1: raw key code '0x1C0G' is not 0x with four hex digits (0xSSCC)"},
      {"Enter snap", "s.keys:1:7: snap needs a file name"},
      {"snap # no name\n", "s.keys:1:1: snap needs a file name"},
      // An argument stands on its token's line; the next line's key is no name.
      {"snap\nF10", "s.keys:1:1: snap needs a file name"},
      {"Enter reload\r\nEnter", "s.keys:1:7: reload needs the folder of the new game files"},
      {"reload \"\"", "s.keys:1:8: reload needs the folder of the new game files"},
      {"reload \"a folder", "s.keys:1:8: unterminated text"},
      {"expect\n\"x\"", "s.keys:1:1: expect needs a text in quotes"},
      {"  expect-screen\n1", "s.keys:1:3: expect-screen needs a screen's name or number"},
      {"snap ../up",
       "s.keys:1:6: snapshot name '../up' may hold only letters, digits, '-', '_' and '.', and may not start "
       "with "
       "'.'"},
      {"snap a/b",
       "s.keys:1:6: snapshot name 'a/b' may hold only letters, digits, '-', '_' and '.', and may not start "
       "with "
       "'.'"},
      {"wait", "s.keys:1:1: wait needs a number of milliseconds"},
      {"wait\n\n  -5", "s.keys:1:1: wait needs a number of milliseconds"},
      {"wait  -5", "s.keys:1:7: wait needs a number of milliseconds, not '-5'"},
      {"wait 99999999999999999999", "s.keys:1:6: wait of '99999999999999999999' ms is longer than a day"},
      {"expect", "s.keys:1:1: expect needs a text in quotes"},
      {"expect Taken", "s.keys:1:8: expect needs a text in quotes, not 'Taken'"},
      {"expect-not \"  \"", "s.keys:1:12: expect-not needs a text that is not empty"},
      {"expect \"a\\nb\"", "s.keys:1:10: unknown escape in text (only \\\" and \\\\ are known)"},
      {"expect \"open", "s.keys:1:8: unterminated text"},
      {"expect-screen \"1\"", "s.keys:1:1: expect-screen needs a screen's name or number"},
      {"expect-screen -1",
       "s.keys:1:15: expect-screen needs a screen's name or number (a number from 0 to 32767), not '-1'"},
      {"expect-screen 32768",
       "s.keys:1:15: expect-screen needs a screen's name or number (a number from 0 to 32767), not '32768'"},
      {"expect-carried", "s.keys:1:1: expect-carried needs an object's name or number"},
      {"expect-not-carried 1x",
       "s.keys:1:20: expect-not-carried needs an object's name or number (a number from 0 to 32767), not "
       "'1x'"},
      {"expect-flag lamp\nEnter", "s.keys:1:1: expect-flag needs an object and a flag (a name or a number)"},
      {"expect-end", "s.keys:1:1: expect-end needs death or victory"},
      {"expect-end dead", "s.keys:1:12: expect-end needs death or victory, not 'dead'"},
      {"expect-text \"a\"", "s.keys:1:1: unknown key name 'expect-text'"},
  };
  // The whole message is compared, so a change of wording in the parser has to be made here too.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.script), c.error) << c.script;
}

// What the programs that turn a script into another tool's keys read.
TEST(KeyScript, TokensAreTheWordsAndTextsWithTheirPlaces) {
  // The #x touches the closing quote and is still a comment, though a word in that place would be
  // an error. The third line ends inside a quote, so good tokens come before the failure.
  key_script::Tokens tokens("Enter # a comment\n  \"say \\\"hi\\\"\"#x\nsnap a \"open", "s.keys");
  struct Expected {
    const char* text;
    // Tells a quoted text from a bare word once the quotes are gone from text.
    bool quoted;
    size_t line, column;
  };
  const Expected expected[] = {
      {"Enter", false, 1, 1}, {"say \"hi\"", true, 2, 3}, {"snap", false, 3, 1}, {"a", false, 3, 6}};
  key_script::Token token;
  for (const Expected& e : expected) {
    ASSERT_TRUE(tokens.next(token)) << e.text;
    EXPECT_EQ(token.text, e.text);
    EXPECT_EQ(token.quoted, e.quoted) << e.text;
    EXPECT_EQ(token.line, e.line) << e.text;
    EXPECT_EQ(token.column, e.column) << e.text;
  }
  // Unlike parse, the tokens before the error have already been given out by now. A false from
  // next does not say why, so a reader has to look at error() as well.
  EXPECT_FALSE(tokens.next(token));
  EXPECT_EQ(tokens.error(), "s.keys:3:8: unterminated text");

  // Actions are the words that do something other than press a key; they too are known in any
  // letter case.
  EXPECT_TRUE(key_script::is_action("Expect-Not"));
  EXPECT_TRUE(key_script::is_action("reload"));
  EXPECT_FALSE(key_script::is_action("Enter"));
}
