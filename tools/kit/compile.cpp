#include "compile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "letters.h"
#include "platform/host.h"
#include "text.h"

namespace kit {
namespace fs = std::filesystem;
using format::Proc;
namespace args = format::args;

namespace {

constexpr uint16_t P_SETC = 3, P_ANDF = 4, P_ORF = 5, P_XORF = 6, P_GOSCR = 7, P_SETSCR = 8, P_PRINT = 20,
                   P_IFCEE = 30, P_IFCNEE = 31, P_IFFOEE = 32, P_IFFAEE = 33, P_IFFXEE = 34, P_FLASH = 39,
                   P_DIALOG = 40, P_DELAY = 41, P_ENDMSG = 42, P_VICTORY = 43;

bool registered(long n) {
  static const std::set<long> r = {3, 4, 5, 6, 7, 8, 20, 30, 31, 32, 33, 34, 39, 40, 41, 42, 43};
  return r.count(n) > 0;
}

const std::map<std::string, uint16_t>& builtin_flags() {
  static const std::map<std::string, uint16_t> f = {{"resident", format::FLG_RESIDENT},
                                                    {"carried", format::FLG_CARRIED},
                                                    {"redraw_all", format::FLG_REDRAW_ALL},
                                                    {"hidden", format::FLG_HIDDEN},
                                                    {"unnamed", format::FLG_UNNAMED},
                                                    {"not_global", format::FLG_NOT_GLOBAL}};
  return f;
}

// A test as the engine stores it.
struct TestCode {
  uint16_t number = 0;
  uint16_t object = 0;
  uint16_t a = 0, b = 0;  // condition tests: value; flag tests: mask, value
  bool on_condition() const { return number == P_IFCEE || number == P_IFCNEE; }
  // Nested offsets are 16 bits: fits turns false when a nested procedure
  // would start further than that from the test's own start.
  Proc with(std::vector<Proc> nested, bool& fits) const {
    size_t last = (on_condition() ? 4 : 6) + 2 + 4 * nested.size();
    for (size_t i = 0; i + 1 < nested.size(); ++i) last += nested[i].args.size();
    if (!nested.empty() && last > 0xFFFF) fits = false;
    if (on_condition()) return Proc{number, args::if_cond(object, a, nested)};
    return Proc{number, args::if_flags(object, a, b, nested)};
  }
};

constexpr long TEXT_WINDOW_TOP = 109;

bool single_bit(uint16_t m) { return m != 0 && (m & (m - 1)) == 0; }

struct ObjectInfo {
  const ObjectDecl* decl = nullptr;
  std::map<std::string, int> conditions;
  std::map<std::string, const DialogNode*> dialogs;
};

class Compiler {
 public:
  Compiler(const Source& s, Diagnostics& d) : src_(s), diags_(d) {}

  bool run(GameFiles& out) {
    declare();
    load_palette();
    format::Game game;
    game.palette.assign(palette_.begin(), palette_.end());
    verbs(game);
    screens(game);
    objects(game);
    // After an error these may only echo it: an object whose closing brace
    // is missing never reaches the list.
    const bool earlier_errors = diags_.has_errors();
    if (!earlier_errors && src_.objects.empty()) error({}, "a game needs at least one object");
    if (!earlier_errors && src_.screens.empty()) error({}, "a game needs at least one screen");
    if (scratch_used_) {
      format::Object o;
      o.scr = -1;
      o.flg = format::FLG_UNNAMED;
      o.block.pictures.push_back(format::Picture{});
      o.block.condition_picture.push_back(0);
      game.objects.push_back(o);
    }
    if (game.objects.size() > format::MAX_TABLE_ENTRIES) error({}, "too many objects (at most 10,922)");
    if (game.screens.size() > format::MAX_TABLE_ENTRIES) error({}, "too many screens (at most 10,922)");
    if (format::vocabulary_bytes(game.verbs).size() > format::MAX_COMM_SIZE)
      error({}, "the verbs take more than 65,535 bytes");
    letters(out);
    special_pictures(out);
    if (diags_.has_errors()) return false;
    out.game_dat = game.bytes();
    return true;
  }

 private:
  // ---- messages ----
  void error(Loc l, const std::string& m) { diags_.error(src_.file, l, m); }
  void warning(Loc l, const std::string& m) { diags_.warning(src_.file, l, m); }

  // The characters of text that the letter set has no letter for (it runs
  // from ' ' to 'z'), each once, as written: a UTF-8 sequence counts as one.
  static std::string missing_letters(const std::string& text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size();) {
      const uint8_t c = uint8_t(text[i]);
      size_t n = 1;
      if (c >= 0xC0)
        while (i + n < text.size() && (uint8_t(text[i + n]) & 0xC0) == 0x80) ++n;
      const std::string ch = text.substr(i, n);
      if ((c < format::FONT_FIRST_CHAR || c > format::FONT_LAST_CHAR) && c != '\n' && c != '\r' &&
          std::find(found.begin(), found.end(), ch) == found.end())
        found.push_back(ch);
      i += n;
    }
    std::string list;
    for (const std::string& ch : found) list += (list.empty() ? "'" : ", '") + ch + "'";
    return list;
  }

  // A text laid out for the window. The engine draws nothing for a byte
  // without a letter, so a typographic apostrophe or an accent would vanish
  // without a word; raw strings are the author's own bytes and pass as they
  // are.
  std::string text(const Str& s, size_t first_width = TEXT_COLUMNS) {
    std::string laid_out = layout_text(s, first_width);
    const std::string missing = s.raw ? "" : missing_letters(laid_out);
    if (!missing.empty())
      warning(s.loc, "the letter set has no " + missing + " (only ' ' to 'z'); nothing is shown for it");
    return laid_out;
  }

  // ---- names ----
  void declare() {
    for (const FlagDecl& f : src_.flags) {
      if (builtin_flags().count(f.name)) {
        error(f.loc, "'" + f.name + "' is a built-in flag");
        continue;
      }
      if (flags_.count(f.name)) {
        error(f.loc, "flag '" + f.name + "' is declared twice");
        continue;
      }
      flags_[f.name] = eval(f.value);
    }
    for (size_t i = 0; i < src_.verbs.size(); ++i) {
      const VerbDecl& v = src_.verbs[i];
      if (verbs_.count(v.name))
        error(v.loc, "verb '" + v.name + "' is declared twice");
      else
        verbs_[v.name] = int(i) + 1;
    }
    for (size_t i = 0; i < src_.screens.size(); ++i) {
      const ScreenDecl& s = src_.screens[i];
      if (reserved(s.name))
        error(s.loc, "'" + s.name + "' is reserved");
      else if (screens_.count(s.name))
        error(s.loc, "screen '" + s.name + "' is declared twice");
      else
        screens_[s.name] = int(i);
    }
    for (size_t i = 0; i < src_.objects.size(); ++i) {
      const ObjectDecl& o = src_.objects[i];
      ObjectInfo info;
      info.decl = &o;
      for (size_t c = 0; c < o.conditions.size(); ++c) {
        if (info.conditions.count(o.conditions[c].name))
          error(o.conditions[c].loc, "condition '" + o.conditions[c].name + "' is declared twice");
        else
          info.conditions[o.conditions[c].name] = int(c);
      }
      for (const auto& d : o.dialogs) {
        if (info.dialogs.count(d->name))
          error(d->loc, "dialog '" + d->name + "' is declared twice");
        else
          info.dialogs[d->name] = d.get();
      }
      if (reserved(o.name))
        error(o.loc, "'" + o.name + "' is reserved");
      else if (objects_.count(o.name))
        error(o.loc, "object '" + o.name + "' is declared twice");
      else
        objects_[o.name] = int(i) + 1;
      info_.push_back(std::move(info));
    }
    scratch_ = uint16_t(src_.objects.size() + 1);
  }
  static bool reserved(const std::string& n) { return n == "self" || n == "here" || n == "nowhere"; }

  long eval(const Expr& e) {
    switch (e.kind) {
      case Expr::Number:
        if (e.number < -32768 || e.number > 0xFFFF) {
          error(e.loc, "flag value " + std::to_string(e.number) + " does not fit 16 bits");
          return 0;
        }
        return e.number & 0xFFFF;
      case Expr::Name: {
        auto b = builtin_flags().find(e.name);
        if (b != builtin_flags().end()) return b->second;
        auto u = flags_.find(e.name);
        if (u != flags_.end()) return u->second;
        error(e.loc, "unknown flag '" + e.name + "'");
        return 0;
      }
      case Expr::Not: return ~eval(e.operands[0]) & 0xFFFF;
      case Expr::Or: {
        long v = 0;
        for (const Expr& o : e.operands) v |= eval(o);
        return v;
      }
      case Expr::And: return eval(e.operands[0]) & eval(e.operands[1]);
      case Expr::Xor: return eval(e.operands[0]) ^ eval(e.operands[1]);
    }
    return 0;
  }

  // Returns 0 on an unknown object (reported unless quiet).
  uint16_t object(const Ref& r, bool quiet = false) {
    if (r.name == "self") return uint16_t(self_ + 1);
    auto it = objects_.find(r.name);
    if (it == objects_.end()) {
      if (!quiet) error(r.loc, "unknown object '" + r.name + "'");
      return 0;
    }
    return uint16_t(it->second);
  }
  long condition(uint16_t obj, const Ref& r, bool for_test = false) {
    if (obj == 0) return 0;
    const ObjectInfo& info = info_[obj - 1];
    size_t count = std::max<size_t>(1, info.decl->conditions.size());
    if (r.is_number()) {
      if (r.number < 0 || r.number > 0xFFFF) {
        error(r.loc, "condition number out of range");
        return 0;
      }
      if (size_t(r.number) >= count) {
        std::string m = "object '" + info.decl->name + "' has no condition " + std::to_string(r.number);
        if (for_test)
          warning(r.loc, m + "; the test can never hold");
        else
          error(r.loc, m);
      }
      return r.number;
    }
    auto it = info.conditions.find(r.name);
    if (it == info.conditions.end()) {
      error(r.loc, "object '" + info.decl->name + "' has no condition '" + r.name + "'");
      return 0;
    }
    return it->second;
  }
  long screen(const Ref& r, bool allow_here, bool allow_nowhere) {
    if (r.is_number()) {
      if (r.number < -32768 || r.number > 32767) error(r.loc, "screen number out of range");
      return r.number;
    }
    if (r.name == "here") {
      if (!allow_here) error(r.loc, "'here' is only for goscr");
      return -1;
    }
    if (r.name == "nowhere") {
      if (!allow_nowhere) error(r.loc, "'nowhere' is not a screen to go to");
      return -1;
    }
    auto it = screens_.find(r.name);
    if (it == screens_.end()) {
      error(r.loc, "unknown screen '" + r.name + "'");
      return 0;
    }
    return it->second;
  }

  // ---- art ----
  void load_palette() {
    palette_ = default_palette();
    if (!src_.palette) return;
    const Str& p = *src_.palette;
    std::string path = join_path(src_.dir, p.text);
    try {
      Bytes head = read_file(path);
      if (head.size() >= 8 && head[0] == 0x89 && head[1] == 'P') {
        Image img = read_png(path);
        if (!img.plte) throw Failure{p.text + ": has no palette (it is not an indexed PNG)"};
        palette_ = *img.plte;
      } else {
        palette_ = read_gpl(path);
      }
    } catch (Failure& f) {
      error(p.loc, f.message);
    }
  }

  // Loads a picture; on errors reports them and returns an empty picture.
  format::Picture picture(const PictureRef& ref, const std::string& what) {
    format::Picture pic;
    if (ref.x < 0 || ref.y < 0 || ref.x > 319 || ref.y > 199) {
      error(ref.loc, what + ": position " + std::to_string(ref.x) + ", " + std::to_string(ref.y) +
                          " is outside the 320x200 screen");
      return pic;
    }
    pic.x = uint16_t(ref.x);
    pic.y = uint16_t(ref.y);
    if (ref.none) return pic;
    std::string path = join_path(src_.dir, ref.file);
    try {
      Image img = read_png(path);
      Bytes px;
      MapResult m = map_to_palette(img, palette_, px);
      if (!m.ok) {
        char buf[160];
        std::snprintf(buf, sizeof buf, ": pixel (%u, %u) has colour #%06x, which is not in the palette", m.x, m.y,
                      m.colour);
        std::string msg = ref.file + buf;
        if (m.bad > 1) msg += " (" + std::to_string(m.bad) + " such pixels)";
        error(ref.loc, msg);
        return pic;
      }
      if (ref.x + long(img.width) > 320 || ref.y + long(img.height) > 200) {
        error(ref.loc, ref.file + ": a " + std::to_string(img.width) + "x" + std::to_string(img.height) +
                            " picture at " + std::to_string(ref.x) + ", " + std::to_string(ref.y) +
                            " leaves the 320x200 screen");
        return pic;
      }
      pic.width = uint16_t(img.width);
      pic.rows = uint16_t(img.height);
      pic.pixels = std::move(px);
    } catch (Failure& f) {
      error(ref.loc, f.message);
    }
    return pic;
  }

  void letters(GameFiles& out) {
    LetterSet set = builtin_letters();
    uint8_t ink = 15, paper = 0;
    if (src_.font) {
      const FontDecl& f = *src_.font;
      if (f.ink < 0 || f.ink > 255) error(f.loc, "ink must be a palette index 0 to 255");
      if (f.paper < 0 || f.paper > 255) error(f.loc, "paper must be a palette index 0 to 255");
      ink = uint8_t(f.ink);
      paper = uint8_t(f.paper);
      try {
        set = read_letters(join_path(src_.dir, f.file));
        std::string missing;
        for (int k = 0; k < 91; ++k)
          if (!set.glyphs[size_t(k)].present) missing += char(32 + k);
        if (!missing.empty())
          warning(f.loc, f.file + ": no letters for \"" + missing + "\"; they are left blank");
      } catch (Failure& e) {
        error(f.loc, e.message);
      }
    }
    out.char_dat = char_dat(set, ink, paper);
  }

  void special_pictures(GameFiles& out) {
    auto one = [&](const std::optional<PictureRef>& ref, const std::string& what, size_t size) {
      format::Picture p;
      if (ref) {
        p = picture(*ref, what);
        if (size_t(p.rows) * p.width > size - format::PICTURE_HEADER)
          error(ref->loc, what + " has " + std::to_string(size_t(p.rows) * p.width) + " pixels; its file holds at most " +
                               std::to_string(size - format::PICTURE_HEADER));
      }
      return format::gfx_bytes(p, size);
    };
    out.begin_gfx = one(src_.title, "the title picture", format::TITLE_GFX_BYTES);
    out.end_gfx = one(src_.final_picture, "the final picture", format::TITLE_GFX_BYTES);
    for (int i = 0; i < 5; ++i)
      out.endmsg_gfx[i] =
          one(src_.endmsg[i], "end-message picture " + std::to_string(i + 1), format::ENDMSG_GFX_BYTES);
  }

  // ---- verbs and screens ----
  void verbs(format::Game& game) {
    for (const VerbDecl& v : src_.verbs) {
      std::vector<std::string> words;
      bool one = false, two = false;
      for (const Str& w : v.words) {
        std::string text = word_text(w);
        std::vector<std::string> parts;
        if (!w.raw && !w.ellipses.empty()) {
          if (w.ellipses.size() > 1) {
            error(w.loc, "a word has at most two parts (one '...')");
            continue;
          }
          size_t at = w.ellipses[0];
          parts.push_back(text.substr(0, at));
          parts.push_back(text.substr(at + 3));
          for (std::string& p : parts) {
            size_t b = p.find_first_not_of(' '), e = p.find_last_not_of(' ');
            p = b == std::string::npos ? "" : p.substr(b, e - b + 1);
          }
          if (parts[0].empty() || parts[1].empty()) {
            error(w.loc, "both parts of a two-part word need letters");
            continue;
          }
          text = parts[0] + char(format::WORD_SPLIT) + parts[1];
        } else {
          size_t split = text.find(char(format::WORD_SPLIT));
          if (split == std::string::npos)
            parts.push_back(text);
          else {
            parts.push_back(text.substr(0, split));
            parts.push_back(text.substr(split + 1));
          }
        }
        if (text.empty()) {
          error(w.loc, "a word cannot be empty");
          continue;
        }
        if (text.find('\xFF') == 0) error(w.loc, "a word cannot begin with byte 0xFF (the vocabulary's end mark)");
        for (const std::string& p : parts) word_warnings(w.loc, p, "word");
        (parts.size() == 2 ? two : one) = true;
        words.push_back(text);
      }
      verb_kinds_.push_back({one, two});
      game.verbs.push_back(words);
    }
  }
  void word_warnings(Loc l, const std::string& w, const char* what) {
    if (w.size() > format::MAX_WORD_PART)
      warning(l, std::string(what) + " '" + w + "' is longer than 29 letters");
    for (char c : w)
      if (c >= 'a' && c <= 'z') {
        warning(l, std::string(what) + " '" + w + "' has small letters, which typed lines never have");
        break;
      }
    const std::string untypable = missing_letters(w);
    if (!untypable.empty())
      warning(l, std::string(what) + " '" + w + "' has " + untypable + ", which cannot be typed, so it never matches");
    // A raw word's part may be empty: nothing to say about its spaces then.
    if (w.find("  ") != std::string::npos || (!w.empty() && (w.front() == ' ' || w.back() == ' ')))
      warning(l, std::string(what) + " '" + w + "' has spaces that a typed line never has (they are squeezed to one)");
  }

  void screens(format::Game& game) {
    for (const ScreenDecl& s : src_.screens)
      game.screens.push_back(room_picture(s.picture, "screen '" + s.name + "'"));
  }

  // A picture of the room above the text window. One that reaches below
  // it is drawn again at every screen change and redraw, over the text.
  format::Picture room_picture(const PictureRef& ref, const std::string& what) {
    format::Picture pic = picture(ref, what);
    if (pic.rows > 0 && pic.y + pic.rows > TEXT_WINDOW_TOP)
      warning(ref.loc, ref.file + ": the picture reaches into the text window (rows 109 to 199), where every " +
                           "redraw paints over the text");
    return pic;
  }

  // ---- objects ----
  void objects(format::Game& game) {
    for (size_t i = 0; i < src_.objects.size(); ++i) {
      self_ = int(i);
      const ObjectDecl& o = src_.objects[i];
      format::Object out;
      for (const Str& n : o.names) {
        std::string name = word_text(n);
        if (name.empty()) {
          error(n.loc, "a name cannot be empty");
          continue;
        }
        if (!n.raw && name.find('\n') != std::string::npos) error(n.loc, "a name cannot hold a line break");
        word_warnings(n.loc, name, "name");
        out.block.names.push_back(name);
      }
      out.scr = int16_t(o.screen ? screen(*o.screen, false, true) : -1);
      if (o.flags) {
        long f = eval(*o.flags);
        if (f & format::FLG_RESIDENT) error(o.flags->loc, "'resident' is kept by the engine and cannot be set here");
        out.flg = uint16_t(f & ~format::FLG_RESIDENT);
      }
      conditions(o, out.block);
      if (o.start) out.cdt = uint16_t(condition(uint16_t(i + 1), *o.start));
      std::set<std::pair<int, int>> seen;
      for (const CommandDecl& c : o.commands) {
        format::Command cmd;
        auto v = verbs_.find(c.verb.name);
        if (v == verbs_.end()) {
          error(c.verb.loc, "unknown verb '" + c.verb.name + "'");
        } else {
          cmd.verb = uint16_t(v->second);
          if (size_t(v->second) <= verb_kinds_.size()) {
            auto [one, two] = verb_kinds_[size_t(v->second) - 1];
            if (c.second && !two)
              warning(c.loc, "verb '" + c.verb.name + "' has no two-part word, so a command with a second object never runs");
            if (!c.second && !one)
              warning(c.loc, "verb '" + c.verb.name + "' has only two-part words, so this command needs a second object");
          }
        }
        if (c.second) cmd.obj2 = object(*c.second);
        if (!seen.insert({cmd.verb, cmd.obj2}).second)
          warning(c.loc, "object '" + o.name + "' already has this command; only the first one runs");
        cmd.procs = list(c.body, true);
        out.block.commands.push_back(std::move(cmd));
      }
      if (o.names.empty() && !o.commands.empty())
        warning(o.loc, "object '" + o.name + "' has commands but no name, so the player can never use them");
      Bytes block = out.block.bytes();
      check_block(o, block);
      game.objects.push_back(std::move(out));
    }
  }

  void conditions(const ObjectDecl& o, format::ObjectBlock& block) {
    if (o.conditions.empty()) {
      block.pictures.push_back(format::Picture{});
      block.condition_picture.push_back(0);
      return;
    }
    if (o.conditions.size() > 0x10000) error(o.loc, "too many conditions");
    std::map<int, int> picture_of;  // root condition -> picture index
    for (size_t c = 0; c < o.conditions.size(); ++c) {
      // Follow "=" to the condition that has the picture.
      int at = int(c);
      std::set<int> path;
      bool bad = false;
      while (o.conditions[size_t(at)].same_as) {
        if (!path.insert(at).second) {
          error(o.conditions[c].loc, "condition '" + o.conditions[c].name + "' shares a picture in a circle");
          bad = true;
          break;
        }
        const Ref& r = *o.conditions[size_t(at)].same_as;
        auto it = info_[size_t(self_)].conditions.find(r.name);
        if (it == info_[size_t(self_)].conditions.end()) {
          error(r.loc, "object '" + o.name + "' has no condition '" + r.name + "'");
          bad = true;
          break;
        }
        at = it->second;
      }
      if (bad) {
        block.condition_picture.push_back(0);
        continue;
      }
      auto p = picture_of.find(at);
      if (p == picture_of.end()) {
        const ConditionDecl& root = o.conditions[size_t(at)];
        block.pictures.push_back(room_picture(root.picture, "condition '" + root.name + "' of '" + o.name + "'"));
        p = picture_of.emplace(at, int(block.pictures.size()) - 1).first;
      }
      block.condition_picture.push_back(p->second);
    }
    if (block.pictures.empty()) block.pictures.push_back(format::Picture{});
  }

  // Argument offsets must stay below 32 KB, and command records within the
  // 16-bit offsets of the command list.
  void check_block(const ObjectDecl& o, const Bytes& b) {
    format::ByteView v{b.data(), b.size()};
    uint32_t comm = 0;
    uint16_t n = 0;
    format::read_u32(v, format::OB_COMM_PTR, comm);
    format::read_u16(v, comm, n);
    for (uint16_t i = 0; i < n; ++i) {
      uint16_t rec = 0;
      format::read_u16(v, comm + 2 + 2 * i, rec);
      for (size_t at = comm + rec + format::COMMAND_RECORD_HEADER;; at += format::PROCEDURE_ENTRY_SIZE) {
        uint16_t num = 0;
        uint32_t off = 0;
        if (!format::read_u16(v, at, num) || num == 0) break;
        format::read_u32(v, at + 2, off);
        if (off >= format::ARG_OFFSET_LIMIT) {
          error(o.loc, "object '" + o.name + "' has more than 32 KB of commands and texts; move some to another object");
          return;
        }
      }
    }
    if (b.size() / format::PARAGRAPH > 0xFFFF) error(o.loc, "object '" + o.name + "' is larger than 1 MB");
  }

  // ---- statements ----
  static Proc trampoline(Proc p) {
    // A command's own list may not name 43 (the load refuses it); a test
    // that always holds runs it from its nested list instead.
    return Proc{P_IFFOEE, args::if_flags(1, 0xFFFF, 0xFFFF, {std::move(p)})};
  }

  std::vector<Proc> list(const std::vector<Stmt>& stmts, bool top) {
    std::vector<Proc> out;
    for (const Stmt& s : stmts) {
      std::vector<Proc> ps = statement(s);
      for (Proc& p : ps) out.push_back(top && p.number > format::MAX_COMMAND_PROC ? trampoline(std::move(p)) : std::move(p));
    }
    return out;
  }

  uint16_t word(int64_t v, Loc l, const char* what) {
    if (v < -32768 || v > 0xFFFF) error(l, std::string(what) + " " + std::to_string(v) + " does not fit 16 bits");
    return uint16_t(v & 0xFFFF);
  }

  std::vector<Proc> statement(const Stmt& s) {
    switch (s.kind) {
      case Stmt::Setc: {
        uint16_t o = object(s.object);
        return {Proc{P_SETC, args::words({o, uint16_t(condition(o, s.target))})}};
      }
      case Stmt::Andf:
      case Stmt::Orf:
      case Stmt::Xorf: {
        uint16_t o = object(s.object);
        uint16_t m = uint16_t(eval(s.mask));
        uint16_t n = s.kind == Stmt::Andf ? P_ANDF : s.kind == Stmt::Orf ? P_ORF : P_XORF;
        bool touches = s.kind == Stmt::Andf ? !(m & format::FLG_RESIDENT) : (m & format::FLG_RESIDENT);
        if (touches) warning(s.mask.loc, "this changes the 'resident' bit, which the engine keeps for itself");
        return {Proc{n, args::words({o, m})}};
      }
      case Stmt::Goscr: return {Proc{P_GOSCR, args::words({uint16_t(screen(s.target, true, false) & 0xFFFF)})}};
      case Stmt::Setscr: {
        uint16_t o = object(s.object);
        return {Proc{P_SETSCR, args::words({o, uint16_t(screen(s.target, false, true) & 0xFFFF)})}};
      }
      case Stmt::Print: return {Proc{P_PRINT, args::text(text(s.text))}};
      case Stmt::Flash: return {Proc{P_FLASH, {}}};
      case Stmt::Delay: return {Proc{P_DELAY, args::words({word(s.number, s.loc, "delay")})}};
      case Stmt::Endmsg: return {Proc{P_ENDMSG, {}}};
      case Stmt::Victory: return {Proc{P_VICTORY, {}}};
      case Stmt::Proc: {
        if (s.number < 1 || s.number > 0xFFFF) {
          error(s.loc, "internal function numbers run from 1 (0 would end the list)");
          return {};
        }
        if (!registered(s.number))
          warning(s.loc, "internal function " + std::to_string(s.number) +
                             " does not exist; the engine stops with a data error when it runs");
        Bytes b;
        for (int64_t w : s.words) format::append_u16(b, word(w, s.loc, "word"));
        return {Proc{uint16_t(s.number), b}};
      }
      case Stmt::Dialog: return {Proc{P_DIALOG, dialog(s)}};
      case Stmt::If: return conditional(s);
    }
    return {};
  }

  TestCode test(const Test& t) {
    TestCode c;
    c.object = object(t.object);
    switch (t.kind) {
      case Test::Is:
      case Test::IsNot:
        c.number = t.kind == Test::Is ? P_IFCEE : P_IFCNEE;
        c.a = uint16_t(condition(c.object, t.condition, true));
        break;
      case Test::Has:
      case Test::HasNot:
        c.number = P_IFFAEE;
        c.a = uint16_t(eval(t.mask));
        c.b = t.kind == Test::Has ? c.a : 0;
        break;
      case Test::FlagsAnd:
      case Test::FlagsOr:
      case Test::FlagsXor:
        c.number = t.kind == Test::FlagsAnd ? P_IFFAEE : t.kind == Test::FlagsOr ? P_IFFOEE : P_IFFXEE;
        c.a = uint16_t(eval(t.mask));
        c.b = uint16_t(eval(t.value));
        break;
    }
    return c;
  }

  std::vector<Proc> conditional(const Stmt& s) {
    bool fits = true;
    std::vector<Proc> out = conditional(s, fits);
    if (!fits) error(s.loc, "the if statement holds more than 64 KB; move some of it to another command");
    return out;
  }

  std::vector<Proc> conditional(const Stmt& s, bool& fits) {
    std::vector<TestCode> tests;
    for (const Test& t : s.tests) tests.push_back(test(t));
    auto nest = [&](std::vector<Proc> inner) {
      for (size_t i = tests.size(); i-- > 0;) inner = {tests[i].with(std::move(inner), fits)};
      return inner;
    };
    std::vector<Proc> then_procs = list(s.then_branch, false);
    if (!s.has_else) return nest(std::move(then_procs));
    std::vector<Proc> else_procs = list(s.else_branch, false);
    std::optional<TestCode> complement = complement_of(tests);
    if (complement && !changes(s.then_branch, tests[0])) {
      return {tests[0].with(std::move(then_procs), fits), complement->with(std::move(else_procs), fits)};
    }
    // The outcome is kept in the extra object's mark bit: set before the
    // test, cleared when the test holds; still set means "else".
    scratch_used_ = true;
    Proc clear{P_ANDF, args::words({scratch_, uint16_t(~ELSE_MARK)})};
    then_procs.insert(then_procs.begin(), clear);
    else_procs.insert(else_procs.begin(), clear);
    std::vector<Proc> out = {Proc{P_ORF, args::words({scratch_, ELSE_MARK})}};
    for (Proc& p : nest(std::move(then_procs))) out.push_back(std::move(p));
    TestCode mark{P_IFFAEE, scratch_, ELSE_MARK, ELSE_MARK};
    out.push_back(mark.with(std::move(else_procs), fits));
    return out;
  }

 public:
  // The single test that holds exactly when tests[0] does not, if any.
  static std::optional<TestCode> complement_of(const std::vector<TestCode>& tests) {
    if (tests.size() != 1) return std::nullopt;
    TestCode c = tests[0];
    if (c.number == P_IFCEE || c.number == P_IFCNEE) {
      c.number = c.number == P_IFCEE ? P_IFCNEE : P_IFCEE;
      return c;
    }
    if (c.number == P_IFFAEE && single_bit(c.a) && (c.b == 0 || c.b == c.a)) {
      c.b = uint16_t(c.b ^ c.a);
      return c;
    }
    return std::nullopt;
  }

 private:
  // Whether running stmts could change what t tests.
  bool changes(const std::vector<Stmt>& stmts, const TestCode& t) {
    std::set<const DialogNode*> seen;
    std::function<bool(const std::vector<Stmt>&)> walk;
    std::function<bool(const DialogNode*)> walk_dialog = [&](const DialogNode* d) {
      if (!d || !seen.insert(d).second) return false;
      if (walk(d->records)) return true;
      for (const Answer& a : d->answers) {
        const DialogNode* next = a.inline_dialog.get();
        if (!next) {
          auto it = info_[size_t(self_)].dialogs.find(a.target.name);
          next = it == info_[size_t(self_)].dialogs.end() ? nullptr : it->second;
        }
        if (walk_dialog(next)) return true;
      }
      return false;
    };
    walk = [&](const std::vector<Stmt>& list) {
      for (const Stmt& s : list) {
        switch (s.kind) {
          case Stmt::Setc:
            if (t.on_condition() && object(s.object, true) == t.object) return true;
            break;
          case Stmt::Andf:
          case Stmt::Orf:
          case Stmt::Xorf:
            if (!t.on_condition() && object(s.object, true) == t.object) return true;
            break;
          case Stmt::Proc: return true;
          case Stmt::If:
            if (walk(s.then_branch) || walk(s.else_branch)) return true;
            break;
          case Stmt::Dialog: {
            const DialogNode* d = s.dialog.get();
            if (!d) {
              auto it = info_[size_t(self_)].dialogs.find(s.target.name);
              d = it == info_[size_t(self_)].dialogs.end() ? nullptr : it->second;
            }
            if (walk_dialog(d)) return true;
            break;
          }
          default: break;
        }
      }
      return false;
    };
    return walk(stmts);
  }

  // ---- dialogs ----
  Bytes dialog(const Stmt& s) {
    const DialogNode* root = s.dialog.get();
    if (!root) {
      auto it = info_[size_t(self_)].dialogs.find(s.target.name);
      if (it == info_[size_t(self_)].dialogs.end()) {
        error(s.target.loc, "object '" + src_.objects[size_t(self_)].name + "' has no dialog '" + s.target.name + "'");
        return {};
      }
      root = it->second;
    }
    std::vector<args::Dialog> blocks;
    std::map<const DialogNode*, int> index;
    std::vector<const DialogNode*> path;
    std::function<int(const DialogNode*)> visit = [&](const DialogNode* d) -> int {
      auto found = index.find(d);
      if (found != index.end()) return found->second;
      int me = int(blocks.size());
      index[d] = me;
      blocks.push_back({});
      path.push_back(d);
      args::Dialog out;
      out.text = d->has_text ? text(d->text) : "";
      out.records = list(d->records, false);
      if (d->answers.size() > 255) error(d->loc, "a dialog holds at most 255 answers");
      if (d->answers.size() > 9)
        warning(d->loc, "only the first nine answers can be chosen (with the keys 1 to 9)");
      for (const Answer& a : d->answers) {
        const DialogNode* next = a.inline_dialog.get();
        if (!next) {
          auto it = info_[size_t(self_)].dialogs.find(a.target.name);
          if (it == info_[size_t(self_)].dialogs.end()) {
            error(a.target.loc, "object '" + src_.objects[size_t(self_)].name + "' has no dialog '" + a.target.name + "'");
            continue;
          }
          next = it->second;
        }
        if (std::find(path.begin(), path.end(), next) != path.end()) {
          error(a.target.loc, "answer leads back to dialog '" + next->name +
                                  "' on its own path; answers can only lead forward");
          continue;
        }
        int target = visit(next);
        out.answers.push_back({text(a.text, ANSWER_COLUMNS), target});
      }
      path.pop_back();
      blocks[size_t(me)] = std::move(out);
      return me;
    };
    visit(root);
    Bytes b = args::dialog(blocks);
    if (b.size() > 0xFFFF) error(s.loc, "the dialog is larger than 64 KB");
    return b;
  }

  const Source& src_;
  Diagnostics& diags_;
  Palette palette_{};
  std::map<std::string, long> flags_;
  std::map<std::string, int> verbs_, screens_, objects_;
  std::vector<std::pair<bool, bool>> verb_kinds_;
  std::vector<ObjectInfo> info_;
  int self_ = 0;
  uint16_t scratch_ = 0;
  bool scratch_used_ = false;
};

}  // namespace

bool compile_source(const Source& src, Diagnostics& diags, GameFiles& out) {
  Compiler c(src, diags);
  return c.run(out) && !diags.has_errors();
}

bool compile_text(const std::string& name, const std::string& text, const std::string& dir, Diagnostics& diags,
                  GameFiles& out) {
  Source src;
  parse_source(name, text, src, diags);
  src.dir = dir;
  if (diags.has_errors()) {
    // Still look for naming and art errors, so one run reports as much as it can.
    GameFiles ignored;
    Compiler(src, diags).run(ignored);
    return false;
  }
  return compile_source(src, diags, out);
}

bool compile_file(const std::string& path, Diagnostics& diags, GameFiles& out) {
  Bytes data;
  try {
    data = read_file(path);
  } catch (Failure& f) {
    diags.error(path, {}, f.message);
    return false;
  }
  std::string dir = host_utf8(host_path(path).parent_path());
  if (dir.empty()) dir = ".";
  return compile_text(path, std::string(data.begin(), data.end()), dir, diags, out);
}

void write_game(const std::string& dir, const GameFiles& f) {
  std::error_code ec;
  fs::create_directories(host_path(dir), ec);
  if (ec) throw Failure{"cannot create " + dir + ": " + ec.message()};
  auto put = [&](const char* name, const Bytes& b) { write_file(join_path(dir, name), b); };
  put("GAME.DAT", f.game_dat);
  put("CHAR.DAT", f.char_dat);
  put("begin.gfx", f.begin_gfx);
  put("END.gfx", f.end_gfx);
  for (int i = 0; i < 5; ++i) put(("end" + std::to_string(i + 1) + ".gfx").c_str(), f.endmsg_gfx[i]);
}

}  // namespace kit
