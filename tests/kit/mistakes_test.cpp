// One mistake in a game source is one error, at the place a person would
// point to, however much of the file it seems to change: a string left open
// takes every quote after it for the wrong one, a brace left open or one
// too many changes what every later word belongs to.
#include <gtest/gtest.h>

#include <sstream>

#include "compile.h"
#include "source.h"
#include "support/files.h"

namespace {

// The demo's folder, used both to read game.vgs and as the directory its build is given.
const std::string DEMO = std::string(VELDRASK_SOURCE_DIR) + "/games/demo";

// The errors of a build of source, one per line, without the file's name.
std::vector<std::string> errors_of(const std::string& source, const std::string& dir) {
  kit::Diagnostics d;
  kit::GameFiles files;
  // The result is not looked at, because the diagnostics tell what went wrong. The name given here
  // must match the prefix cut off below.
  kit::compile_text("t.vgs", source, dir, d, files);
  std::vector<std::string> out;
  // Warnings are passed over, so a case may cause them and still count as one error. Cutting the
  // six characters of "t.vgs:" turns "t.vgs:5:14: error: ..." into "5:14: error: ...".
  for (const kit::Diagnostic& f : d.list())
    if (f.error) out.push_back(f.text().substr(std::string("t.vgs:").size()));
  return out;
}

const char* const GOOD = R"(verb look "LOOK"
verb open "OPEN"
verb take "TAKE"
verb unlock "UNLOCK ... WITH"
flag shiny = 0x100
screen hall none enter "A bare hall. A DOOR leads out."
screen yard none enter "A yard."
object door {
  name "DOOR"
  screen hall
  condition shut none
  condition open none
  start shut
  on open {
    if door is shut { print "It is locked." } else { goscr yard }
  }
  on unlock key {
    setc door open
    print "The lock gives
           with a click."
  }
}
object key {
  name "KEY"
  screen hall
  flags shiny
  on take { orf key carried print "Taken." }
  dialog ask {
    text "Ask it what?"
    answer "Nothing." { text "Good." }
  }
  on look { dialog ask }
}
replies {
  no_verb "Pardon?"
}
)";

}  // namespace

TEST(OneErrorPerMistake, EachSlipOfASmallGameIsOneErrorAtItsPlace) {
  // The unchanged game must build without errors, or the single error expected of each case could
  // not be put down to its slip.
  ASSERT_EQ(errors_of(GOOD, "."), std::vector<std::string>{});
  struct Case {
    const char *what, *from, *to, *error;
  } cases[] = {
      {"unclosed string at line end", "print \"Taken.\" }", "print \"Taken. }",
       "27:35: error: unterminated string: it runs on past line 28, which looks like source: dialog ask {"},
      {"unclosed string spanning lines", "with a click.\"", "with a click.",
       "19:11: error: unterminated string: it runs on past line 21, which looks like source: }"},
      {"dropped opening quote", "print \"The lock", "print The lock",
       "19:11: error: expected the text to print, found 'The'"},
      {"unclosed entry text", "leads out.\"", "leads out.",
       "6:24: error: unterminated string: it runs on past line 7, which looks like source: screen yard none "
       "enter \""},
      {"command brace missing", "    print \"The lock gives\n           with a click.\"\n  }\n",
       "    print \"The lock gives\n           with a click.\"\n",
       "17:17: error: the '{' of 'on unlock key' of object 'door' is never closed"},
      {"object brace missing", "with a click.\"\n  }\n}\n", "with a click.\"\n  }\n",
       "8:13: error: the '{' of object 'door' is never closed"},
      {"replies brace missing at end", "  no_verb \"Pardon?\"\n}\n", "  no_verb \"Pardon?\"\n",
       "34:9: error: the '{' of replies is never closed"},
      {"if brace missing", "{ print \"It is locked.\" }", "{ print \"It is locked.\"",
       "15:21: error: the '{' of the 'if' on line 15 is never closed"},
      {"extra brace after a command", "print \"Taken.\" }", "print \"Taken.\" } }",
       "27:46: error: a '}' too many: this one closes object 'key'"},
      {"extra brace inside", "else { goscr yard }", "else { goscr yard } }",
       "15:67: error: a '}' too many: this one closes 'on open' of object 'door'"},
      {"extra brace line", "  on unlock key {", "  }\n  on unlock key {",
       "17:3: error: a '}' too many: this one closes object 'door'"},
      {"extra open brace", "on take { orf", "on take { { orf",
       "27:13: error: expected a statement, found '{'"},
      {"misspelt declaration", "object key {", "objcet key {", "23:1: error: unknown declaration 'objcet'"},
      {"misspelt screen decl", "screen yard none", "scren yard none",
       "7:1: error: unknown declaration 'scren'"},
      {"misspelt item", "  screen hall\n  flags", "  scren hall\n  flags",
       "25:3: error: unknown object item 'scren'"},
      {"misspelt statement", "setc door open", "sect door open", "18:5: error: unknown statement 'sect'"},
      {"stray character", "  start shut", "  start shut @", "13:14: error: unexpected character '@'"},
      {"stray character in statement", "goscr yard }", "goscr yard % }",
       "15:65: error: unexpected character '%'"},
      {"missing object name", "object key {", "object {",
       "23:8: error: expected the object's name, found '{'"},
      {"missing verb name", "verb take \"TAKE\"", "verb \"TAKE\"",
       "3:6: error: expected the verb's name, found a string"},
      {"missing value", "flag shiny = 0x100",
       "flag shiny =", "5:13: error: expected a flag name or number, found 'screen' on the next line"},
      {"missing condition", "setc door open", "setc door",
       "18:14: error: expected a condition, found 'print' on the next line"},
      {"missing equals", "flag shiny = 0x100", "flag shiny 0x100",
       "5:12: error: expected '=', found number 256"},
      {"unknown object in command", "orf key carried", "orf kye carried",
       "27:17: error: unknown object 'kye'"},
      {"missing text", "print \"Taken.\"", "print", "27:35: error: expected the text to print, found '}'"},
      {"missing then", "if door is shut {", "if door shut {",
       "15:13: error: expected 'is' or 'has', found 'shut'"},
      {"missing brace open object", "object key {", "object key",
       "23:11: error: expected '{', found 'name' on the next line"},
      {"bad number", "flag shiny = 0x100", "flag shiny = 0x10g", "5:14: error: malformed number '0x10g'"},
      {"unknown escape", "\"Taken.\"", "\"Taken.\\q\"", "27:42: error: unknown escape \\q"},
      {"answer brace missing", "\"Nothing.\" {", "\"Nothing.\"", "30:23: error: expected '{', found 'text'"},
      {"command brace open missing", "on take {", "on take", "27:11: error: expected '{', found 'orf'"},
      {"dialog item misspelt", "answer \"Nothing.\"", "anser \"Nothing.\"",
       "30:5: error: unknown dialog item 'anser'"},
  };
  for (const Case& c : cases) {
    std::string source = GOOD;
    const size_t at = source.find(c.from);
    // Stops when GOOD no longer holds the text of a case; replace would throw on npos.
    ASSERT_NE(at, std::string::npos) << c.what;
    source.replace(at, std::string(c.from).size(), c.to);
    // The whole list is compared, so a second error that follows from the first fails the case
    // just as a wrong line, column or wording does.
    EXPECT_EQ(errors_of(source, "."), std::vector<std::string>{c.error}) << c.what;
  }
}

// The demo with the opening quote of a text on line 124 dropped: the rest of
// the file's quotes pair up the wrong way round, yet it is one error.
TEST(OneErrorPerMistake, TheDemoWithOneQuoteDroppedIsOneError) {
  std::string source = test_support::read_file(DEMO + "/game.vgs");
  size_t line_124 = 0;
  for (int line = 1; line < 124; ++line) line_124 = source.find('\n', line_124) + 1;
  const size_t quote = source.find('"', line_124);
  ASSERT_LT(quote, source.find('\n', line_124));
  source.erase(quote, 1);
  // With the quote gone, the first letter of the text takes its column, which is why the error is
  // at column 11 and names 'A'.
  EXPECT_EQ(errors_of(source, DEMO),
            std::vector<std::string>{"124:11: error: expected the text to print, found 'A'"});
}

// Every quote and every brace of the demo's source, each dropped alone, is
// one syntax error; a quote of a comment, or a brace of a text, is none.
TEST(OneErrorPerMistake, AnyQuoteOrBraceDroppedFromTheDemoIsOneSyntaxError) {
  const std::string source = test_support::read_file(DEMO + "/game.vgs");
  int line = 1;
  // Whether the current character of the unchanged source lies in a comment or in a text. The loop
  // keeps track of this itself, so the number of errors it expects does not come from the parser
  // under test.
  bool comment = false, text = false;
  for (size_t at = 0; at < source.size(); ++at) {
    const char c = source[at];
    // A line end closes a comment but not a text, since a text may run over several lines.
    if (c == '\n') {
      ++line;
      comment = false;
    } else if (c == '#' && !text) {
      comment = true;
    } else if (c == '\\' && text) {
      // Steps over the character after a backslash, so an escaped quote does not end the text.
      // Such a quote is not dropped by this test either.
      ++at;
    }
    if (c != '"' && c != '{' && c != '}') continue;
    kit::Source src;
    kit::Diagnostics d;
    // Parses the source without this one character. Only the parser runs, with no folder and no
    // game files. For the last character the second part is simply empty, as substr allows a start
    // equal to the size.
    kit::parse_source("t.vgs", source.substr(0, at) + source.substr(at + 1), src, d);
    // No error is expected for anything dropped from a comment, nor for a brace inside a text,
    // where it is just a letter. A quote outside a comment counts as one error whether it opens or
    // closes its text.
    EXPECT_EQ(d.errors(), comment || (text && c != '"') ? 0 : 1)
        << "without the " << c << " at line " << line << ":\n"
        << d.text();
    // Follows the source as it stands, with its quotes in place, so one drop has no effect on what
    // is expected of the next.
    if (c == '"' && !comment) text = !text;
  }
}
