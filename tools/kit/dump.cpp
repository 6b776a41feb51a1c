// dump: a game folder back to source. The source is written so that build
// gives back the same bytes for a game that build made: every construct the
// compiler expands (trampolines, if/else) is recognised only in the exact
// form the compiler writes, and everything else is written as it stands.
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "compile.h"
#include "flag_names.h"
#include "gamefile.h"
#include "kit.h"
#include "letters.h"
#include "platform/host.h"
#include "procedures.h"
#include "text.h"

namespace kit {
namespace fs = std::filesystem;
using format::Proc;
namespace args = format::args;

namespace {

// Clearing the lowest set bit leaves zero just for a power of two: 0x0008 gives 0x0008 & 0x0007 =
// 0, while 0x000C leaves 0x0008. Zero would pass that sum too, so it is ruled out first.
bool single_bit(uint16_t m) { return m != 0 && (m & (m - 1)) == 0; }

// Letters and digits are kept in lower case, and a run of other bytes becomes one underscore, with
// none left at either end: "OLD  KEY!" gives old_key. A result that is empty or starts with a
// digit cannot serve as a name and gives way to the fallback, which the caller builds from the
// entry's number.
std::string ident_from(const std::string& text, const std::string& fallback) {
  std::string s;
  for (unsigned char c : text) {
    if (std::isalnum(c))
      s += char(std::tolower(c));
    else if (!s.empty() && s.back() != '_')
      s += '_';
  }
  while (!s.empty() && s.back() == '_') s.pop_back();
  if (s.empty() || std::isdigit(uint8_t(s[0]))) s = fallback;
  return s;
}

// Turns one loaded game into source text and writes the picture and font files the text refers to.
// It serves for a single run, since names() appends to the name lists without clearing them.
class Dumper {
 public:
  Dumper(const DGame& g, std::ostream& err) : g_(g), err_(&err) {}

  // Returns the source text and leaves writing it to the caller, while pictures, palette, font and
  // cover go into out_dir along the way, so that folder must exist already. names() has to come
  // first: every later step uses the names, and it also settles whether the last object and the
  // articles are kept out of the source.
  std::string run(const std::string& out_dir) {
    out_ = out_dir;
    names();
    std::ostringstream s;
    s << "# Decompiled by veldrask-kit dump.\n";
    write_file(join_path(out_, "palette.gpl"), gpl_text(g_.palette, "game"));
    s << "palette \"palette.gpl\"\n";
    if (g_.have_font) {
      DecodedLetters l = decode_char_dat(g_.char_dat);
      for (const std::string& m : l.losses) *err_ << "veldrask-kit dump: warning: CHAR.DAT: " << m << "\n";
      write_file(join_path(out_, "font.bdf"), bdf_text(l.set, "game"));
      s << "font \"font.bdf\" ink " << int(l.ink) << " paper " << int(l.paper) << "\n";
    }
    const char* kinds[GFX_FILES] = {"title",    "final",    "endmsg 1", "endmsg 2",
                                    "endmsg 3", "endmsg 4", "endmsg 5"};
    const char* files[GFX_FILES] = {"title", "final", "end1", "end2", "end3", "end4", "end5"};
    // The end messages take the last picture slots, so i - FIRST_END is the index of the text that
    // goes with picture i.
    constexpr unsigned FIRST_END = GFX_FILES - format::END_MESSAGE_PICTURES;
    for (unsigned i = 0; i < GFX_FILES; ++i) {
      const std::optional<TextRows>* words =
          i >= FIRST_END && g_.texts ? &g_.texts->ends[i - FIRST_END] : nullptr;
      const bool has_words = words && *words;
      const DPicture* p = g_.gfx[size_t(i)] ? &*g_.gfx[size_t(i)] : nullptr;
      // A picture without size still counts as drawn when it has a position, because picture()
      // then writes "none at x, y" and the position survives. One with all four values zero is
      // treated as absent, and its statement appears just when there are words for it.
      const bool drawn = p && p->ok && (p->rows || p->width || p->x || p->y);
      if (!drawn && !has_words) continue;
      s << kinds[i] << " " << (drawn ? picture(*p, files[i]) : "none");
      if (has_words) {
        const std::string indent(std::strlen(kinds[i]) + 1, ' ');
        s << " text " << text_rows(**words, format::END_TEXT_FIT.columns, indent + "     ");
      }
      s << "\n";
    }
    if (g_.texts) words(s, *g_.texts);
    if (!articles_.empty()) {
      s << "articles";
      for (size_t i = 0; i < articles_.size(); ++i) s << (i ? ", " : " ") << word(articles_[i]);
      s << "\n";
    }
    if (g_.card) card(s, *g_.card);
    s << "\n";
    for (size_t v = 0; v < g_.verbs.size(); ++v) {
      s << "verb " << verb_names_[v];
      for (size_t w = 0; w < g_.verbs[v].size(); ++w) s << (w ? ", " : " ") << word(g_.verbs[v][w]);
      if (g_.verbs[v].empty()) s << " raw \"\"";  // an entry without words keeps the numbers after it
      s << "\n";
    }
    s << "\n";
    for (size_t i = 0; i < g_.screens.size(); ++i) {
      s << "screen " << screen_names_[i] << " " << picture(g_.screens[i], screen_names_[i]);
      if (g_.texts)
        for (const auto& [screen, rows] : g_.texts->screens)
          if (screen == i) s << " enter " << text_rows(rows, format::WINDOW_TEXT_FIT.columns, "      ");
      s << "\n";
    }
    // scratch_ is a one-based object number, hence k + 1. It is -1 when no object is to be hidden,
    // which matches no k.
    for (size_t k = 0; k < g_.objects.size(); ++k)
      if (int(k) + 1 != scratch_) s << "\n" << object(k);
    return s.str();
  }

 private:
  // ---- names ----
  std::string unique(std::set<std::string>& used, std::string base) {
    // Words that mean something in the source cannot be names, so they are numbered like
    // duplicates. The count starts at 2 and goes on until a name is free: two objects called key
    // become key and key_2, and a third whose own name is key_2 becomes key_2_2.
    static const std::set<std::string> reserved = {"self", "here", "nowhere", "raw", "none"};
    std::string n = base;
    for (int i = 2; used.count(n) || reserved.count(n); ++i) n = base + "_" + std::to_string(i);
    used.insert(n);
    return n;
  }
  // Fills the three name lists in the order of the game's own lists, so an index into one fits the
  // other. The used set is emptied between kinds, so a verb and an object may share a name. The
  // object names must be complete before find_scratch, whose dry run writes out whole objects.
  void names() {
    std::set<std::string> used;
    for (size_t v = 0; v < g_.verbs.size(); ++v)
      verb_names_.push_back(unique(
          used, ident_from(g_.verbs[v].empty() ? "" : g_.verbs[v][0], "verb" + std::to_string(v + 1))));
    used.clear();
    for (size_t i = 0; i < g_.screens.size(); ++i)
      screen_names_.push_back(unique(used, "screen" + std::to_string(i)));
    used.clear();
    for (size_t k = 0; k < g_.objects.size(); ++k) {
      const DObject& o = g_.objects[k];
      object_names_.push_back(
          unique(used, ident_from(o.names.empty() ? "" : o.names[0], "object" + std::to_string(k + 1))));
    }
    find_scratch();
    find_articles();
  }

  // The articles that build adds names with, recognised only when every
  // named object's names are its own, then each article in front of each of
  // them in turn; the first named object suggests them, fewest first (its
  // names could also be read as one own name and more articles).
  void find_articles() {
    const DObject* first = nullptr;
    for (const DObject& o : g_.objects)
      if (!o.names.empty()) {
        first = &o;
        break;
      }
    if (!first) return;
    const std::vector<std::string>& names = first->names;
    // With a articles, the list is a + 1 groups of equal length. For KEY, A KEY, THE KEY, one
    // article fails because 3 does not divide by 2; two articles give groups of one name, and
    // cutting " KEY" from the heads of the later groups yields A and THE.
    for (size_t a = 1; a < names.size(); ++a) {
      if (names.size() % (a + 1) != 0) continue;
      const size_t own = names.size() / (a + 1);
      const std::string tail = " " + names[0];
      std::vector<std::string> articles;
      for (size_t j = 1; j <= a; ++j) {
        const std::string& n = names[j * own];
        // The name must be longer than the tail, so that at least one character is left as the
        // article. Breaking off leaves the list shorter than a, which rejects this count below.
        if (n.size() <= tail.size() || n.compare(n.size() - tail.size(), tail.size(), tail) != 0) break;
        articles.push_back(n.substr(0, n.size() - tail.size()));
      }
      if (articles.size() != a) continue;
      bool everywhere = true;
      // The first object is checked again as well, because the articles were read from the first
      // name of each of its groups and its other names have not been looked at yet.
      for (const DObject& o : g_.objects) everywhere = everywhere && with_articles(o.names, articles);
      if (everywhere) {
        articles_ = articles;
        return;
      }
    }
  }
  // Expects the own names first and then one full group for each article, in article order: KEY,
  // ROD, A KEY, A ROD for the single article A. An object without names contradicts nothing and
  // passes.
  static bool with_articles(const std::vector<std::string>& names, const std::vector<std::string>& articles) {
    if (names.empty()) return true;
    if (names.size() % (articles.size() + 1) != 0) return false;
    const size_t own = names.size() / (articles.size() + 1);
    for (size_t j = 0; j < articles.size(); ++j)
      for (size_t i = 0; i < own; ++i)
        if (names[(j + 1) * own + i] != articles[j] + " " + names[i]) return false;
    return true;
  }

  // ---- the game's own words ----
  // Each row as a string of its own, which build lays out to that row again;
  // a raw one where the layout would break it (a quoted {line} counts six).
  std::string text_rows(const TextRows& t, size_t width, const std::string& indent) {
    std::string s;
    for (size_t i = 0; i < t.rows.size(); ++i) {
      const std::string& row = t.rows[i];
      const bool plain = layout_lines(row, width, width) == std::vector<std::string>{row};
      s += (i ? "\n" + indent : "") +
           (plain ? "\"" + quote_plain(row, false) + "\"" : "raw \"" + quote_raw(row) + "\"");
    }
    return s;
  }
  void words(std::ostringstream& s, const Texts& t) {
    for (unsigned k = 0; k < format::TEXT_KINDS; ++k) {
      if (!t.text[k]) continue;
      const std::string statement = k == format::TEXT_TITLE ? "title text" : format::TEXT_NAMES[k];
      s << statement << " "
        << text_rows(*t.text[k], format::TEXT_FITS[k].columns, std::string(statement.size() + 1, ' '))
        << "\n";
    }
    bool replies = false;
    for (unsigned k = 0; k < format::REPLY_KINDS; ++k) replies = replies || !t.replies[k].empty();
    if (replies) {
      s << "replies {\n";
      for (unsigned k = 0; k < format::REPLY_KINDS; ++k)
        for (const TextRows& r : t.replies[k])
          s << "  " << format::REPLY_NAMES[k] << " "
            << text_rows(r, format::WINDOW_TEXT_FIT.columns,
                         std::string(std::strlen(format::REPLY_NAMES[k]) + 3, ' '))
            << "\n";
      s << "}\n";
    }
    // The block is needed for drop_full_stop alone too, so it is left out just when there is
    // neither an alias nor that setting.
    if (t.aliases.empty() && !t.drop_full_stop) return;
    s << "aliases {\n";
    // Aliases side by side with one meaning share a line, as a source gives them.
    for (size_t i = 0; i < t.aliases.size();) {
      const TextAlias& a = t.aliases[i];
      s << "  ";
      size_t j = i;
      for (; j < t.aliases.size() && t.aliases[j].to == a.to && t.aliases[j].key == a.key; ++j)
        s << (j > i ? ", " : "") << "\"" << quote_plain(t.aliases[j].from, true) << "\"";
      s << " -> " << (a.key.empty() ? "\"" + quote_plain(a.to, true) + "\"" : "key " + a.key) << "\n";
      i = j;
    }
    if (t.drop_full_stop) s << "  drop_full_stop\n";
    s << "}\n";
  }

  // The card's statements, each left out where build writes its default
  // without it, so that the source builds the same card.
  void card(std::ostringstream& s, const format::PackageCard& c) {
    // Card texts are UTF-8 and hold no control characters but line breaks.
    auto quoted = [](const std::string& text) {
      std::string out = "\"";
      for (char ch : text)
        out += ch == '"' ? "\\\"" : ch == '\\' ? "\\\\" : ch == '\n' ? "\\n" : std::string(1, ch);
      return out + "\"";
    };
    // A value equal to build's default is dropped like an empty one; a language of "en", for
    // example, writes no statement.
    auto line = [&](const char* statement, const std::string& value, const char* fallback = "") {
      if (!value.empty() && value != fallback) s << statement << " " << quoted(value) << "\n";
    };
    line("ifid", c.ifid);
    line("author", c.author, "Anonymous");
    line("headline", c.headline);
    line("published", c.first_published);
    line("release", c.release);
    line("language", c.language, "en");
    line("description", c.description);
    // The cover is the author's unless it is the title picture drawn as build draws it.
    std::optional<Bytes> title;
    // The title picture is put back into its file form and turned into a cover by the same
    // function build uses, so that the stored cover can be compared byte for byte. Without a
    // readable title picture title stays empty, and whatever cover the game has counts as the
    // author's own.
    if (const DPicture* p = g_.gfx[0] ? &*g_.gfx[0] : nullptr; p && p->ok) {
      format::Picture pic;
      pic.rows = p->rows;
      pic.width = p->width;
      pic.x = p->x;
      pic.y = p->y;
      pic.pixels = p->pixels;
      title = title_cover(format::gfx_bytes(pic, format::TITLE_GFX_BYTES), g_.palette);
    }
    const bool own = g_.cover && g_.cover != title;
    std::string text = c.cover_description;
    // A description that merely repeats the default for a title cover is dropped, as build
    // supplies it again. Beside an own cover the text is kept even if it has the same wording.
    if (!own && text == title_cover_description(c.title)) text.clear();
    if (own) {
      write_file(join_path(out_, format::PACKAGE_COVER_NAME), *g_.cover);
      s << "cover " << quoted(format::PACKAGE_COVER_NAME) << (text.empty() ? "" : " text " + quoted(text))
        << "\n";
    } else if (!text.empty() && title) {
      // Reached when the cover is not the author's own but its description is. Without a title
      // picture there is no cover to describe, so the text is then not written.
      s << "cover text " << quoted(text) << "\n";
    }
  }

  // The compiler's extra object is recognised by its exact shape, and only
  // kept out of the source when every use of it is an if/else it wrote.
  void find_scratch() {
    // The extra object can only be the last one. An empty scr_ptr gives the end iterator, which
    // the shape test below rejects, so scr_ptr[0] is not read from an empty list.
    if (g_.objects.empty()) return;
    const DObject& o = g_.objects.back();
    auto pic = o.scr_ptr.empty() ? g_.objects.back().pictures.end() : o.pictures.find(o.scr_ptr[0]);
    if (!o.loaded || o.state.SCR != -1 || o.state.FLG != format::FLG_UNNAMED || o.state.CDT != 0 ||
        o.max_cond != 0 || !o.names.empty() || !o.commands.empty() || pic == o.pictures.end() ||
        pic->second.rows || pic->second.width || pic->second.x || pic->second.y)
      return;
    scratch_ = int(g_.objects.size());
    // Dry run: count the recognised patterns and stray uses.
    patterns_ = stray_ = 0;
    std::ostringstream quiet;
    // Warnings go to a stream nobody reads during the dry run; otherwise each would be printed
    // twice.
    std::ostream* saved = err_;
    err_ = &quiet;
    for (size_t k = 0; k + 1 < g_.objects.size(); ++k) object(k);
    err_ = saved;
    // One stray use is enough to keep the object visible, since the source would otherwise name an
    // object it does not declare. With scratch_ at -1, is_mark() matches nothing, so the real run
    // writes the marking steps out as ordinary statements.
    if (patterns_ == 0 || stray_ > 0) scratch_ = -1;
  }

  // ---- pieces ----
  std::string picture(const DPicture& p, const std::string& file) {
    std::string at = (p.x || p.y) ? " at " + std::to_string(p.x) + ", " + std::to_string(p.y) : "";
    if (!p.ok || p.rows == 0 || p.width == 0) return "none" + at;
    std::string name = file + ".png";
    write_png(join_path(out_, name), p.width, p.rows, p.pixels, g_.palette);
    return "\"" + name + "\"" + at;
  }
  static bool plain_word(const std::string& s) {
    for (unsigned char c : s)
      if (c < 0x20 || c > 0x7E || (c >= 'a' && c <= 'z')) return false;
    return !s.empty() && s.front() != ' ' && s.back() != ' ';
  }
  // A word with a split byte is written as its two halves around " ... ", provided both halves are
  // plain. Everything that fails the plain test, including a word with lower-case letters, falls
  // through to the raw form, which spells out its bytes.
  std::string word(const std::string& w) {
    size_t split = w.find(char(format::WORD_SPLIT));
    if (split == std::string::npos) {
      if (plain_word(w)) return "\"" + quote_plain(w, true) + "\"";
    } else {
      std::string a = w.substr(0, split), b = w.substr(split + 1);
      if (plain_word(a) && plain_word(b) && b.find('\xFE') == std::string::npos)
        return "\"" + quote_plain(a, true) + " ... " + quote_plain(b, true) + "\"";
    }
    return "raw \"" + quote_raw(w) + "\"";
  }
  // A text as the shortest literal that lays out to exactly these bytes.
  std::string text(const std::string& bytes, size_t first_width, const std::string& indent) {
    bool plain = bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\n\r") == 0;
    std::vector<std::string> lines;
    if (plain) {
      // The closing pair is cut off before splitting, as it would otherwise add an empty last
      // line. "A\n\rB\n\r" is thus split into A and B and joined as "A\nB" for the check below.
      std::string body = bytes.substr(0, bytes.size() - 2);
      size_t start = 0;
      for (;;) {
        size_t e = body.find("\n\r", start);
        lines.push_back(body.substr(start, e == std::string::npos ? std::string::npos : e - start));
        if (e == std::string::npos) break;
        start = e + 2;
      }
      std::string joined;
      for (size_t i = 0; i < lines.size(); ++i) {
        for (unsigned char c : lines[i])
          if (c < 0x20 || c > 0x7E) plain = false;
        joined += (i ? "\n" : "") + lines[i];
      }
      // This comparison decides: the text is laid out again, and unless precisely the same bytes
      // come back, for instance because a line would be broken elsewhere, the raw form is used.
      if (plain && layout_plain(joined, first_width) != bytes) plain = false;
    }
    if (!plain) return "raw \"" + quote_raw(bytes) + "\"";
    std::string s = "\"";
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string q = quote_plain(lines[i], false);
      if (i > 0) {
        // Each further line of the text starts on a source line of its own, after the indent. Its
        // own leading spaces are spelled \x20 so that they can be told from that indent.
        s += "\\n\n" + indent + "  ";
        size_t lead = 0;
        while (lead < q.size() && q[lead] == ' ') ++lead;
        std::string esc;
        for (size_t j = 0; j < lead; ++j) esc += "\\x20";
        q = esc + q.substr(lead);
      }
      s += q;
    }
    return s + "\"";
  }
  // Writes the named bits first and gathers those without a name into one hex number. operand asks
  // for parentheses around a list of several parts, for places where the mask stands next to
  // another operator.
  std::string flags(uint16_t m, bool operand) {
    auto list = [&](uint16_t v) {
      std::vector<std::string> parts;
      for (const FlagName& f : BUILTIN_FLAGS)
        if (v & f.bit) parts.push_back(f.name);
      if (const uint16_t rest = v & unnamed_flag_bits()) {
        char b[16];
        std::snprintf(b, sizeof b, "0x%X", rest);
        parts.push_back(b);
      }
      return parts;
    };
    auto join = [&](const std::vector<std::string>& parts, bool paren) {
      if (parts.empty()) return std::string("0");
      std::string s;
      for (size_t i = 0; i < parts.size(); ++i) s += (i ? " | " : "") + parts[i];
      return (paren && parts.size() > 1) ? "(" + s + ")" : s;
    };
    int bits = __builtin_popcount(m);
    // A mask with more than eight bits set is shorter as a complement: 0xFFFB has fifteen bits set
    // and becomes ~ of the single flag 0x0004. The parentheses make ~ cover the whole list. 0xFFFF
    // is written as a number, because its complement would be an empty list.
    if (bits > 8 && m != 0xFFFF) return "~" + join(list(uint16_t(~m)), true);
    if (m == 0xFFFF) return "0xFFFF";
    return join(list(m), operand);
  }
  // Object numbers count from 1. Zero and numbers past the end give an empty string, which callers
  // take as "no such object". Each lookup of the extra object counts as a stray use, so recognised
  // marks must be tested with is_mark() and not through here.
  std::string obj(uint16_t k) {
    if (k == 0 || k > g_.objects.size()) return "";
    if (int(k) == scratch_) ++stray_;
    return object_names_[k - 1u];
  }
  // The object number is not checked here, so callers must have had a name from obj(k) first. A
  // condition the object does not have is written as a bare number, since there is no cN for it to
  // refer to.
  std::string cond(uint16_t k, uint16_t c) {
    const DObject& o = g_.objects[k - 1u];
    if (o.loaded && c <= o.max_cond) return "c" + std::to_string(c);
    return std::to_string(c);
  }

  // ---- re-encoding, to know the size the compiler will give arguments ----
  Proc reencode(const DProc& p, const DObject& o) {
    const format::ProcedureInfo* info = format::procedure_info(p.number);
    switch (info ? info->arguments : format::Arguments::NONE) {
      case format::Arguments::OBJECT_CONDITION:
      case format::Arguments::OBJECT_MASK:
      case format::Arguments::OBJECT_SCREEN:
        return {p.number, args::words({p.words.size() > 0 ? p.words[0] : uint16_t(0),
                                       p.words.size() > 1 ? p.words[1] : uint16_t(0)})};
      case format::Arguments::SCREEN:
      case format::Arguments::NUMBER:
        return {p.number, args::words({p.words.empty() ? uint16_t(0) : p.words[0]})};
      case format::Arguments::TEXT:
        return {p.number, args::text(p.text)};
      case format::Arguments::CONDITION_TEST:
      case format::Arguments::FLAGS_TEST: {
        std::vector<Proc> nested;
        for (const DProc& n : p.nested) nested.push_back(reencode(n, o));
        if (p.words.size() < 2) return {p.number, {}};
        if (tests_condition(p.number)) return {p.number, args::if_cond(p.words[0], p.words[1], nested)};
        return {p.number,
                args::if_flags(p.words[0], p.words[1], p.words.size() > 2 ? p.words[2] : 0, nested)};
      }
      case format::Arguments::DIALOG: {
        std::vector<args::Dialog> blocks;
        std::map<int, int> index;
        // Collects the blocks that can be reached from a dialog, depth first, and returns the
        // index of each in the new list. Every block is added once, however many answers lead to
        // it.
        std::function<int(int)> visit = [&](int d) -> int {
          auto f = index.find(d);
          if (f != index.end()) return f->second;
          int me = int(blocks.size());
          // The index is entered before the answers are followed, so an answer leading back to
          // this block finds it and the recursion ends.
          index[d] = me;
          blocks.push_back({});
          args::Dialog b;
          const DDialog& dd = o.dialogs[size_t(d)];
          b.text = dd.text;
          for (const DProc& r : dd.records) b.records.push_back(reencode(unwrap_record(r, o), o));
          for (size_t j = 0; j < dd.answers.size(); ++j) {
            int t = j < dd.targets.size() ? dd.targets[j] : -1;
            b.answers.push_back({dd.answers[j], t < 0 ? -1 : visit(t)});
          }
          // The block is built in a local and stored by index at the end, because the visits in
          // between add to the vector and may move its elements.
          blocks[size_t(me)] = b;
          return me;
        };
        if (p.dialog >= 0) visit(p.dialog);
        return {format::P_DIALOG, args::dialog(blocks)};
      }
      case format::Arguments::NONE:
        return {p.number, {}};
    }
    return {p.number, {}};
  }
  // Any value or-ed with 0xFFFF equals 0xFFFF, so this test on object 1 holds whatever its flags
  // are and the one nested procedure runs every time. It is therefore a wrapper and not a real
  // condition.
  bool is_trampoline(const DProc& p) const {
    return p.number == format::P_IFFOEE && p.words.size() == 3 && p.words[0] == 1 && p.words[1] == 0xFFFF &&
           p.words[2] == 0xFFFF && p.nested.size() == 1;
  }
  const DProc& unwrap_record(const DProc& r, const DObject& o) {
    // In a dialog record the wrapper is taken off just when the arguments inside come to more than
    // 18 bytes. Around smaller ones it is kept and shows up in the source as an ordinary if. The
    // result refers to r or to a part of it and lives no longer than r does.
    if (is_trampoline(r) && reencode(r.nested[0], o).args.size() > 18) return r.nested[0];
    return r;
  }

  // Whether running the list could change what test t reads (the compiler's rule).
  bool changes(const std::vector<DProc>& list, const DProc& t, const DObject& o, std::set<int>& seen) {
    bool on_cond = tests_condition(t.number);
    uint16_t target = t.words.empty() ? 0 : t.words[0];
    for (const DProc& p : list) {
      if (p.number == format::P_SETC && on_cond && !p.words.empty() && p.words[0] == target) return true;
      if (is_flag_op(p.number) && !on_cond && !p.words.empty() && p.words[0] == target) return true;
      if (is_test(p.number) && changes(p.nested, t, o, seen)) return true;
      if (p.number == format::P_DIALOG && p.dialog >= 0) {
        std::function<bool(int)> walk = [&](int d) {
          // A block already in seen was either searched without a find or is still being searched
          // further up, so skipping it loses nothing and ends loops between blocks.
          if (d < 0 || !seen.insert(d).second) return false;
          if (changes(o.dialogs[size_t(d)].records, t, o, seen)) return true;
          for (int n : o.dialogs[size_t(d)].targets)
            if (walk(n)) return true;
          return false;
        };
        if (walk(p.dialog)) return true;
      }
      // What an unknown procedure does cannot be told from here, so it is assumed to change the
      // tested value.
      if (!is_procedure(p.number)) return true;
    }
    return false;
  }
  // True when exactly one of the two tests can hold for a given state of the object, which is what
  // makes the second one an else.
  bool complementary(const DProc& a, const DProc& b) {
    if (!a.ok || !b.ok || a.words.size() < 2 || b.words.size() < 2 || a.words[0] != b.words[0]) return false;
    if ((a.number == format::P_IFCEE && b.number == format::P_IFCNEE) ||
        (a.number == format::P_IFCNEE && b.number == format::P_IFCEE))
      return a.words[1] == b.words[1];
    if (a.number == format::P_IFFAEE && b.number == format::P_IFFAEE && a.words.size() == 3 &&
        b.words.size() == 3) {
      uint16_t m = a.words[1];
      // With one bit m the masked flags are either m or 0, so the tests must expect one each: for
      // m = 0x0004, 4 ^ 4 = 0 pairs with 0 ^ 4 = 4. With two bits a half-set value would satisfy
      // neither test, and the pair would not be an else.
      return single_bit(m) && b.words[1] == m && (a.words[2] == 0 || a.words[2] == m) &&
             b.words[2] == (a.words[2] ^ m);
    }
    return false;
  }
  bool is_mark(const DProc& p, uint16_t number, uint16_t mask) const {
    return scratch_ > 0 && p.number == number && p.words.size() == 2 && p.words[0] == scratch_ &&
           p.words[1] == mask;
  }

  // Needs a test whose words were read, three of them for the flags tests. An empty result means
  // that the tested object does not exist. With mask 0x0004, an expected value of 0x0004 reads
  // "has" and 0 reads "has not"; a value between, possible with several bits, needs the full
  // comparison.
  std::string test(const DProc& p) {
    std::string o = obj(p.words[0]);
    if (o.empty()) return "";
    switch (p.number) {
      case format::P_IFCEE:
        return o + " is " + cond(p.words[0], p.words[1]);
      case format::P_IFCNEE:
        return o + " is not " + cond(p.words[0], p.words[1]);
      case format::P_IFFAEE:
        if (p.words[2] == p.words[1]) return o + " has " + flags(p.words[1], false);
        if (p.words[2] == 0) return o + " has not " + flags(p.words[1], false);
        return "flags " + o + " & " + flags(p.words[1], true) + " == " + flags(p.words[2], true);
      case format::P_IFFOEE:
        return "flags " + o + " | " + flags(p.words[1], true) + " == " + flags(p.words[2], true);
      default:
        return "flags " + o + " ^ " + flags(p.words[1], true) + " == " + flags(p.words[2], true);
    }
  }

  // Tries the longest form first: three entries with a mark, then two opposite tests, then the
  // wrapper at the top of a command, and last the entry by itself. Each form that matches also
  // moves i past the extra entries it used.
  void block(std::ostringstream& s, const std::vector<DProc>& list, const std::string& ind, const DObject& o,
             bool top) {
    for (size_t i = 0; i < list.size(); ++i) {
      const DProc& p = list[i];
      // if/else with the outcome in the extra object's mark bit.
      if (is_mark(p, format::P_ORF, ELSE_MARK) && i + 2 < list.size()) {
        // The form has three entries. The first sets the mark, the second runs the tests and, once
        // all hold, clears the mark and does the then part, and the third finds the mark still
        // set, clears it and does the else part. The else part thus runs when any one of the tests
        // failed.
        std::vector<const DProc*> chain;
        const DProc* at = &list[i + 1];
        // Follows tests nested one in another, which become one if with "and". The innermost is
        // known by the clearing step at its start and may hold more entries, so that is looked for
        // before the length is tested. A list that is neither ends the walk, and ok then comes out
        // false.
        while (is_test(at->number) && at->ok && !at->nested.empty()) {
          chain.push_back(at);
          if (is_mark(at->nested[0], format::P_ANDF, uint16_t(~ELSE_MARK))) break;
          if (at->nested.size() != 1) break;
          at = &at->nested[0];
        }
        const DProc& last = list[i + 2];
        bool ok = !chain.empty() && is_mark(chain.back()->nested[0], format::P_ANDF, uint16_t(~ELSE_MARK)) &&
                  last.number == format::P_IFFAEE && last.words.size() == 3 && last.words[0] == scratch_ &&
                  last.words[1] == ELSE_MARK && last.words[2] == ELSE_MARK && !last.nested.empty() &&
                  is_mark(last.nested[0], format::P_ANDF, uint16_t(~ELSE_MARK));
        std::vector<DProc> then_list, else_list;
        if (ok) {
          // The first entry of both lists is the step that clears the mark; it belongs to the form
          // and is left out of the source.
          then_list.assign(chain.back()->nested.begin() + 1, chain.back()->nested.end());
          else_list.assign(last.nested.begin() + 1, last.nested.end());
          // The compiler writes this form only where the plain one would be wrong.
          std::set<int> seen;
          // For a single test that has an exact opposite, and a then part that leaves the tested
          // value alone, build would write two opposite tests instead. Showing this as if/else
          // would therefore not give the same bytes back, so the entries are written as they
          // stand.
          if (chain.size() == 1 &&
              (tests_condition(chain[0]->number) ||
               (chain[0]->number == format::P_IFFAEE && single_bit(chain[0]->words[1]) &&
                (chain[0]->words[2] == 0 || chain[0]->words[2] == chain[0]->words[1]))) &&
              !changes(then_list, *chain[0], o, seen))
            ok = false;
        }
        std::vector<std::string> tests;
        for (const DProc* c : chain) tests.push_back(test(*c));
        // A test without text names a missing object. The form is then given up, and its steps go
        // through statement(), which names the extra object and so counts it as stray.
        if (ok && std::none_of(tests.begin(), tests.end(), [](auto& t) { return t.empty(); })) {
          ++patterns_;
          s << ind << "if ";
          for (size_t t = 0; t < tests.size(); ++t) s << (t ? " and " : "") << tests[t];
          s << " {\n";
          block(s, then_list, ind + "  ", o, false);
          s << ind << "} else {\n";
          block(s, else_list, ind + "  ", o, false);
          s << ind << "}\n";
          i += 2;
          continue;
        }
      }
      if (is_test(p.number) && p.ok && i + 1 < list.size() && complementary(p, list[i + 1])) {
        std::set<int> seen;
        std::string t = test(p);
        // The second test runs after the first one's list. Were that list to change the value,
        // both could run: "if X is c0" that sets X to c1 makes "X is not c0" true as well. Such a
        // pair stays as two separate ifs.
        if (!t.empty() && !changes(p.nested, p, o, seen)) {
          s << ind << "if " << t << " {\n";
          block(s, p.nested, ind + "  ", o, false);
          s << ind << "} else {\n";
          block(s, list[i + 1].nested, ind + "  ", o, false);
          s << ind << "}\n";
          ++i;
          continue;
        }
      }
      // The wrapper is dropped at the top of a command and for numbers above MAX_COMMAND_PROC.
      // Anywhere else it is written as the if it is.
      if (top && is_trampoline(p) && p.nested[0].number > format::MAX_COMMAND_PROC) {
        statement(s, p.nested[0], ind, o);
        continue;
      }
      statement(s, p, ind, o);
    }
  }

  void statement(std::ostringstream& s, const DProc& p, const std::string& ind, const DObject& o) {
    // Leaves a note in the source as well as a warning, so that the place of the missing procedure
    // can still be seen.
    auto skip = [&](const std::string& why) {
      *err_ << "veldrask-kit dump: warning: left out a procedure " << p.number << ": " << why << "\n";
      s << ind << "# left out: procedure " << p.number << " (" << why << ")\n";
    };
    if (!p.ok) return skip("its arguments could not be read");
    std::string a = p.words.empty() ? "" : obj(p.words[0]);
    const char* name = format::procedure_name(p.number);
    switch (p.number) {
      case format::P_SETC:
        if (a.empty()) return skip("no such object");
        s << ind << name << " " << a << " " << cond(p.words[0], p.words[1]) << "\n";
        return;
      case format::P_ANDF:
      case format::P_ORF:
      case format::P_XORF:
        if (a.empty()) return skip("no such object");
        s << ind << name << " " << a << " " << flags(p.words[1], false) << "\n";
        return;
      case format::P_GOSCR: {
        // The word is stored unsigned, so 0xFFFF turns into -1, written "here". A number without a
        // screen of that index is written as it is.
        int16_t n = int16_t(p.words[0]);
        s << ind << name << " "
          << (n == -1                                      ? "here"
              : n >= 0 && size_t(n) < screen_names_.size() ? screen_names_[size_t(n)]
                                                           : std::to_string(n))
          << "\n";
        return;
      }
      case format::P_SETSCR: {
        if (a.empty()) return skip("no such object");
        // Read like the screen of P_GOSCR, except that -1 means "nowhere" here.
        int16_t n = int16_t(p.words[1]);
        s << ind << name << " " << a << " "
          << (n == -1                                      ? "nowhere"
              : n >= 0 && size_t(n) < screen_names_.size() ? screen_names_[size_t(n)]
                                                           : std::to_string(n))
          << "\n";
        return;
      }
      case format::P_PRINT:
        s << ind << name << " " << text(p.text, TEXT_COLUMNS, ind) << "\n";
        return;
      case format::P_DELAY:
        s << ind << name << " " << p.words[0] << "\n";
        return;
      case format::P_FLASH:
      case format::P_ENDMSG:
      case format::P_VICTORY:
        s << ind << name << "\n";
        return;
      case format::P_IFCEE:
      case format::P_IFCNEE:
      case format::P_IFFOEE:
      case format::P_IFFAEE:
      case format::P_IFFXEE: {
        std::string t = test(p);
        if (t.empty()) return skip("it tests an object that does not exist");
        s << ind << "if " << t << " {\n";
        block(s, p.nested, ind + "  ", o, false);
        s << ind << "}\n";
        return;
      }
      case format::P_DIALOG:
        if (p.dialog < 0) return skip("its dialog could not be read");
        // A block with several uses is written once under its name by object(), and just named
        // here; one with a single use is written in place.
        if (shared_.count(p.dialog)) {
          s << ind << name << " d" << p.dialog << "\n";
        } else {
          s << ind << name << " ";
          dialog_body(s, p.dialog, ind, o);
        }
        return;
      default:
        s << ind << "proc " << p.number << "\n";
        return;
    }
  }

  void dialog_body(std::ostringstream& s, int d, const std::string& ind, const DObject& o) {
    const DDialog& dd = o.dialogs[size_t(d)];
    // on_path_ holds the blocks now being written, from the outermost to this one. The matching
    // pop at the end keeps a sibling answer from taking a finished block for a loop.
    on_path_.push_back(d);
    s << "{\n";
    if (!dd.text.empty()) s << ind << "  text " << text(dd.text, TEXT_COLUMNS, ind + "  ") << "\n";
    if (!dd.records.empty()) {
      std::vector<DProc> records;
      for (const DProc& r : dd.records) records.push_back(unwrap_record(r, o));
      s << ind << "  do {\n";
      block(s, records, ind + "    ", o, false);
      s << ind << "  }\n";
    }
    for (size_t j = 0; j < dd.answers.size(); ++j) {
      int t = j < dd.targets.size() ? dd.targets[j] : -1;
      s << ind << "  answer " << text(dd.answers[j], ANSWER_COLUMNS, ind + "  ");
      // This has to be asked before shared_, because a block that closes a loop may also have a
      // name, and the answer must end the dialog in that case too. Without the test an unnamed
      // loop would recurse without end.
      if (t >= 0 && std::find(on_path_.begin(), on_path_.end(), t) != on_path_.end()) {
        *err_ << "veldrask-kit dump: warning: a dialog answer leads back along its own path, which the "
                 "source cannot "
                 "express; it ends the dialog instead\n";
        s << " { }\n";
      } else if (t >= 0 && shared_.count(t)) {
        s << " -> d" << t << "\n";
      } else if (t >= 0) {
        s << " ";
        dialog_body(s, t, ind + "  ", o);
      } else {
        s << " { }\n";
      }
    }
    s << ind << "}\n";
    on_path_.pop_back();
  }

  std::string object(size_t k) {
    const DObject& o = g_.objects[k];
    std::ostringstream s;
    s << "object " << object_names_[k] << " {\n";
    if (!o.names.empty()) {
      s << "  name";
      // The first group holds the own names, and the rest are left to the articles statement. With
      // no articles the divisor is 1 and all names are written.
      const size_t own = o.names.size() / (articles_.size() + 1);
      for (size_t i = 0; i < own; ++i) s << (i ? ", " : " ") << word(o.names[i]);
      s << "\n";
    }
    int16_t scr = o.state.SCR;
    if (scr != -1)
      s << "  screen "
        << (scr >= 0 && size_t(scr) < screen_names_.size() ? screen_names_[size_t(scr)] : std::to_string(scr))
        << "\n";
    // The resident bit is masked out before the test, so an object with no other flag gets no
    // flags line.
    uint16_t flg = uint16_t(o.state.FLG & ~format::FLG_RESIDENT);
    if (flg) s << "  flags " << flags(flg, false) << "\n";
    // Conditions with the same picture pointer share one picture, and the later ones refer to the
    // first: pointers 100, 140, 100 give c0 and c1 a picture each and "c2 = c0". The picture is
    // thus written to one file.
    std::map<uint32_t, uint16_t> first;
    for (uint16_t c = 0; c < o.scr_ptr.size(); ++c) {
      auto f = first.find(o.scr_ptr[c]);
      if (f != first.end()) {
        s << "  condition c" << c << " = c" << f->second << "\n";
        continue;
      }
      first[o.scr_ptr[c]] = c;
      auto pic = o.pictures.find(o.scr_ptr[c]);
      DPicture none;
      s << "  condition c" << c << " "
        << picture(pic == o.pictures.end() ? none : pic->second, object_names_[k] + "_c" + std::to_string(c))
        << "\n";
    }
    if (o.state.CDT != 0) s << "  start " << (o.state.CDT <= o.max_cond ? "c" : "") << o.state.CDT << "\n";
    // Dialog blocks that several answers (or a command and an answer) lead to get names.
    std::map<int, int> refs;
    // Looks into nested tests but not into the dialogs it meets. The loop over all dialog blocks
    // below counts their records and answers once per block; following them here as well would
    // count some uses twice and name blocks that have a single use.
    std::function<void(const std::vector<DProc>&)> count = [&](const std::vector<DProc>& list) {
      for (const DProc& p : list) {
        if (is_test(p.number)) count(p.nested);
        if (p.number == format::P_DIALOG && p.dialog >= 0) ++refs[p.dialog];
      }
    };
    for (const DCommand& c : o.commands) count(c.procs);
    for (const DDialog& d : o.dialogs) {
      count(d.records);
      for (int t : d.targets)
        if (t >= 0) ++refs[t];
    }
    // Dialog numbers are those of this object, so the set starts empty for each. It must be
    // complete before the first dialog_body() call, which decides by it whether to write a block
    // in place or by name.
    shared_.clear();
    for (auto& [d, n] : refs)
      if (n > 1) shared_.insert(d);
    for (int d : shared_) {
      s << "  dialog d" << d << " ";
      dialog_body(s, d, "  ", o);
    }
    for (const DCommand& c : o.commands) {
      if (c.verb == 0 || c.verb > verb_names_.size()) {
        *err_ << "veldrask-kit dump: warning: " << object_names_[k] << ": left out a command for verb "
              << c.verb << ", which does not exist\n";
        continue;
      }
      std::string second;
      // Zero means that the command has no second object. Any other number must name an existing
      // object, or the command is left out with a warning.
      if (c.obj2) {
        second = obj(c.obj2);
        if (second.empty()) {
          *err_ << "veldrask-kit dump: warning: " << object_names_[k]
                << ": left out a command with second object " << c.obj2 << ", which does not exist\n";
          continue;
        }
        second = " " + second;
      }
      s << "  on " << verb_names_[c.verb - 1u] << second << " {\n";
      block(s, c.procs, "    ", o, true);
      s << "  }\n";
    }
    s << "}\n";
    return s.str();
  }

  // Held by reference, so the game must outlive the dumper.
  const DGame& g_;
  // A pointer and not a reference, so that find_scratch() can turn the warnings aside and back.
  std::ostream* err_;
  std::string out_;
  std::vector<std::string> verb_names_, screen_names_, object_names_;
  std::vector<std::string> articles_;
  // One-based number of the extra object for if/else marks, or -1 when there is none to hide.
  int scratch_ = -1;
  // Read by find_scratch() after its dry run; the real run goes on counting, but nothing looks at
  // the values again.
  int patterns_ = 0, stray_ = 0;
  std::set<int> shared_;
  std::vector<int> on_path_;
};

}  // namespace

// Gives 1 when the game cannot be read or a file cannot be written, else 0. A game with errors is
// still dumped if read_game() could make something of it, with the findings printed first;
// findings without an error among them are not printed.
int run_dump(const std::string& input, const std::string& out_dir, std::ostream& err) {
  Diagnostics diags;
  GameInput game;
  if (!game.open(input, diags)) {
    err << diags.text();
    return 1;
  }
  DGame g = read_game(game, diags);
  if (!g.ok) {
    err << diags.text() << "veldrask-kit dump: error: GAME.DAT cannot be decompiled\n";
    return 1;
  }
  if (diags.has_errors())
    err << diags.text()
        << "veldrask-kit dump: warning: the game has errors; the source shows what could be read\n";
  try {
    std::error_code ec;
    fs::create_directories(host_path(out_dir), ec);
    if (ec) throw Failure{"cannot create " + out_dir + ": " + ec.message()};
    Dumper d(g, err);
    std::string src = d.run(out_dir);
    // The source is written last, so a failure on a picture or the font leaves the files made
    // before it but no new game.vgs.
    write_file(join_path(out_dir, "game.vgs"), src);
  } catch (Failure& f) {
    err << "veldrask-kit dump: error: " << f.message << "\n";
    return 1;
  }
  return 0;
}

}  // namespace kit
