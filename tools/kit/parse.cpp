// Lexer and recursive-descent parser of the game source. A syntax error is
// reported, then the parser skips to the next statement or declaration, so
// one run reports every error it can, and each mistake once: what it skips
// says nothing more, a string or a brace left open is told where it opens,
// and what the compiler would find wrong because of an error it leaves
// unsaid (Source::damaged and the names beside it).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "keywords.h"
#include "source.h"

namespace kit {
namespace {

// A mistake the lexer found in a token; the parser reports it when it reads
// the token, and drops it with the token when it skips that after an error
// of its own, since a token it could not place is no longer read as meant.
struct Finding {
  Loc loc;
  std::string message;
};

struct Token {
  enum Kind { Ident, Number, String, Punct, Bad, End } kind = End;
  Loc loc, end;                  // end: just past its last character
  size_t begin = 0, finish = 0;  // its bytes in the source
  std::string text;              // identifier, punctuation
  int64_t number = 0;
  Str str;
  std::vector<Finding> findings;
  // A string whose closing quote is missing, ended at its first line: what
  // stands after it in its declaration was written for another reading.
  bool unclosed = false;
};

// Whether a line of the source, met inside a string, reads as source rather
// than as words of the game: it opens or closes a block, or starts with a
// word of the language and does not end as a sentence does.
bool looks_like_source(std::string line) {
  while (!line.empty() && std::isspace(uint8_t(line.back()))) line.pop_back();
  size_t at = 0;
  while (at < line.size() && std::isspace(uint8_t(line[at]))) ++at;
  line.erase(0, at);
  if (line.empty()) return false;
  if (line.back() == '}' || line.back() == '{') return true;
  if (std::strchr(".,!?:;", line.back()) != nullptr) return false;
  size_t word = 0;
  while (word < line.size() && (std::isalnum(uint8_t(line[word])) || line[word] == '_')) ++word;
  if (word == 0 || (word < line.size() && line[word] != ' ' && line[word] != '\t' && line[word] != '{'))
    return false;
  static const std::set<std::string> words = [] {
    std::set<std::string> all;
    for (KeywordPlace place : {KeywordPlace::DECLARATION, KeywordPlace::OBJECT_ITEM,
                               KeywordPlace::DIALOG_ITEM, KeywordPlace::STATEMENT})
      for (const std::string& w : keywords_at(place)) all.insert(w);
    return all;
  }();
  return words.count(line.substr(0, word)) > 0;
}

class Lexer {
 public:
  explicit Lexer(const std::string& src) : src_(src) {}

  // A string left open takes every quote after it for the wrong one, and the
  // file for words and its words for source, to the end. So when the file
  // ends inside a string, the string that was left open is sought (the
  // first that runs on over a line that reads as source), ended at its own
  // first line, and the file read again; once per string left open.
  std::vector<Token> run() {
    constexpr int MAX_READINGS = 16;
    for (int reading = 1;; ++reading) {
      std::vector<Token> out = read();
      if (!ran_off_ || reading == MAX_READINGS) return out;
      const Token* open = nullptr;
      std::string hint;
      for (const Token& t : out) {
        if (t.kind != Token::String || t.unclosed) continue;
        hint = source_line_inside(t);
        if (!hint.empty()) {
          open = &t;
          break;
        }
      }
      if (open == nullptr) open = &out[ran_off_index_];
      ended_at_line_[open->begin] = "unterminated string" + hint;
    }
  }

 private:
  std::vector<Token> read() {
    pos_ = 0;
    line_ = col_ = 1;
    ran_off_ = false;
    std::vector<Token> out;
    for (;;) {
      skip_space();
      Token t;
      t.loc = here();
      t.begin = pos_;
      if (pos_ >= src_.size()) {
        t.kind = Token::End;
        t.end = t.loc;
        out.push_back(t);
        return out;
      }
      lex(t);
      t.end = here();
      t.finish = pos_;
      if (ran_off_) ran_off_index_ = out.size();
      out.push_back(std::move(t));
    }
  }

  void lex(Token& t) {
    char c = src_[pos_];
    if (std::isalpha(uint8_t(c)) || c == '_') {
      size_t start = pos_;
      while (pos_ < src_.size() && (std::isalnum(uint8_t(src_[pos_])) || src_[pos_] == '_')) advance();
      t.kind = Token::Ident;
      t.text = src_.substr(start, pos_ - start);
      if (t.text == "raw") {
        size_t save = pos_;
        Loc save_loc = here();
        skip_space();
        if (pos_ < src_.size() && src_[pos_] == '"') {
          t.kind = Token::String;
          lex_string(t, true);
          return;
        }
        pos_ = save;
        line_ = save_loc.line;
        col_ = save_loc.col;
      }
    } else if (std::isdigit(uint8_t(c)) ||
               (c == '-' && pos_ + 1 < src_.size() && std::isdigit(uint8_t(src_[pos_ + 1])))) {
      lex_number(t);
    } else if (c == '"') {
      t.kind = Token::String;
      lex_string(t, false);
    } else {
      static const char* puncts[] = {"==", "->", "{", "}", ",", "=", "(", ")", "|", "&", "~", "^"};
      for (const char* p : puncts) {
        std::string ps = p;
        if (src_.compare(pos_, ps.size(), ps) == 0) {
          for (size_t i = 0; i < ps.size(); ++i) advance();
          t.kind = Token::Punct;
          t.text = ps;
          return;
        }
      }
      t.kind = Token::Bad;
      t.findings.push_back({t.loc, std::string("unexpected character '") + printable(c) + "'"});
      advance();
    }
  }

  // The first line after a string's own that reads as source, as a hint
  // for its message; empty when there is none.
  std::string source_line_inside(const Token& t) const {
    int line = t.loc.line;
    for (size_t at = src_.find('\n', t.begin); at != std::string::npos && at < t.finish;
         at = src_.find('\n', at + 1)) {
      ++line;
      const size_t start = at + 1;
      const size_t stop = std::min(src_.find('\n', start), t.finish);
      std::string text = src_.substr(start, stop - start);
      // A quote that begins a line opens a string there rather than closing one.
      const bool quote_first = stop == t.finish && !text.empty() && text.back() == '"' &&
                               text.find_first_not_of(" \t\r") == text.size() - 1;
      if (quote_first) text = src_.substr(start, src_.find('\n', start) - start);
      if (!quote_first && !looks_like_source(text)) continue;
      const size_t first = text.find_first_not_of(" \t");
      text = text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
      if (text.size() > 40) text = text.substr(0, 37) + "...";
      for (char& c : text)
        if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) c = '?';
      return ": it runs on past line " + std::to_string(line) + ", which looks like source: " + text;
    }
    return "";
  }

  static std::string printable(char c) {
    if (uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F) return std::string(1, c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(uint8_t(c)));
    return buf;
  }
  Loc here() const { return {line_, col_}; }
  void advance() {
    if (src_[pos_] == '\n') {
      ++line_;
      col_ = 1;
    } else {
      ++col_;
    }
    ++pos_;
  }
  void skip_space() {
    while (pos_ < src_.size()) {
      char c = src_[pos_];
      if (c == '#') {
        while (pos_ < src_.size() && src_[pos_] != '\n') advance();
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';') {
        advance();
      } else {
        break;
      }
    }
  }
  void lex_number(Token& t) {
    size_t start = pos_;
    bool neg = false;
    if (src_[pos_] == '-') {
      neg = true;
      advance();
    }
    // 64 bits wide on every system, so that every number of 32 bits is
    // read whole before it is judged.
    int64_t v = 0;
    bool overflow = false;
    if (src_.compare(pos_, 2, "0x") == 0 || src_.compare(pos_, 2, "0X") == 0) {
      advance();
      advance();
      size_t digits = 0;
      while (pos_ < src_.size() && std::isxdigit(uint8_t(src_[pos_]))) {
        // Past 32 bits the number is refused anyway; it stops growing there.
        if (!overflow) v = v * 16 + hex_digit(src_[pos_]);
        if (v > 0xFFFFFFFFLL) overflow = true;
        advance();
        ++digits;
      }
      if (digits == 0) t.findings.push_back({t.loc, "hexadecimal number without digits"});
    } else {
      while (pos_ < src_.size() && std::isdigit(uint8_t(src_[pos_]))) {
        if (!overflow) v = v * 10 + (src_[pos_] - '0');
        if (v > 0xFFFFFFFFLL) overflow = true;
        advance();
      }
    }
    if (pos_ < src_.size() && (std::isalnum(uint8_t(src_[pos_])) || src_[pos_] == '_')) {
      while (pos_ < src_.size() && (std::isalnum(uint8_t(src_[pos_])) || src_[pos_] == '_')) advance();
      t.findings.push_back({t.loc, "malformed number '" + src_.substr(start, pos_ - start) + "'"});
    }
    if (overflow) {
      t.findings.push_back({t.loc, "number too large"});
      v = 0;
    }
    t.kind = Token::Number;
    t.number = neg ? -v : v;
  }
  int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // pos_ is at the opening quote.
  void lex_string(Token& t, bool raw) {
    Str& s = t.str;
    s.loc = t.loc;
    s.raw = raw;
    const auto ended = ended_at_line_.find(t.begin);
    advance();
    size_t literal_tail = 0;  // trailing blanks of out that came from the source line itself
    std::string& out = s.text;
    for (;;) {
      if (ended != ended_at_line_.end() &&
          (pos_ >= src_.size() || src_[pos_] == '\n' || src_[pos_] == '\r')) {
        t.findings.push_back({t.loc, ended->second});
        t.unclosed = true;
        return;
      }
      if (pos_ >= src_.size()) {
        t.findings.push_back({t.loc, "unterminated string"});
        ran_off_ = true;
        return;
      }
      char c = src_[pos_];
      if (c == '"') {
        advance();
        return;
      }
      if (c == '\\') {
        Loc at = here();
        advance();
        if (pos_ >= src_.size()) continue;
        char e = src_[pos_];
        advance();
        literal_tail = 0;
        switch (e) {
          case '"':
            out += '"';
            break;
          case '\\':
            out += '\\';
            break;
          case 'n':
            out += '\n';
            break;
          case 'r':
          case 't':
            if (raw) {
              out += e == 'r' ? '\r' : '\t';
              break;
            }
            t.findings.push_back({at, std::string("escape \\") + e + " is only for raw strings"});
            break;
          case 'x': {
            int h = pos_ < src_.size() ? hex_digit(src_[pos_]) : -1;
            int l = pos_ + 1 < src_.size() ? hex_digit(src_[pos_ + 1]) : -1;
            if (h < 0 || l < 0) {
              t.findings.push_back({at, "escape \\x needs two hexadecimal digits"});
              break;
            }
            advance();
            advance();
            if (h * 16 + l == 0)
              t.findings.push_back({at, "a string cannot hold byte 0"});
            else
              out += char(h * 16 + l);
            break;
          }
          default:
            t.findings.push_back({at, std::string("unknown escape \\") + printable(e)});
        }
        continue;
      }
      if (c == '\n' && !raw) {
        out.erase(out.size() - literal_tail);
        literal_tail = 0;
        advance();
        int blank_lines = 0;
        for (;;) {
          while (pos_ < src_.size() && (src_[pos_] == ' ' || src_[pos_] == '\t' || src_[pos_] == '\r'))
            advance();
          if (pos_ < src_.size() && src_[pos_] == '\n') {
            ++blank_lines;
            advance();
          } else {
            break;
          }
        }
        if (blank_lines > 0) {
          if (!out.empty() && out.back() != '\n') out += '\n';
          out.append(blank_lines, '\n');
        } else if (!out.empty() && out.back() != '\n') {
          out += ' ';
        }
        continue;
      }
      if (!raw && c == '.' && src_.compare(pos_, 3, "...") == 0) s.ellipses.push_back(out.size());
      if (!raw && (c == ' ' || c == '\t'))
        ++literal_tail;
      else
        literal_tail = 0;
      if (!raw && c == '\r') {
        advance();
        continue;
      }
      out += c;
      advance();
    }
  }

  const std::string& src_;
  size_t pos_ = 0;
  int line_ = 1, col_ = 1;
  bool ran_off_ = false;      // the file ended inside a string
  size_t ran_off_index_ = 0;  // that string's token
  // The strings found left open, by where they begin, each with its message.
  std::map<size_t, std::string> ended_at_line_;
};

// Carries nothing, because the error is already in the diagnostics when it is thrown; it only
// unwinds to the nearest loop that can resume.
struct SyntaxError {};
// Nesting beyond this (blocks, dialogs, parentheses) is refused: the parser
// and everything after it recurse once per level, and no game can run even
// a third of it (the engine stops at 64 nested procedures).
constexpr int MAX_NESTING = 200;
// Thrown past every recovery point: after the error for too deep a nesting
// nothing more of the file is read, which spares one error per level.
struct TooDeep {};

class Parser {
 public:
  Parser(const std::string& file, std::vector<Token> toks, Diagnostics& d)
      : file_(file), t_(std::move(toks)), diags_(d) {
    // Where each line's first token stands, and which braces pair with
    // which as written: what a '{' left open or a '}' too many is told by.
    first_on_line_.assign(t_.size(), false);
    indent_.assign(t_.size(), 1);
    partner_.assign(t_.size(), NONE);
    std::vector<size_t> open;
    for (size_t k = 0; k < t_.size(); ++k) {
      if (t_[k].kind == Token::Bad) prose_lines_.insert(t_[k].loc.line);
      first_on_line_[k] = k == 0 || t_[k].loc.line > t_[k - 1].end.line;
      indent_[k] = first_on_line_[k] ? t_[k].loc.col : indent_[k - 1];
      if (t_[k].kind != Token::Punct) continue;
      if (t_[k].text == "{") {
        open.push_back(k);
      } else if (t_[k].text == "}" && !open.empty()) {
        partner_[k] = open.back();
        partner_[open.back()] = k;
        open.pop_back();
      }
    }
  }

  void run(Source& out) {
    try {
      while (peek().kind != Token::End) {
        // What an error of the last declaration left unsaid ends with it.
        unmute();
        const size_t start = i_;
        try {
          top(out);
        } catch (SyntaxError&) {
          if (t_[start].kind == Token::Ident) lost_.insert(t_[start].text);
          sync(top_keywords(), start);
        }
      }
    } catch (TooDeep&) {
    }
    unmute();
    out.unread_names = std::move(unread_);
    // In order, overlapping stretches joined, for the compiler to look up.
    std::sort(damaged_.begin(), damaged_.end(),
              [](const auto& a, const auto& b) { return before(a.first, b.first); });
    for (const auto& stretch : damaged_) {
      if (!out.damaged.empty() && !before(out.damaged.back().second, stretch.first)) {
        if (before(out.damaged.back().second, stretch.second)) out.damaged.back().second = stretch.second;
      } else {
        out.damaged.push_back(stretch);
      }
    }
    out.unnamed_kinds = std::move(unnamed_);
    out.lost_declarations = std::move(lost_);
  }

 private:
  static constexpr size_t NONE = size_t(-1);

  // One level of nesting for as long as it lives.
  class Nested {
   public:
    explicit Nested(Parser& p) : p_(p) {
      if (++p_.depth_ > MAX_NESTING) {
        p_.diags_.error(p_.file_, p_.peek().loc,
                        "nested more than " + std::to_string(MAX_NESTING) +
                            " levels deep; the rest of the file is not read");
        throw TooDeep{};
      }
    }
    ~Nested() { --p_.depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Parser& p_;
  };

  // Every error of the parser goes through here. After a string left open,
  // or a '}' too many, the rest of that declaration was written for another
  // reading of the file, and what it seems to get wrong is not told (muted_).
  // What an error is about, from the token before it, is noted in
  // damaged_: what else the compiler finds wrong there is the same mistake.
  void error(Loc loc, const std::string& message) {
    size_t at = std::min(i_, t_.size() - 1);
    while (at > 0 && before(loc, t_[at].loc)) --at;
    damaged_.push_back({t_[at > 0 ? at - 1 : 0].loc, loc});
    if (!muted_) diags_.error(file_, loc, message);
  }
  static bool before(Loc a, Loc b) { return a.line < b.line || (a.line == b.line && a.col < b.col); }
  void mute() {
    if (!muted_) muted_from_ = t_[i_ > 0 ? i_ - 1 : 0].loc;
    muted_ = true;
  }
  void unmute() {
    if (muted_) damaged_.push_back({muted_from_, t_[i_ > 0 ? i_ - 1 : 0].end});
    muted_ = false;
  }

  static const std::set<std::string>& top_keywords() {
    static const std::set<std::string> k = keywords_at(KeywordPlace::DECLARATION);
    return k;
  }
  static const std::set<std::string>& stmt_keywords() {
    static const std::set<std::string> k = keywords_at(KeywordPlace::STATEMENT);
    return k;
  }
  static const std::set<std::string>& object_keywords() {
    static const std::set<std::string> k = keywords_at(KeywordPlace::OBJECT_ITEM);
    return k;
  }
  static const std::set<std::string>& dialog_keywords() {
    static const std::set<std::string> k = keywords_at(KeywordPlace::DIALOG_ITEM);
    return k;
  }

  const Token& peek(size_t ahead = 0) const { return t_[std::min(i_ + ahead, t_.size() - 1)]; }
  // The next token, read: what the lexer found wrong in it is told now. A
  // string left open holds what was meant to follow it, so what it stands
  // in is not kept.
  const Token& next() {
    const Token& t = t_[i_];
    for (const Finding& f : t.findings) error(f.loc, f.message);
    if (i_ + 1 < t_.size()) ++i_;
    if (t.unclosed) {
      mute();
      throw SyntaxError{};
    }
    return t;
  }
  // The next token, passed over after an error: what it names is not known
  // to the compiler, which says nothing of it either.
  void skip() {
    if (t_[i_].kind == Token::Ident) unread_.insert(t_[i_].text);
    if (t_[i_].unclosed) mute();
    if (i_ + 1 < t_.size()) ++i_;
  }
  bool is_punct(const char* p, size_t ahead = 0) const {
    return peek(ahead).kind == Token::Punct && peek(ahead).text == p;
  }
  bool is_word(const char* w, size_t ahead = 0) const {
    return peek(ahead).kind == Token::Ident && peek(ahead).text == w;
  }
  bool is_word_in(const std::set<std::string>& words, size_t ahead = 0) const {
    return peek(ahead).kind == Token::Ident && words.count(peek(ahead).text) > 0;
  }
  bool accept_punct(const char* p) {
    if (!is_punct(p)) return false;
    next();
    return true;
  }
  bool accept_word(const char* w) {
    if (!is_word(w)) return false;
    next();
    return true;
  }
  [[noreturn]] void unknown(Loc loc, const char* kind, const std::string& kw) {
    error(loc, std::string("unknown ") + kind + " '" + kw + "'");
    throw SyntaxError{};
  }
  // A name that must be one of words, which come from the keyword table: a
  // branch of the parser for a word the table lacks is never reached.
  std::string keyword(const std::set<std::string>& words, const char* expected, const char* kind) {
    Loc loc = peek().loc;
    std::string kw = ident(expected);
    if (!words.count(kw)) unknown(loc, kind, kw);
    return kw;
  }
  static std::string describe(const Token& t) {
    switch (t.kind) {
      case Token::Ident:
        return "'" + t.text + "'";
      case Token::Number:
        return "number " + std::to_string(t.number);
      case Token::String:
        return "a string";
      case Token::Punct:
        return "'" + t.text + "'";
      case Token::Bad:
        return "a stray character";
      case Token::End:
        return "the end of the file";
    }
    return "?";
  }
  // A stray character is told as itself. What is missing at the end of a
  // line is told there, where it was left out, rather than at whatever the
  // next line begins with.
  [[noreturn]] void fail(const std::string& expected) {
    const Token& t = peek();
    if (t.kind == Token::Bad) {
      error(t.findings.front().loc, t.findings.front().message);
    } else if (i_ > 0 && t.loc.line > t_[i_ - 1].end.line) {
      std::string found = describe(t);
      if (t.kind != Token::End)
        found += t.loc.line == t_[i_ - 1].end.line + 1 ? " on the next line"
                                                       : " on line " + std::to_string(t.loc.line);
      error(t_[i_ - 1].end, "expected " + expected + ", found " + found);
    } else {
      error(t.loc, "expected " + expected + ", found " + describe(t));
    }
    throw SyntaxError{};
  }
  void expect_punct(const char* p) {
    if (!accept_punct(p)) fail(std::string("'") + p + "'");
  }
  std::string ident(const char* what) {
    if (peek().kind != Token::Ident) fail(what);
    return next().text;
  }
  int64_t number(const char* what) {
    if (peek().kind != Token::Number) fail(what);
    return next().number;
  }
  Str string(const char* what) {
    if (peek().kind != Token::String) fail(what);
    return next().str;
  }
  Ref ref(const char* what, bool numbers) {
    Ref r;
    r.loc = peek().loc;
    if (numbers && peek().kind == Token::Number) {
      r.number = next().number;
      return r;
    }
    r.name = name(what);
    return r;
  }
  // A name the author gives or refers to. A word of the language that
  // begins the next line begins what is there: the name was left out.
  std::string name(const char* what) {
    if (peek().kind == Token::Ident && first_on_line_[i_] && language_words().count(peek().text)) fail(what);
    return ident(what);
  }
  static const std::set<std::string>& language_words() {
    static const std::set<std::string> k = [] {
      std::set<std::string> all;
      for (const auto* words : {&top_keywords(), &object_keywords(), &dialog_keywords(), &stmt_keywords()})
        all.insert(words->begin(), words->end());
      return all;
    }();
    return k;
  }

  // ---- braces ----

  // Reads the '{' that opens what (named for a message if it is never
  // closed); its place in the tokens. A '{' left out is told, and taken as
  // there when what follows begins an item of it (one of items, or a string
  // where strings begins one).
  size_t open_brace(const std::string& what, const std::set<std::string>& items, bool strings = false) {
    size_t at = i_;
    if (!accept_punct("{")) {
      try {
        fail("'{'");
      } catch (SyntaxError&) {
        if (!is_word_in(items) && !(strings && peek().kind == Token::String)) throw;
      }
      at = i_ - 1;
    }
    opened_[at] = what;
    return at;
  }
  // The '{' at open is not closed where the parser stands. The one left open
  // may be one inside it: a '}' alone on its line, left of the line its '{'
  // stands on, closes less deep than it was meant to.
  void never_closed(size_t open) {
    size_t blame = open;
    for (size_t k = open + 1; k < i_; ++k) {
      const size_t pair = partner_[k];
      if (!first_on_line_[k] || pair == NONE || pair <= open || !is_punct_at(k, "}")) continue;
      if (t_[k].loc.col < indent_[pair] && opened_.count(pair)) {
        blame = pair;
        break;
      }
    }
    error(t_[blame].loc, "the '{' of " + opened_[blame] + " is never closed");
  }
  bool is_punct_at(size_t k, const char* p) const { return t_[k].kind == Token::Punct && t_[k].text == p; }
  // The '}' at close ended what (empty: nothing) too soon, as what follows
  // tells.
  // The one too many is more likely the '}' before it, when that one stands
  // out of line: after other tokens, or left of where its '{' line starts.
  void too_many(size_t close, const std::string& what) {
    size_t blame = close;
    size_t before = close;
    while (before > 0 && !is_punct_at(before - 1, "}")) --before;
    if (before > 0) {
      const size_t prev = before - 1;
      const size_t pair = partner_[prev];
      const bool out_of_line = !first_on_line_[prev] || pair == NONE || t_[prev].loc.col != indent_[pair];
      if (out_of_line && t_[prev].loc.line < t_[close].loc.line) blame = prev;
    }
    const size_t pair = partner_[blame];
    std::string closes = what.empty() ? "nothing" : what;
    if (pair != NONE && opened_.count(pair)) closes = opened_[pair];
    error(t_[blame].loc, "a '}' too many: this one closes " + closes);
    mute();
  }

  // Skips tokens up to one of the keywords at the current brace depth, or to
  // the '}' that closes the current block (left for the caller); start is
  // where the item that failed began. When it failed after its first token,
  // a keyword where it failed ends the skip, since what was missing came
  // before it; a '{' that an item began with is passed over alone, as one
  // too many.
  void sync(const std::set<std::string>& keywords, size_t start) {
    for (size_t k = start; k < i_; ++k)
      if (t_[k].kind == Token::Ident) unread_.insert(t_[k].text);
    if (i_ == start && is_punct("{")) {
      skip();
      return;
    }
    int depth = 0;
    bool moved = i_ > start;
    while (peek().kind != Token::End) {
      const Token& t = peek();
      if (t.kind == Token::Punct && t.text == "{") {
        ++depth;
      } else if (t.kind == Token::Punct && t.text == "}") {
        if (depth == 0) {
          if (!moved && &keywords == &top_keywords()) skip();  // stray '}' at top level
          return;
        }
        --depth;
      } else if (moved && depth == 0 && t.kind == Token::Ident && keywords.count(t.text) &&
                 (!prose_lines_.count(t.loc.line) || first_on_line_[i_])) {
        return;
      }
      skip();
      moved = true;
    }
  }

  // Reads the items of what the '{' at open opened, each by item, up to its
  // '}'. A word that cannot stand there (ends_here) or the end of the file
  // tells that the brace was left open: told once, and the list ends there,
  // as if closed. Whether the '}' was read.
  template <class Item>
  bool braced(size_t open, const std::set<std::string>& keywords, bool (Parser::*ends_here)() const,
              Item item) {
    while (!is_punct("}")) {
      if (peek().kind == Token::End || (this->*ends_here)()) {
        never_closed(open);
        return false;
      }
      const size_t start = i_;
      try {
        item();
      } catch (SyntaxError&) {
        sync(keywords, start);
      }
    }
    next();
    return true;
  }
  // What begins a declaration, and cannot begin what is inside braces.
  bool ends_declarations() const { return is_word_in(top_only_words()); }
  bool ends_object() const {
    // "screen NAME" is an object's screen too; with a picture or an entry
    // text it is a declaration.
    return ends_declarations() || (is_word("screen") && (peek(2).kind == Token::String ||
                                                         is_word("none", 2) || is_word("enter", 2)));
  }
  bool ends_block() const {
    // "dialog NAME" is a statement too; with braces it is an object's dialog.
    return (!is_word_in(stmt_keywords()) && (is_word_in(object_keywords()) || ends_object())) ||
           (is_word("dialog") && peek(1).kind == Token::Ident && is_punct("{", 2));
  }
  bool ends_then_block() const { return is_word("else") || ends_block(); }
  bool ends_dialog() const {
    return !is_word_in(dialog_keywords()) && (is_word_in(object_keywords()) || ends_object());
  }
  static std::set<std::string> difference(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> out;
    for (const std::string& w : a)
      if (!b.count(w)) out.insert(w);
    return out;
  }
  static const std::set<std::string>& top_only_words() {
    static const std::set<std::string> k = difference(top_keywords(), object_keywords());
    return k;
  }
  static const std::set<std::string>& object_only_words() {
    static const std::set<std::string> k = difference(object_keywords(), top_keywords());
    return k;
  }

  PictureRef picture() {
    PictureRef p;
    p.loc = peek().loc;
    if (accept_word("none")) {
      p.none = true;
    } else if (peek().kind == Token::String) {
      Str s = next().str;
      p.none = false;
      p.file = s.text;
    } else {
      fail("a picture file name or 'none'");
    }
    if (is_word("at")) {
      p.at = next().loc;
      p.x = number("the x position");
      expect_punct(",");
      p.y = number("the y position");
    }
    if (!p.none && accept_word("nearest")) p.nearest = true;
    if (!p.none && is_word("transparent")) {
      p.transparent_loc = next().loc;
      p.transparent = number("the transparent colour (a palette index)");
    }
    return p;
  }

  void top(Source& out) {
    Loc loc = peek().loc;
    // What refers to a declaration without its name cannot be judged.
    if ((is_word("verb") || is_word("screen") || is_word("flag")) &&
        (peek(1).kind != Token::Ident || (first_on_line_[i_ + 1] && language_words().count(peek(1).text))))
      unnamed_.insert(peek().text);
    if (is_punct("}")) {
      too_many(i_, "");
      skip();
      return;
    }
    // A misspelt 'object': its braces are read as an object's, so that what
    // is in them is not taken for declarations, nor its name missed.
    if (peek().kind == Token::Ident && !top_keywords().count(peek().text) && peek(1).kind == Token::Ident &&
        is_punct("{", 2)) {
      error(loc, "unknown declaration '" + peek().text + "'");
      next();
      out.objects.push_back(object());
      return;
    }
    std::string kw = keyword(top_keywords(), "a declaration (verb, screen, object, ...)", "declaration");
    if (kw == "palette") {
      out.palette = string("the palette file name");
    } else if (kw == "font") {
      FontDecl f;
      f.loc = loc;
      f.file = string("the letter set file name").text;
      for (;;) {
        if (accept_word("ink"))
          f.ink = number("the ink colour");
        else if (accept_word("paper"))
          f.paper = number("the paper colour");
        else
          break;
      }
      out.font = f;
    } else if (kw == "title") {
      if (accept_word("text"))
        own_text(out, format::TEXT_TITLE, loc);
      else
        out.title = picture();
    } else if (std::optional<format::SingleText> kind = text_kind(kw)) {
      own_text(out, *kind, loc);
    } else if (std::optional<Str>* field = card_field(out.card, kw)) {
      if (*field) error(loc, "the " + kw + " is given twice");
      *field = string(("the " + kw + " in quotes").c_str());
    } else if (kw == "cover") {
      if (out.card.cover) error(loc, "the cover is given twice");
      out.card.cover = loc;
      if (peek().kind == Token::String) out.card.cover_file = next().str;
      if (accept_word("text"))
        out.card.cover_text = string("the cover's description in quotes");
      else if (!out.card.cover_file)
        fail("the cover's picture file name or 'text'");
    } else if (kw == "replies") {
      replies(out.words);
    } else if (kw == "aliases") {
      aliases(out.words);
    } else if (kw == "articles") {
      if (!out.articles.empty()) error(loc, "the articles are given twice");
      out.articles_loc = loc;
      out.articles.push_back(string("an article"));
      for (;;) {
        accept_punct(",");
        if (peek().kind != Token::String) break;
        out.articles.push_back(next().str);
      }
    } else if (kw == "final") {
      out.final_picture = picture();
    } else if (kw == "endmsg") {
      Loc nloc = peek().loc;
      int64_t n = number("the end-message picture number 1 to 5");
      PictureRef p = picture();
      std::optional<TextDecl> words;
      if (is_word("text")) {
        const Loc at = next().loc;
        words = text_decl(at);
      }
      if (n < 1 || n > 5) {
        error(nloc, "end-message pictures are numbered 1 to 5");
      } else {
        if (out.endmsg[n - 1]) error(loc, "end-message picture " + std::to_string(n) + " is given twice");
        out.endmsg[n - 1] = p;
        out.words.end_text[n - 1] = words;
      }
    } else if (kw == "flag") {
      FlagDecl f;
      f.loc = peek().loc;
      f.name = name("the flag's name");
      expect_punct("=");
      f.value = expr();
      out.flags.push_back(f);
    } else if (kw == "verb") {
      VerbDecl v;
      v.loc = peek().loc;
      v.name = name("the verb's name");
      v.words.push_back(string("a word of the verb"));
      for (;;) {
        accept_punct(",");
        if (peek().kind != Token::String) break;
        v.words.push_back(next().str);
      }
      out.verbs.push_back(v);
    } else if (kw == "screen") {
      ScreenDecl s;
      s.loc = peek().loc;
      s.name = name("the screen's name");
      if (peek().kind == Token::String || is_word("none")) s.picture = picture();
      if (is_word("enter")) {
        Loc at = next().loc;
        s.enter = text_decl(at);
      }
      out.screens.push_back(s);
    } else if (kw == "object") {
      ObjectDecl o = object();
      if (!o.name.empty()) out.objects.push_back(std::move(o));
    } else {
      unknown(loc, "declaration", kw);
    }
  }

  static std::optional<Str>* card_field(CardDecl& card, const std::string& kw) {
    if (kw == "ifid") return &card.ifid;
    if (kw == "author") return &card.author;
    if (kw == "headline") return &card.headline;
    if (kw == "description") return &card.description;
    if (kw == "published") return &card.published;
    if (kw == "language") return &card.language;
    if (kw == "release") return &card.release;
    return nullptr;
  }

  // ---- the game's own words ----

  static std::optional<format::SingleText> text_kind(const std::string& kw) {
    for (unsigned k = 0; k < format::TEXT_KINDS; ++k)
      if (k != format::TEXT_TITLE && kw == format::TEXT_NAMES[k]) return format::SingleText(k);
    return std::nullopt;
  }

  // One or more strings.
  TextDecl text_decl(Loc loc) {
    TextDecl t;
    t.loc = loc;
    t.strings.push_back(string("a text"));
    for (;;) {
      accept_punct(",");
      if (peek().kind != Token::String) break;
      t.strings.push_back(next().str);
    }
    return t;
  }

  void own_text(Source& out, format::SingleText kind, Loc loc) {
    std::optional<TextDecl>& text = out.words.text[kind];
    const std::string what = kind == format::TEXT_TITLE ? "title text" : format::TEXT_NAMES[kind];
    if (text) error(loc, "the " + what + " is given twice");
    text = text_decl(loc);
  }

  void replies(GameWords& words) {
    const size_t open = open_brace("replies", reply_keywords());
    braced(open, reply_keywords(), &Parser::ends_declarations, [&] {
      Loc loc = peek().loc;
      std::string kw = ident("a group of replies (empty_line, no_verb, no_object, bad_second, refusal, nag)");
      unsigned k = 0;
      while (k < format::REPLY_KINDS && kw != format::REPLY_NAMES[k]) ++k;
      if (k == format::REPLY_KINDS) {
        error(loc, "unknown group of replies '" + kw +
                       "' (the groups are empty_line, no_verb, no_object, bad_second, refusal and nag)");
        throw SyntaxError{};
      }
      words.replies[k].push_back(text_decl(loc));
    });
  }

  static const std::set<std::string>& reply_keywords() {
    static const std::set<std::string> k(std::begin(format::REPLY_NAMES), std::end(format::REPLY_NAMES));
    return k;
  }

  void aliases(GameWords& words) {
    const size_t open = open_brace("aliases", {"drop_full_stop"}, true);
    while (!is_punct("}")) {
      if (peek().kind == Token::End || ends_declarations()) {
        never_closed(open);
        return;
      }
      try {
        Loc loc = peek().loc;
        if (accept_word("drop_full_stop")) {
          if (words.drop_full_stop) error(loc, "drop_full_stop is given twice");
          words.drop_full_stop = loc;
          continue;
        }
        AliasDecl a;
        a.loc = loc;
        a.from.push_back(string("a typed line, 'drop_full_stop' or '}'"));
        for (;;) {
          accept_punct(",");
          if (peek().kind != Token::String) break;
          a.from.push_back(next().str);
        }
        expect_punct("->");
        if (accept_word("key")) {
          a.key_loc = peek().loc;
          a.key = name("the name of a key (Esc, F1 to F5, F10)");
        } else {
          a.to = string("the line it stands for, or 'key'");
        }
        words.aliases.push_back(std::move(a));
      } catch (SyntaxError&) {
        // On to the next alias, which begins a line: its first typed line,
        // or drop_full_stop.
        skip();
        while (peek().kind != Token::End && !is_punct("}") && !ends_declarations() &&
               !(first_on_line_[i_] && (peek().kind == Token::String || is_word("drop_full_stop"))))
          skip();
      }
    }
    next();
  }

  // An object whose name is missing is read and left out; one whose '{' is
  // missing is kept with its name, so that what refers to it is not wrong.
  ObjectDecl object() {
    ObjectDecl o;
    o.loc = peek().loc;
    const size_t start = i_;
    if (is_punct("{")) {
      error(peek().loc, "expected the object's name, found '{'");
      unnamed_.insert("object");
    } else {
      o.name = name("the object's name");
    }
    size_t open;
    try {
      open = open_brace("object '" + o.name + "'", object_keywords());
    } catch (SyntaxError&) {
      sync(top_keywords(), start);
      return o;
    }
    object_ = o.name;
    for (;;) {
      if (!braced(open, object_keywords(), &Parser::ends_object, [&] { object_item(o); })) break;
      // A '}' too many closed it, when what follows can only be of an object.
      if (!is_word_in(object_only_words())) break;
      too_many(i_ - 1, "object '" + o.name + "'");
    }
    return o;
  }

  void object_item(ObjectDecl& o) {
    Loc loc = peek().loc;
    // Statements here: a '}' too many ended their command.
    if (is_word("else") || (is_word_in(stmt_keywords()) && !is_word_in(object_keywords()))) {
      size_t close = i_;
      while (close > 0 && !is_punct_at(close - 1, "}")) --close;
      if (close > 0) too_many(close - 1, "");
      throw SyntaxError{};
    }
    std::string kw =
        keyword(object_keywords(), "an object item (name, screen, condition, on, ...)", "object item");
    if (kw == "name" || kw == "names") {
      o.names.push_back(string("a name"));
      for (;;) {
        accept_punct(",");
        if (peek().kind != Token::String) break;
        o.names.push_back(next().str);
      }
    } else if (kw == "screen") {
      if (o.screen) error(loc, "the object's screen is given twice");
      o.screen = ref("a screen", true);
    } else if (kw == "flags") {
      if (o.flags) error(loc, "the object's flags are given twice");
      o.flags = expr();
    } else if (kw == "condition") {
      ConditionDecl c;
      c.loc = peek().loc;
      c.name = name("the condition's name");
      if (accept_punct("="))
        c.same_as = ref("the condition whose picture is shared", false);
      else if (peek().kind == Token::String || is_word("none"))
        c.picture = picture();
      else
        fail("a picture file, 'none' or '= CONDITION'");
      o.conditions.push_back(c);
    } else if (kw == "start") {
      if (o.start) error(loc, "the start condition is given twice");
      o.start = ref("a condition", true);
    } else if (kw == "dialog") {
      auto d = std::make_shared<DialogNode>();
      d->name = name("the dialog's name");
      dialog_body(*d, "dialog '" + d->name + "' of object '" + object_ + "'");
      o.dialogs.push_back(d);
    } else if (kw == "on") {
      CommandDecl c;
      c.loc = loc;
      c.verb = ref("a verb", false);
      if (peek().kind == Token::Ident && !is_word_in(stmt_keywords()))
        c.second = ref("the second object", false);
      c.body = block("'on " + c.verb.name + (c.second ? " " + c.second->name : "") + "' of object '" +
                     object_ + "'");
      o.commands.push_back(std::move(c));
    } else {
      unknown(loc, "object item", kw);
    }
  }

  void dialog_body(DialogNode& d, const std::string& what) {
    Nested level(*this);
    d.loc = peek().loc;
    const size_t open = open_brace(what, dialog_keywords());
    braced(open, dialog_keywords(), &Parser::ends_dialog, [&] {
      Loc loc = peek().loc;
      std::string kw = keyword(dialog_keywords(), "'text', 'do' or 'answer'", "dialog item");
      if (kw == "text") {
        if (d.has_text) error(loc, "the dialog's text is given twice");
        d.has_text = true;
        d.text = string("the dialog's text");
      } else if (kw == "do") {
        std::vector<Stmt> more = block("the 'do' on line " + std::to_string(loc.line));
        for (Stmt& s : more) d.records.push_back(std::move(s));
      } else if (kw == "answer") {
        Answer a;
        a.loc = loc;
        a.text = string("the answer's text");
        if (accept_punct("->")) {
          a.target = ref("a dialog name", false);
        } else if (is_punct("{") || is_word_in(dialog_keywords())) {
          a.inline_dialog = std::make_shared<DialogNode>();
          dialog_body(*a.inline_dialog, "the answer on line " + std::to_string(loc.line));
        } else {
          fail("'->' or '{' after the answer");
        }
        d.answers.push_back(std::move(a));
      } else {
        unknown(loc, "dialog item", kw);
      }
    });
  }

  // then: the first block of an 'if', which an 'else' inside ends.
  std::vector<Stmt> block(const std::string& what, bool then = false) {
    Nested level(*this);
    std::vector<Stmt> out;
    const size_t open = open_brace(what, stmt_keywords());
    braced(open, stmt_keywords(), then ? &Parser::ends_then_block : &Parser::ends_block,
           [&] { out.push_back(statement()); });
    return out;
  }

  // The statement whose word is kw; If and Proc when it is none of those
  // that are an internal function.
  static std::optional<Stmt::Kind> statement_kind(const std::string& kw) {
    for (int k = 0; k < Stmt::If; ++k)
      if (kw == format::procedure_name(procedure_of(Stmt::Kind(k)))) return Stmt::Kind(k);
    if (kw == "if") return Stmt::If;
    if (kw == "proc") return Stmt::Proc;
    return std::nullopt;
  }

  Stmt statement() {
    Stmt s;
    s.loc = peek().loc;
    std::string kw = keyword(stmt_keywords(), "a statement", "statement");
    std::optional<Stmt::Kind> kind = statement_kind(kw);
    if (!kind) unknown(s.loc, "statement", kw);
    s.kind = *kind;
    switch (s.kind) {
      case Stmt::Setc:
        s.object = ref("an object", false);
        s.target = ref("a condition", true);
        break;
      case Stmt::Andf:
      case Stmt::Orf:
      case Stmt::Xorf:
        s.object = ref("an object", false);
        s.mask = expr();
        break;
      case Stmt::Goscr:
        s.target = ref("a screen", true);
        break;
      case Stmt::Setscr:
        s.object = ref("an object", false);
        s.target = ref("a screen", true);
        break;
      case Stmt::Print:
        s.text = string("the text to print");
        break;
      case Stmt::Delay:
        s.number = number("the delay in milliseconds");
        break;
      case Stmt::Flash:
      case Stmt::Endmsg:
      case Stmt::Victory:
        break;
      case Stmt::Dialog:
        if (is_punct("{")) {
          s.dialog = std::make_shared<DialogNode>();
          dialog_body(*s.dialog, "the dialog on line " + std::to_string(s.loc.line));
        } else {
          s.target = ref("a dialog name or '{'", false);
        }
        break;
      case Stmt::Proc:
        s.number = number("the internal function's number");
        while (peek().kind == Token::Number) s.words.push_back(next().number);
        break;
      case Stmt::If:
        s.tests.push_back(test());
        while (accept_word("and")) s.tests.push_back(test());
        s.then_branch = block("the 'if' on line " + std::to_string(s.loc.line), true);
        s.else_loc = peek().loc;
        if (accept_word("else")) {
          s.has_else = true;
          if (is_word("if")) {
            Nested level(*this);
            s.else_branch.push_back(statement());
          } else {
            s.else_branch = block("the 'else' on line " + std::to_string(s.else_loc.line));
          }
        }
        break;
    }
    return s;
  }

  // The word 'flags' in front selects the form that compares a computed value; without it the test
  // starts with the object and continues with 'is' or 'has'.
  Test test() {
    Test t;
    t.loc = peek().loc;
    if (accept_word("flags")) {
      t.object = ref("an object", false);
      if (accept_punct("&"))
        t.kind = Test::FlagsAnd;
      else if (accept_punct("|"))
        t.kind = Test::FlagsOr;
      else if (accept_punct("^"))
        t.kind = Test::FlagsXor;
      else
        fail("'&', '|' or '^'");
      // Mask and value are single operands here, so a combination needs parentheses, as in "flags
      // door & (open lit) == open".
      t.mask = unary();
      expect_punct("==");
      t.value = unary();
      return t;
    }
    t.object = ref("an object or 'flags'", false);
    if (accept_word("is")) {
      // 'not' directly after 'is' or 'has' is taken as the negation, never as a name.
      t.kind = accept_word("not") ? Test::IsNot : Test::Is;
      t.condition = ref("a condition", true);
    } else if (accept_word("has")) {
      t.kind = accept_word("not") ? Test::HasNot : Test::Has;
      // A full list is allowed here: "has open lit" takes both flags, and the list ends at 'and'
      // or at the '{' of the branch.
      t.mask = expr();
    } else {
      fail("'is' or 'has'");
    }
    return t;
  }

  // expr: a list of or-terms; "a b" means "a | b".
  Expr expr() {
    Expr first = or_expr();
    if (!starts_operand()) return first;
    Expr e;
    e.kind = Expr::Or;
    e.loc = first.loc;
    e.operands.push_back(std::move(first));
    while (starts_operand()) e.operands.push_back(or_expr());
    return e;
  }
  bool starts_operand() const {
    const Token& t = peek();
    if (t.kind == Token::Number) return true;
    if (t.kind == Token::Punct) return t.text == "~" || t.text == "(";
    // In a statement list an identifier may well be the next statement; only
    // names that are not keywords continue a flag list.
    if (t.kind == Token::Ident)
      return !stmt_keywords().count(t.text) && !object_keywords().count(t.text) &&
             !top_keywords().count(t.text) && !dialog_keywords().count(t.text) && t.text != "and" &&
             t.text != "else";
    return false;
  }
  Expr or_expr() {
    Expr left = and_expr();
    while (is_punct("|") || is_punct("^")) {
      Expr e;
      e.kind = is_punct("|") ? Expr::Or : Expr::Xor;
      e.loc = left.loc;
      next();
      e.operands.push_back(std::move(left));
      e.operands.push_back(and_expr());
      left = std::move(e);
    }
    return left;
  }
  Expr and_expr() {
    Expr left = unary();
    while (accept_punct("&")) {
      Expr e;
      e.kind = Expr::And;
      e.loc = left.loc;
      e.operands.push_back(std::move(left));
      e.operands.push_back(unary());
      left = std::move(e);
    }
    return left;
  }
  Expr unary() {
    Nested level(*this);
    Expr e;
    e.loc = peek().loc;
    if (accept_punct("~")) {
      e.kind = Expr::Not;
      e.operands.push_back(unary());
    } else if (accept_punct("(")) {
      Expr inner = expr();
      expect_punct(")");
      return inner;
    } else if (peek().kind == Token::Number) {
      e.kind = Expr::Number;
      e.number = next().number;
    } else if (peek().kind == Token::Ident && !(first_on_line_[i_] && language_words().count(peek().text))) {
      e.kind = Expr::Name;
      e.name = next().text;
    } else {
      fail("a flag name or number");
    }
    return e;
  }

  std::string file_;
  std::vector<Token> t_;
  size_t i_ = 0;
  Diagnostics& diags_;
  int depth_ = 0;
  std::vector<bool> first_on_line_;       // by token: the first of its line
  std::vector<int> indent_;               // by token: the column its line starts at
  std::vector<size_t> partner_;           // by brace: the one it pairs with as written
  std::map<size_t, std::string> opened_;  // by '{' read: what it opened, for messages
  std::string object_;                    // the object being read
  bool muted_ = false;
  Loc muted_from_;
  std::vector<std::pair<Loc, Loc>> damaged_;
  // Lines with a stray character: words of the game that lost their quotes,
  // where a keyword is a word too.
  std::set<int> prose_lines_;
  std::set<std::string> unread_;
  std::set<std::string> unnamed_;
  std::set<std::string> lost_;
};

}  // namespace

void parse_source(const std::string& file, const std::string& text, Source& out, Diagnostics& diags) {
  out.file = file;
  out.text = text;
  Lexer lexer(text);
  Parser parser(file, lexer.run(), diags);
  parser.run(out);
}

}  // namespace kit
