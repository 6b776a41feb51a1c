/*
 * Turns the text of a key script into a flat list of items: keys, snapshots, waits, reloads and
 * expectations. Tokens cuts the text into bare words and quoted texts, each with its line and
 * column, and Reader takes them one by one, letting an action's reader pull its arguments from the
 * same Tokens. Errors are kept in Tokens, the first one ends the reading, and parse then hands
 * back an empty list. Names of screens, objects and flags are only recorded here, as they can be
 * resolved only against a game.
 */
#include "key_script.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "platform/keymap.h"
#include "platform/keys.h"

namespace key_script {

namespace {

// Longest wait a script may ask for: a day, far beyond any real pause, small
// enough that the virtual clock can never overflow on it.
constexpr unsigned long MAX_WAIT_MS = 86400000;

std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Spelled out so that the answer does not depend on the locale and a negative char needs no cast.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Holds a reference to the caller's list, which must outlive it. Every reader returns false only
// once an error has been recorded, because run takes an empty error for success.
class Reader {
 public:
  Reader(const std::string& text, const std::string& file_name, std::vector<Item>& items)
      : tokens_(text, file_name), items_(items) {}

  bool run(std::string& error) {
    Token t;
    // next returns false at the end of the text and on a malformed quoted text alike; the error
    // string tells the two apart.
    while (tokens_.next(t)) {
      if (!token(t)) break;
    }
    error = tokens_.error();
    return error.empty();
  }

  // The words of the actions and how each reads its argument.
  struct Action {
    const char* word;
    bool (Reader::*read)(const Token& keyword);
  };
  // The size must match the table below. A longer table does not compile, but a shorter one would
  // leave entries with a null word, and comparing a string with that is undefined.
  static const Action ACTIONS[10];

 private:
  bool fail(size_t line, size_t column, const std::string& message) {
    return tokens_.fail(line, column, message);
  }

  bool token(const Token& t) {
    // Quoted text comes first, so "snap" in quotes types four letters and does not take a
    // snapshot. Action words are tried before raw codes and key names.
    if (t.quoted) return typed(t);
    const std::string name = lower(t.text);
    for (const Action& action : ACTIONS)
      if (name == action.word) return (this->*action.read)(t);
    if (name.size() > 2 && name[0] == '0' && name[1] == 'x') return raw(t);
    uint16_t code = named_key(t.text);
    if (!code) return fail(t.line, t.column, "unknown key name '" + t.text + "'");
    push_key(code);
    return true;
  }

  void push_key(uint16_t code) {
    // The kind is not set, so this relies on a default Item being a key press.
    Item item;
    item.code = code;
    items_.push_back(item);
  }

  bool typed(const Token& t) {
    // The codes are gathered first, so no key of a text is added unless each of its characters has
    // one. An empty text adds nothing and is accepted.
    std::vector<uint16_t> codes;
    // An escaped quote or backslash took two columns of the script.
    size_t column = t.column + 1;
    for (char c : t.text) {
      uint16_t code = keymap::key_for_char(c);
      if (!code) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
        return fail(t.line, column, std::string("character ") + hex + " has no key on a US keyboard");
      }
      codes.push_back(code);
      // With the opening quote in column 10, the text a\"b has its a in column 11, the escaped
      // quote in 12 and the b in 14, so an error at b is reported where the script shows it.
      column += c == '"' || c == '\\' ? 2 : 1;
    }
    for (uint16_t code : codes) push_key(code);
    return true;
  }

  // The argument of snap, wait and the like: the next word on the line, or
  // (quotes) a text in quotes, for a name with spaces.
  bool argument(const Token& keyword, const std::string& what, Token& arg, bool quotes = false) {
    // The line end is tested before a token is taken, as next would run on into the following
    // line: "wait" with 500 on the next line is an error at "wait".
    if (tokens_.at_line_end() || (!quotes && tokens_.text_next()))
      return fail(keyword.line, keyword.column, what);
    // A token is known to be there, so this fails only on a malformed quoted text, whose error is
    // already recorded.
    if (!tokens_.next(arg)) return false;
    // With this, callers may read the first character of the argument without a test of their own.
    if (arg.quoted && arg.text.empty()) return fail(arg.line, arg.column, what);
    return true;
  }

  bool snap(const Token& keyword) {
    Token arg;
    if (!argument(keyword, "snap needs a file name", arg)) return false;
    // The name becomes a file in the snapshot folder; keeping it to one plain
    // path component means a script can never write anywhere else.
    bool ok = arg.text[0] != '.';
    // Dots further in are accepted, as in "a.b"; the test of the first character also rules out
    // "." and "..".
    for (char c : arg.text)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') ok = false;
    if (!ok)
      return fail(arg.line, arg.column,
                  "snapshot name '" + arg.text +
                      "' may hold only letters, digits, '-', '_' and '.', and may not start with '.'");
    Item item;
    item.kind = Item::SNAP;
    item.name = arg.text;
    items_.push_back(item);
    return true;
  }

  bool reload(const Token& keyword) {
    Token arg;
    // The one action that lets its argument stand in quotes, since a folder's name may hold
    // spaces.
    if (!argument(keyword, "reload needs the folder of the new game files", arg, true)) return false;
    Item item;
    item.kind = Item::RELOAD;
    item.name = arg.text;
    items_.push_back(item);
    return true;
  }

  bool wait(const Token& keyword) {
    Token arg;
    if (!argument(keyword, "wait needs a number of milliseconds", arg)) return false;
    unsigned long ms = 0;
    for (char c : arg.text) {
      if (!std::isdigit(static_cast<unsigned char>(c)))
        return fail(arg.line, arg.column, "wait needs a number of milliseconds, not '" + arg.text + "'");
      ms = ms * 10 + unsigned(c - '0');
      // Tested after every digit, so the value never grows past 864000009 before the loop ends,
      // which a 32-bit unsigned long holds.
      if (ms > MAX_WAIT_MS)
        return fail(arg.line, arg.column, "wait of '" + arg.text + "' ms is longer than a day");
    }
    Item item;
    item.kind = Item::WAIT;
    item.ms = unsigned(ms);
    items_.push_back(item);
    return true;
  }

  Item expectation(const Token& keyword, Item::Expect what) {
    Item item;
    item.kind = Item::EXPECT;
    item.expect = what;
    // The keyword's position is where a failed expectation is reported. Names and flags keep
    // positions of their own, for errors found while resolving them.
    item.line = unsigned(keyword.line);
    item.column = unsigned(keyword.column);
    return item;
  }

  bool expect_text(const Token& keyword, Item::Expect what) {
    // Does its own checks instead of calling argument, because here the quotes are required, not
    // refused.
    const std::string usage = keyword.text + " needs a text in quotes";
    if (tokens_.at_line_end()) return fail(keyword.line, keyword.column, usage);
    Token arg;
    if (!tokens_.text_next()) {
      // The bare word is read only so that the message can show it.
      tokens_.next(arg);
      return fail(arg.line, arg.column, usage + ", not '" + arg.text + "'");
    }
    if (!tokens_.next(arg)) return false;
    // Starts true, so an empty text is refused together with one of white space only. An empty
    // text would be found in any output, and the check would mean nothing.
    bool blank = true;
    for (char c : arg.text) blank = blank && is_space(c);
    if (blank) return fail(arg.line, arg.column, keyword.text + " needs a text that is not empty");
    Item item = expectation(keyword, what);
    item.name = arg.text;
    items_.push_back(item);
    return true;
  }

  bool expect(const Token& keyword) { return expect_text(keyword, Item::TEXT); }
  bool expect_not(const Token& keyword) { return expect_text(keyword, Item::NO_TEXT); }

  // A screen or an object: its number, or a name for the game's names to
  // resolve once the game is known (number -1).
  bool number_or_name(const Token& keyword, const std::string& what, Item& item) {
    Token arg;
    if (!argument(keyword, keyword.text + " needs " + what, arg)) return false;
    item.name = arg.text;
    item.name_line = unsigned(arg.line);
    item.name_column = unsigned(arg.column);
    // The first character alone decides: "_door" is a name, while "3rd" is taken for a number and
    // refused below.
    const unsigned char first = static_cast<unsigned char>(arg.text[0]);
    bool ok = std::isalpha(first) || first == '_';
    if (ok) {
      item.number = -1;
      return true;
    }
    long n = 0;
    // Five digits at most keep n to 99999, so it cannot overflow before the comparison with 32767.
    // Whether the game has such a number is for resolve to test.
    ok = arg.text.size() <= 5;
    for (char c : arg.text) {
      ok = ok && std::isdigit(static_cast<unsigned char>(c));
      if (ok) n = n * 10 + (c - '0');
    }
    if (!ok || n > 32767)
      return fail(arg.line, arg.column,
                  keyword.text + " needs " + what + " (a number from 0 to 32767), not '" + arg.text + "'");
    item.number = int(n);
    return true;
  }

  bool expect_screen(const Token& keyword) {
    Item item = expectation(keyword, Item::SCREEN);
    if (!number_or_name(keyword, "a screen's name or number", item)) return false;
    items_.push_back(item);
    return true;
  }

  bool expect_object(const Token& keyword, Item::Expect what) {
    Item item = expectation(keyword, what);
    if (!number_or_name(keyword, "an object's name or number", item)) return false;
    items_.push_back(item);
    return true;
  }

  bool expect_carried(const Token& keyword) { return expect_object(keyword, Item::CARRIED); }
  bool expect_not_carried(const Token& keyword) { return expect_object(keyword, Item::NOT_CARRIED); }

  bool expect_flag(const Token& keyword) {
    if (!expect_object(keyword, Item::FLAG)) return false;
    // expect_object has just added this item, and the flag is filled in afterwards. The reference
    // holds only as long as nothing else is added to the list. If the flag is missing, the
    // half-filled item goes when parse clears the list.
    Item& item = items_.back();
    Token arg;
    if (!argument(keyword, "expect-flag needs an object and a flag (a name or a number)", arg)) return false;
    item.flag = arg.text;
    item.flag_line = unsigned(arg.line);
    item.flag_column = unsigned(arg.column);
    return true;
  }

  bool expect_end(const Token& keyword) {
    Token arg;
    if (!argument(keyword, "expect-end needs death or victory", arg)) return false;
    std::string end = lower(arg.text);
    if (end != "death" && end != "victory")
      return fail(arg.line, arg.column, "expect-end needs death or victory, not '" + arg.text + "'");
    Item item = expectation(keyword, Item::END);
    // Stored in lower case, because the judging compares it with "death" exactly and takes
    // anything else as victory.
    item.name = end;
    items_.push_back(item);
    return true;
  }

  bool raw(const Token& t) {
    // Six characters are the prefix and exactly four digits, so the value fits 16 bits: 0x1C0D
    // gives 7181, while 0x1C is refused.
    bool ok = t.text.size() == 6;
    unsigned value = 0;
    for (size_t i = 2; ok && i < t.text.size(); ++i) {
      char c = char(std::tolower(static_cast<unsigned char>(t.text[i])));
      if (c >= '0' && c <= '9')
        value = value * 16 + unsigned(c - '0');
      else if (c >= 'a' && c <= 'f')
        value = value * 16 + unsigned(c - 'a' + 10);
      else
        ok = false;
    }
    if (!ok)
      return fail(t.line, t.column, "raw key code '" + t.text + "' is not 0x with four hex digits (0xSSCC)");
    push_key(uint16_t(value));
    return true;
  }

  Tokens tokens_;
  std::vector<Item>& items_;
};

// Words must be in lower case, as the script's word is lowered before the comparison. The order is
// free: whole words are compared, so "expect" does not catch "expect-not".
const Reader::Action Reader::ACTIONS[10] = {
    {"snap", &Reader::snap},
    {"wait", &Reader::wait},
    {"expect", &Reader::expect},
    {"expect-not", &Reader::expect_not},
    {"expect-screen", &Reader::expect_screen},
    {"expect-end", &Reader::expect_end},
    {"expect-carried", &Reader::expect_carried},
    {"expect-not-carried", &Reader::expect_not_carried},
    {"expect-flag", &Reader::expect_flag},
    {"reload", &Reader::reload},
};

}  // namespace

// ---- the tokens ----------------------------------------------------------------

void Tokens::advance() {
  // The position moves nowhere else, which keeps line and column in step with it. Callers test for
  // the end of the text first. Columns count chars, so a tab is one column.
  if (text_[pos_] == '\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
  ++pos_;
}

void Tokens::skip_space_and_comments() {
  while (pos_ < text_.size()) {
    // A comment stops short of its line break, which the next round takes as white space and so
    // counts the line.
    if (is_space(text_[pos_])) {
      advance();
    } else if (text_[pos_] == '#') {
      while (pos_ < text_.size() && text_[pos_] != '\n') advance();
    } else {
      break;
    }
  }
}

bool Tokens::fail(size_t line, size_t column, const std::string& message) {
  // A later call would overwrite the message, so callers must stop at the first failure for it to
  // be the one reported.
  error_ = file_ + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
  return false;
}

bool Tokens::next(Token& token) {
  skip_space_and_comments();
  if (pos_ >= text_.size()) return false;
  // The position is taken after the skipping, so it is that of the token's first character.
  token = Token{"", false, line_, column_};
  if (text_[pos_] == '"') return quoted(token);
  // A bare word ends at white space or at a comment.
  while (pos_ < text_.size() && !is_space(text_[pos_]) && text_[pos_] != '#') {
    // A quote inside a bare word is an ordinary character; only one at the start opens a text.
    token.text += text_[pos_];
    advance();
  }
  return true;
}

bool Tokens::quoted(Token& token) {
  token.quoted = true;
  advance();
  for (;;) {
    // A text cannot run over a line break. The error points at the opening quote, as the place
    // where the closing one belongs is unknown.
    if (pos_ >= text_.size() || text_[pos_] == '\n')
      return fail(token.line, token.column, "unterminated text");
    char c = text_[pos_];
    // Kept from before the advance, so that a bad escape is reported at its backslash.
    const size_t line = line_, column = column_;
    advance();
    // Only an unescaped quote gets here, since the branch below takes the character after a
    // backslash itself.
    if (c == '"') break;
    if (c == '\\') {
      if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\\'))
        return fail(line, column, "unknown escape in text (only \\\" and \\\\ are known)");
      c = text_[pos_];
      advance();
    }
    token.text += c;
  }
  // Without this, "a"enter would quietly be read as a text and a key.
  if (pos_ < text_.size() && !is_space(text_[pos_]) && text_[pos_] != '#')
    return fail(line_, column_, "white space expected after the closing quote");
  return true;
}

bool Tokens::at_line_end() {
  // Steps over blanks but never over a line break, so asking twice gives the same answer. A
  // carriage return counts as the end, which suits files with CR LF lines.
  while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r' && is_space(text_[pos_]))
    advance();
  return pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '#';
}

bool is_action(const std::string& word) {
  // Looks in the table that Reader dispatches on, so the two cannot disagree about what an action
  // is.
  const std::string name = lower(word);
  for (const Reader::Action& action : Reader::ACTIONS)
    if (name == action.word) return true;
  return false;
}

// ---- the items ----------------------------------------------------------------

bool parse(const std::string& text, const std::string& file_name, std::vector<Item>& items,
           std::string& error) {
  // Cleared here and again on failure: the caller gets the whole script's items or none, never the
  // part before the error.
  items.clear();
  Reader reader(text, file_name, items);
  if (reader.run(error)) return true;
  items.clear();
  return false;
}

uint16_t named_key(const std::string& name) {
  struct Named {
    const char* name;
    uint16_t code;
  };
  static constexpr Named NAMES[] = {
      {"enter", key::ENTER}, {"esc", key::ESC},     {"backspace", key::BACKSPACE},
      {"tab", key::TAB},     {"space", key::SPACE}, {"up", key::UP},
      {"down", key::DOWN},   {"left", key::LEFT},   {"right", key::RIGHT},
      {"home", key::HOME},   {"end", key::END},     {"pgup", key::PGUP},
      {"pgdn", key::PGDN},   {"ins", key::INS},     {"del", key::DEL},
  };
  // The fixed names are compared whole before the patterns below, and 0 stands for no such key
  // throughout.
  std::string n = lower(name);
  if (n.empty()) return 0;
  for (const Named& entry : NAMES)
    if (n == entry.name) return entry.code;

  // One or two digits up to the end of the name, without a leading zero: "f5" and "f12" pass,
  // "f0", "f05" and "f123" do not. Which numbers have a key is left to keymap.
  auto number = [&](size_t from, int& value) {
    if (from >= n.size() || n.size() - from > 2) return false;
    value = 0;
    for (size_t i = from; i < n.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(n[i]))) return false;
      value = value * 10 + (n[i] - '0');
    }
    return n[from] != '0';
  };
  int value;
  if (n[0] == 'f' && number(1, value)) return keymap::function_key(value, keymap::PLAIN);
  if (n.size() == 3 && n.compare(0, 2, "kp") == 0 && std::isdigit(static_cast<unsigned char>(n[2])))
    return keymap::keypad_key(n[2], true);
  // The exact length means that one character follows the prefix, already in lower case.
  if (n.size() == 6 && n.compare(0, 5, "ctrl-") == 0) return keymap::ctrl_key(n[5]);
  if (n.size() == 5 && n.compare(0, 4, "alt-") == 0 && keymap::alt_key(n[4])) return keymap::alt_key(n[4]);
  return 0;
}

}  // namespace key_script
