// Lexer and recursive-descent parser of the game source. A syntax error is
// reported, then the parser skips to the next statement or declaration, so
// one run reports every error it can.
#include <cctype>
#include <set>

#include "keywords.h"
#include "source.h"

namespace kit {
namespace {

struct Token {
  enum Kind { Ident, Number, String, Punct, End } kind = End;
  Loc loc;
  std::string text;  // identifier, punctuation
  int64_t number = 0;
  Str str;
};

class Lexer {
 public:
  Lexer(const std::string& file, const std::string& src, Diagnostics& d)
      : file_(file), src_(src), diags_(d) {}

  std::vector<Token> run() {
    std::vector<Token> out;
    for (;;) {
      skip_space();
      Token t;
      t.loc = here();
      if (pos_ >= src_.size()) {
        t.kind = Token::End;
        out.push_back(t);
        return out;
      }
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
            t.str = lex_string(true, t.loc);
            out.push_back(t);
            continue;
          }
          pos_ = save;
          line_ = save_loc.line;
          col_ = save_loc.col;
        }
        out.push_back(t);
      } else if (std::isdigit(uint8_t(c)) ||
                 (c == '-' && pos_ + 1 < src_.size() && std::isdigit(uint8_t(src_[pos_ + 1])))) {
        lex_number(t);
        out.push_back(t);
      } else if (c == '"') {
        t.kind = Token::String;
        t.str = lex_string(false, t.loc);
        out.push_back(t);
      } else {
        static const char* puncts[] = {"==", "->", "{", "}", ",", "=", "(", ")", "|", "&", "~", "^"};
        bool found = false;
        for (const char* p : puncts) {
          std::string ps = p;
          if (src_.compare(pos_, ps.size(), ps) == 0) {
            for (size_t i = 0; i < ps.size(); ++i) advance();
            t.kind = Token::Punct;
            t.text = ps;
            out.push_back(t);
            found = true;
            break;
          }
        }
        if (!found) {
          diags_.error(file_, t.loc, std::string("unexpected character '") + printable(c) + "'");
          advance();
        }
      }
    }
  }

 private:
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
      if (digits == 0) diags_.error(file_, t.loc, "hexadecimal number without digits");
    } else {
      while (pos_ < src_.size() && std::isdigit(uint8_t(src_[pos_]))) {
        if (!overflow) v = v * 10 + (src_[pos_] - '0');
        if (v > 0xFFFFFFFFLL) overflow = true;
        advance();
      }
    }
    if (pos_ < src_.size() && (std::isalnum(uint8_t(src_[pos_])) || src_[pos_] == '_')) {
      while (pos_ < src_.size() && (std::isalnum(uint8_t(src_[pos_])) || src_[pos_] == '_')) advance();
      diags_.error(file_, t.loc, "malformed number '" + src_.substr(start, pos_ - start) + "'");
    }
    if (overflow) {
      diags_.error(file_, t.loc, "number too large");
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
  Str lex_string(bool raw, Loc start) {
    Str s;
    s.loc = start;
    s.raw = raw;
    advance();
    size_t literal_tail = 0;  // trailing blanks of out that came from the source line itself
    std::string& out = s.text;
    for (;;) {
      if (pos_ >= src_.size()) {
        diags_.error(file_, start, "unterminated string");
        return s;
      }
      char c = src_[pos_];
      if (c == '"') {
        advance();
        return s;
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
            diags_.error(file_, at, std::string("escape \\") + e + " is only for raw strings");
            break;
          case 'x': {
            int h = pos_ < src_.size() ? hex_digit(src_[pos_]) : -1;
            int l = pos_ + 1 < src_.size() ? hex_digit(src_[pos_ + 1]) : -1;
            if (h < 0 || l < 0) {
              diags_.error(file_, at, "escape \\x needs two hexadecimal digits");
              break;
            }
            advance();
            advance();
            if (h * 16 + l == 0)
              diags_.error(file_, at, "a string cannot hold byte 0");
            else
              out += char(h * 16 + l);
            break;
          }
          default:
            diags_.error(file_, at, std::string("unknown escape \\") + printable(e));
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

  std::string file_;
  const std::string& src_;
  Diagnostics& diags_;
  size_t pos_ = 0;
  int line_ = 1, col_ = 1;
};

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
      : file_(file), t_(std::move(toks)), diags_(d) {}

  void run(Source& out) {
    try {
      while (peek().kind != Token::End) {
        try {
          top(out);
        } catch (SyntaxError&) {
          sync(top_keywords());
        }
      }
    } catch (TooDeep&) {
    }
  }

 private:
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
  const Token& next() {
    const Token& t = t_[i_];
    if (i_ + 1 < t_.size()) ++i_;
    return t;
  }
  bool is_punct(const char* p, size_t ahead = 0) const {
    return peek(ahead).kind == Token::Punct && peek(ahead).text == p;
  }
  bool is_word(const char* w, size_t ahead = 0) const {
    return peek(ahead).kind == Token::Ident && peek(ahead).text == w;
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
    diags_.error(file_, loc, std::string("unknown ") + kind + " '" + kw + "'");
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
      case Token::End:
        return "the end of the file";
    }
    return "?";
  }
  [[noreturn]] void fail(const std::string& expected) {
    diags_.error(file_, peek().loc, "expected " + expected + ", found " + describe(peek()));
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
    r.name = ident(what);
    return r;
  }

  // Skips tokens up to one of the keywords at the current brace depth, or to
  // the '}' that closes the current block (left for the caller).
  void sync(const std::set<std::string>& keywords) {
    int depth = 0;
    bool moved = false;
    while (peek().kind != Token::End) {
      const Token& t = peek();
      if (t.kind == Token::Punct && t.text == "{") {
        ++depth;
      } else if (t.kind == Token::Punct && t.text == "}") {
        if (depth == 0) {
          if (!moved && &keywords == &top_keywords()) next();  // stray '}' at top level
          return;
        }
        --depth;
      } else if (moved && depth == 0 && t.kind == Token::Ident && keywords.count(t.text)) {
        return;
      }
      next();
      moved = true;
    }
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
    if (accept_word("at")) {
      p.x = number("the x position");
      expect_punct(",");
      p.y = number("the y position");
    }
    if (!p.none && accept_word("nearest")) p.nearest = true;
    return p;
  }

  void top(Source& out) {
    Loc loc = peek().loc;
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
      if (*field) diags_.error(file_, loc, "the " + kw + " is given twice");
      *field = string(("the " + kw + " in quotes").c_str());
    } else if (kw == "cover") {
      if (out.card.cover) diags_.error(file_, loc, "the cover is given twice");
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
      if (!out.articles.empty()) diags_.error(file_, loc, "the articles are given twice");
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
        diags_.error(file_, nloc, "end-message pictures are numbered 1 to 5");
      } else {
        if (out.endmsg[n - 1])
          diags_.error(file_, loc, "end-message picture " + std::to_string(n) + " is given twice");
        out.endmsg[n - 1] = p;
        out.words.end_text[n - 1] = words;
      }
    } else if (kw == "flag") {
      FlagDecl f;
      f.loc = peek().loc;
      f.name = ident("the flag's name");
      expect_punct("=");
      f.value = expr();
      out.flags.push_back(f);
    } else if (kw == "verb") {
      VerbDecl v;
      v.loc = peek().loc;
      v.name = ident("the verb's name");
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
      s.name = ident("the screen's name");
      if (peek().kind == Token::String || is_word("none")) s.picture = picture();
      if (is_word("enter")) {
        Loc at = next().loc;
        s.enter = text_decl(at);
      }
      out.screens.push_back(s);
    } else if (kw == "object") {
      out.objects.push_back(object());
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
    if (text) diags_.error(file_, loc, "the " + what + " is given twice");
    text = text_decl(loc);
  }

  void replies(GameWords& words) {
    expect_punct("{");
    while (!is_punct("}") && peek().kind != Token::End) {
      try {
        Loc loc = peek().loc;
        std::string kw =
            ident("a group of replies (empty_line, no_verb, no_object, bad_second, refusal, nag)");
        unsigned k = 0;
        while (k < format::REPLY_KINDS && kw != format::REPLY_NAMES[k]) ++k;
        if (k == format::REPLY_KINDS) {
          diags_.error(file_, loc,
                       "unknown group of replies '" + kw +
                           "' (the groups are empty_line, no_verb, no_object, bad_second, refusal and nag)");
          throw SyntaxError{};
        }
        words.replies[k].push_back(text_decl(loc));
      } catch (SyntaxError&) {
        sync(reply_keywords());
      }
    }
    expect_punct("}");
  }

  static const std::set<std::string>& reply_keywords() {
    static const std::set<std::string> k(std::begin(format::REPLY_NAMES), std::end(format::REPLY_NAMES));
    return k;
  }

  void aliases(GameWords& words) {
    expect_punct("{");
    while (!is_punct("}") && peek().kind != Token::End) {
      try {
        Loc loc = peek().loc;
        if (accept_word("drop_full_stop")) {
          if (words.drop_full_stop) diags_.error(file_, loc, "drop_full_stop is given twice");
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
          a.key = ident("the name of a key (Esc, F1 to F5, F10)");
        } else {
          a.to = string("the line it stands for, or 'key'");
        }
        words.aliases.push_back(std::move(a));
      } catch (SyntaxError&) {
        // On to the next alias: its first line, or drop_full_stop.
        next();
        while (peek().kind != Token::End && peek().kind != Token::String && !is_punct("}") &&
               !is_word("drop_full_stop"))
          next();
      }
    }
    expect_punct("}");
  }

  ObjectDecl object() {
    ObjectDecl o;
    o.loc = peek().loc;
    o.name = ident("the object's name");
    expect_punct("{");
    while (!is_punct("}") && peek().kind != Token::End) {
      try {
        object_item(o);
      } catch (SyntaxError&) {
        sync(object_keywords());
      }
    }
    expect_punct("}");
    return o;
  }

  void object_item(ObjectDecl& o) {
    Loc loc = peek().loc;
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
      if (o.screen) diags_.error(file_, loc, "the object's screen is given twice");
      o.screen = ref("a screen", true);
    } else if (kw == "flags") {
      if (o.flags) diags_.error(file_, loc, "the object's flags are given twice");
      o.flags = expr();
    } else if (kw == "condition") {
      ConditionDecl c;
      c.loc = peek().loc;
      c.name = ident("the condition's name");
      if (accept_punct("="))
        c.same_as = ref("the condition whose picture is shared", false);
      else if (peek().kind == Token::String || is_word("none"))
        c.picture = picture();
      else
        fail("a picture file, 'none' or '= CONDITION'");
      o.conditions.push_back(c);
    } else if (kw == "start") {
      if (o.start) diags_.error(file_, loc, "the start condition is given twice");
      o.start = ref("a condition", true);
    } else if (kw == "dialog") {
      auto d = std::make_shared<DialogNode>();
      d->name = ident("the dialog's name");
      dialog_body(*d);
      o.dialogs.push_back(d);
    } else if (kw == "on") {
      CommandDecl c;
      c.loc = loc;
      c.verb = ref("a verb", false);
      if (peek().kind == Token::Ident) c.second = ref("the second object", false);
      c.body = block();
      o.commands.push_back(std::move(c));
    } else {
      unknown(loc, "object item", kw);
    }
  }

  void dialog_body(DialogNode& d) {
    Nested level(*this);
    d.loc = peek().loc;
    expect_punct("{");
    while (!is_punct("}") && peek().kind != Token::End) {
      try {
        Loc loc = peek().loc;
        std::string kw = keyword(dialog_keywords(), "'text', 'do' or 'answer'", "dialog item");
        if (kw == "text") {
          if (d.has_text) diags_.error(file_, loc, "the dialog's text is given twice");
          d.has_text = true;
          d.text = string("the dialog's text");
        } else if (kw == "do") {
          std::vector<Stmt> more = block();
          for (Stmt& s : more) d.records.push_back(std::move(s));
        } else if (kw == "answer") {
          Answer a;
          a.loc = loc;
          a.text = string("the answer's text");
          if (accept_punct("->")) {
            a.target = ref("a dialog name", false);
          } else if (is_punct("{")) {
            a.inline_dialog = std::make_shared<DialogNode>();
            dialog_body(*a.inline_dialog);
          } else {
            fail("'->' or '{' after the answer");
          }
          d.answers.push_back(std::move(a));
        } else {
          unknown(loc, "dialog item", kw);
        }
      } catch (SyntaxError&) {
        sync(dialog_keywords());
      }
    }
    expect_punct("}");
  }

  std::vector<Stmt> block() {
    Nested level(*this);
    std::vector<Stmt> out;
    expect_punct("{");
    while (!is_punct("}") && peek().kind != Token::End) {
      try {
        out.push_back(statement());
      } catch (SyntaxError&) {
        sync(stmt_keywords());
      }
    }
    expect_punct("}");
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
          dialog_body(*s.dialog);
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
        s.then_branch = block();
        s.else_loc = peek().loc;
        if (accept_word("else")) {
          s.has_else = true;
          if (is_word("if")) {
            Nested level(*this);
            s.else_branch.push_back(statement());
          } else {
            s.else_branch = block();
          }
        }
        break;
    }
    return s;
  }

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
      t.mask = unary();
      expect_punct("==");
      t.value = unary();
      return t;
    }
    t.object = ref("an object or 'flags'", false);
    if (accept_word("is")) {
      t.kind = accept_word("not") ? Test::IsNot : Test::Is;
      t.condition = ref("a condition", true);
    } else if (accept_word("has")) {
      t.kind = accept_word("not") ? Test::HasNot : Test::Has;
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
    } else if (peek().kind == Token::Ident) {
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
};

}  // namespace

void parse_source(const std::string& file, const std::string& text, Source& out, Diagnostics& diags) {
  out.file = file;
  out.text = text;
  Lexer lexer(file, text, diags);
  Parser parser(file, lexer.run(), diags);
  parser.run(out);
}

}  // namespace kit
