/*
 * Turns game source text into the contents of a game folder and writes that folder. Text is parsed
 * into a Source, and one Compiler then walks it in a fixed order, gathering a format::Game, a
 * source map and the other files in a GameFiles. The steps share one reporter and carry on after
 * an error, so a single run finds as much as it can; GAME.DAT and the source map are filled in
 * only when no error was found. After a syntax error the same walk is made once more just for its
 * findings, which are filtered against what the parser could not read. Writing is a separate step,
 * which also clears away certain files of an earlier build.
 */
#include "compile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "compile_parts.h"
#include "format/package.h"
#include "platform/file_names.h"
#include "platform/host.h"
#include "texts.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

// Each step reports as it goes, so this order is the order of the findings:
// the declarations, the palette every picture is mapped onto, the tables of
// GAME.DAT, then the letter set and the .gfx files.
class Compiler {
 public:
  Compiler(const Source& s, Diagnostics& d)
      : src_(s), report_(s.file, d), names_(s, report_), art_(s, report_), lower_(names_, report_, map_) {}

  // Fills out step by step and returns false after any error. By then the letters, pictures, texts
  // and card may already be in out, so a caller must go by the result and not by which fields are
  // set. The order matters beyond the findings: objects() reads what verbs() and articles()
  // gathered, and the pictures need the palette.
  bool run(GameFiles& out) {
    names_.declare();
    art_.load_palette();
    format::Game game;
    game.palette.assign(art_.palette().begin(), art_.palette().end());
    verbs(game);
    screens(game);
    articles();
    objects(game);
    // Read before check_tables adds findings of its own, so the flag speaks only of the steps
    // above.
    const bool earlier_errors = report_.has_errors();
    // Known only once objects() has lowered the command bodies. The extra object goes last so that
    // the author's objects keep their numbers: after 12 of them it is number 13. Its screen is -1,
    // and it gets one empty picture and one condition that points at it, the same shape
    // conditions() gives an object that declares none.
    if (lower_.scratch_used()) {
      format::Object o;
      o.scr = -1;
      o.flg = format::FLG_UNNAMED;
      o.block.pictures.push_back(format::Picture{});
      o.block.condition_picture.push_back(0);
      game.objects.push_back(o);
    }
    check_tables(report_, src_, game, earlier_errors);
    // Blending indexes the places, screens and objects side by side, so it waits for tables
    // without errors. It must also come before game.bytes(), or GAME.DAT would hold the unblended
    // pixels.
    if (!report_.has_errors()) blend(game, play_warnings(src_, names_, report_));
    out.char_dat = art_.letters();
    art_.gfx_files(out);
    game_texts(src_, report_, out);
    game_card(src_, report_, out);
    // This needs begin_gfx, which gfx_files filled, and must follow game_card, which resets
    // cover_png and would throw the default cover away.
    if (!src_.card.cover_file) out.cover_png = title_cover(out.begin_gfx, art_.palette());
    if (report_.has_errors()) return false;
    out.game_dat = game.bytes();
    names_in_map();
    // Taken over the finished bytes, so the map belongs to exactly this GAME.DAT; a change to the
    // game after this point would part the two.
    map_.map().fingerprint =
        format::fingerprint_text(format::fingerprint({out.game_dat.data(), out.game_dat.size()}));
    std::error_code ec;
    map_.map().source = fs::absolute(src_.file, ec).lexically_normal().string();
    std::istringstream lines(src_.text);
    for (std::string line; std::getline(lines, line);) {
      // getline leaves the carriage return of a CRLF line end in place; without this the map's
      // lines would differ with the line ends of the source.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      map_.map().lines.push_back(line);
    }
    out.source_map = source_map_text(map_.map());
    return true;
  }

 private:
  void verbs(format::Game& game) {
    // Each declaration adds one entry to game.verbs and one to verb_kinds_, even when its words
    // were refused. A verb's number is its place in the list plus one, so a skipped entry would
    // shift the numbers of the verbs after it.
    for (const VerbDecl& v : src_.verbs) {
      std::vector<std::string> words;
      bool one = false, two = false;
      for (const Str& w : v.words) {
        std::string text = word_text(w);
        std::vector<std::string> parts;
        if (!w.raw && !w.ellipses.empty()) {
          if (w.ellipses.size() > 1) {
            report_.error(w.loc, "a word has at most two parts (one '...')");
            continue;
          }
          // The ellipsis is cut out by position: in "put ... in" it stands at 4, which gives "put
          // " and " in", trimmed to "put" and "in" and joined again with the split byte between
          // them. A part of nothing but spaces becomes empty and is refused below.
          size_t at = w.ellipses[0];
          parts.push_back(text.substr(0, at));
          parts.push_back(text.substr(at + 3));
          for (std::string& p : parts) {
            size_t b = p.find_first_not_of(' '), e = p.find_last_not_of(' ');
            p = b == std::string::npos ? "" : p.substr(b, e - b + 1);
          }
          if (parts[0].empty() || parts[1].empty()) {
            report_.error(w.loc, "both parts of a two-part word need letters");
            continue;
          }
          text = parts[0] + char(format::WORD_SPLIT) + parts[1];
        } else {
          // A word can also hold the split byte itself, without an ellipsis. It then counts as a
          // two-part word, but its parts are taken as they stand, without trimming or a test for
          // an empty half.
          size_t split = text.find(char(format::WORD_SPLIT));
          if (split == std::string::npos)
            parts.push_back(text);
          else {
            parts.push_back(text.substr(0, split));
            parts.push_back(text.substr(split + 1));
          }
        }
        if (text.empty()) {
          // A verb whose one word is raw "" holds its number without ever
          // matching (the engine never matches an empty word): dump writes
          // a game's entry without words that way, so the numbers after it
          // stay as they were.
          if (w.raw && v.words.size() == 1)
            words.push_back(text);
          else
            report_.error(w.loc, "a word cannot be empty");
          continue;
        }
        if (text.find('\xFF') == 0)
          report_.error(w.loc, "a word cannot begin with byte 0xFF (the vocabulary's end mark)");
        // The parts are checked one by one, so the byte that joins them is not judged as part of
        // the word.
        for (const std::string& p : parts) check_word(report_, w.loc, p, "word");
        (parts.size() == 2 ? two : one) = true;
        words.push_back(text);
      }
      verb_kinds_.push_back({one, two});
      game.verbs.push_back(words);
    }
  }

  void names_in_map() {
    SourceMap& m = map_.map();
    // The numbering differs by kind: verbs and objects count from 1, screens and an object's
    // conditions from 0. The scratch object that run may add is not in src_.objects, so it gets no
    // name here.
    for (size_t i = 0; i < src_.verbs.size(); ++i) m.verbs[int(i) + 1] = src_.verbs[i].name;
    for (size_t i = 0; i < src_.screens.size(); ++i) m.screens[int(i)] = src_.screens[i].name;
    for (size_t i = 0; i < src_.objects.size(); ++i) {
      const ObjectDecl& o = src_.objects[i];
      m.objects[int(i) + 1] = o.name;
      for (size_t c = 0; c < o.conditions.size(); ++c)
        m.conditions[{int(i) + 1, int(c)}] = o.conditions[c].name;
    }
    m.flags = names_.flags();
  }

  // Must run before objects(), which puts these articles in front of the names. A refused article
  // is left out, and its error stops the build later.
  void articles() {
    for (const Str& a : src_.articles) {
      const std::string article = word_text(a);
      if (article.empty()) {
        report_.error(a.loc, "an article cannot be empty");
        continue;
      }
      check_word(report_, a.loc, article, "article");
      articles_.push_back(article);
    }
  }

  // A screen without a picture is black, rather than what the screen before
  // it left there.
  void screens(format::Game& game) {
    for (const ScreenDecl& s : src_.screens)
      game.screens.push_back(s.picture.none && s.picture.file.empty()
                                 ? art_.black_background()
                                 : art_.room_picture(s.picture, "screen '" + s.name + "'"));
  }

  // The clear pixels of an object's pictures take its screen's background,
  // when it has one background to stand on; drawn elsewhere they would
  // show that screen's pixels.
  void blend(format::Game& game, const std::vector<ObjectPlaces>& places) {
    for (const auto& [i, pictures] : clear_) {
      const ObjectDecl& o = src_.objects[i];
      std::set<long> on;
      // The places may hold numbers that are no screen, such as a negative one; they are dropped
      // here, because the numbers left are used as indexes into the screens. The set also removes
      // repeats, so its size is the number of different screens.
      for (long s : places[i].screens)
        if (s >= 0 && size_t(s) < game.screens.size()) on.insert(s);
      // An object that reaches no screen keeps its own colours without a warning, even when it can
      // be carried.
      if (on.empty()) continue;
      if (places[i].carried || on.size() > 1) {
        std::string where;
        for (long s : on) where += (where.empty() ? "'" : ", '") + src_.screens[size_t(s)].name + "'";
        report_.warning(o.loc, "object '" + o.name + "' has pictures with transparent pixels, but it " +
                                   (places[i].carried ? "can be carried, and so dropped on any screen"
                                                      : "can stand on several screens (" + where + ")") +
                                   ", so they keep their own colours; give it one screen to blend them "
                                   "into, or paint its background into the picture");
        continue;
      }
      // Objects and screens are found by their index in the source, which holds because objects()
      // and screens() add one entry per declaration, in order.
      const format::Picture& background = game.screens[size_t(*on.begin())];
      for (const auto& [picture, clear] : pictures)
        art_.blend(game.objects[i].block.pictures[picture], clear, background);
    }
  }

  void objects(format::Game& game) {
    for (size_t i = 0; i < src_.objects.size(); ++i) {
      // own_condition is given a name but no object, so names_ has to be told the current object
      // before anything below is looked up.
      names_.enter_object(i);
      const ObjectDecl& o = src_.objects[i];
      format::Object out;
      for (const Str& n : o.names) {
        std::string name = word_text(n);
        if (name.empty()) {
          report_.error(n.loc, "a name cannot be empty");
          continue;
        }
        if (!n.raw && name.find('\n') != std::string::npos)
          report_.error(n.loc, "a name cannot hold a line break");
        check_word(report_, n.loc, name, "name");
        out.block.names.push_back(name);
      }
      // Each article in front of each of the object's own names, after all
      // of them: the first name stays the one the inventory shows.
      const size_t own_names = out.block.names.size();
      // The bound is the count taken before the loop, since the list grows while it is read. With
      // the names "lamp" and "lantern" and the article "the", the list becomes lamp, lantern, the
      // lamp, the lantern.
      for (const std::string& article : articles_)
        for (size_t n = 0; n < own_names; ++n) out.block.names.push_back(article + " " + out.block.names[n]);
      out.scr = int16_t(o.screen ? names_.screen(*o.screen, false, true) : -1);
      if (o.flags) {
        long f = names_.eval(*o.flags);
        // The bit is reported and also masked out, so the object never carries it, whatever the
        // author wrote.
        if (f & format::FLG_RESIDENT)
          report_.error(o.flags->loc, "'resident' is kept by the engine and cannot be set here");
        out.flg = uint16_t(f & ~format::FLG_RESIDENT);
      }
      conditions(o, out.block);
      if (o.start) out.cdt = uint16_t(names_.condition(uint16_t(i + 1), *o.start));
      std::set<std::pair<int, int>> seen;
      for (const CommandDecl& c : o.commands) {
        // Comes before the body is lowered, because lower_ works with the same map_ and has to
        // find the right command entered. The index passed is the one this command takes when it
        // is pushed at the end of the loop.
        map_.enter_command(uint16_t(i + 1), uint16_t(out.block.commands.size()), c);
        format::Command cmd;
        if (int v = names_.verb(c.verb.name); v == 0) {
          report_.error(c.verb.loc, "unknown verb '" + c.verb.name + "'");
        } else {
          cmd.verb = uint16_t(v);
          // Verb numbers start at 1 and verb_kinds_ at 0, hence the minus one; the test keeps a
          // number beyond the declared verbs from reading past the end. A verb held by a raw empty
          // word has neither kind, so any command on it draws a warning.
          if (size_t(v) <= verb_kinds_.size()) {
            auto [one, two] = verb_kinds_[size_t(v) - 1];
            if (c.second && !two)
              report_.warning(c.loc,
                              "verb '" + c.verb.name +
                                  "' has no two-part word, so a command with a second object never runs");
            if (!c.second && !one)
              report_.warning(c.loc, "verb '" + c.verb.name +
                                         "' has only two-part words, so this command needs a second object");
          }
        }
        if (c.second) cmd.obj2 = names_.object(*c.second);
        if (!seen.insert({cmd.verb, cmd.obj2}).second)
          report_.warning(c.loc, "object '" + o.name + "' already has this command; only the first one runs");
        // Lowered even when the verb is unknown, so mistakes in the body are reported in the same
        // run.
        cmd.procs = lower_.list(c.body, true);
        out.block.commands.push_back(std::move(cmd));
      }
      if (o.names.empty() && !o.commands.empty())
        report_.warning(o.loc,
                        "object '" + o.name + "' has commands but no name, so the player can never use them");
      std::vector<format::Mark> marks;
      // The block is turned into bytes here for the marks, which tell the map where things landed,
      // and for the checks on the block. These bytes are not kept: run writes GAME.DAT from the
      // objects themselves, after blend has recoloured pixels in place without changing their
      // number.
      const format::Bytes block = out.block.bytes(&marks);
      map_.placed(uint16_t(i + 1), marks);
      check_object_block(report_, o, block);
      game.objects.push_back(std::move(out));
    }
  }

  // Conditions that share a picture ("=") point at one picture record.
  void conditions(const ObjectDecl& o, format::ObjectBlock& block) {
    // An object without conditions still gets condition 0 with an empty picture, so that its
    // condition number has something to refer to.
    if (o.conditions.empty()) {
      block.pictures.push_back(format::Picture{});
      block.condition_picture.push_back(0);
      return;
    }
    // Condition numbers are stored in 16 bits: 65536 conditions are numbered 0 to 65535, and one
    // more would not fit.
    if (o.conditions.size() > 0x10000) report_.error(o.loc, "too many conditions");
    std::map<int, int> picture_of;  // root condition -> picture index
    for (size_t c = 0; c < o.conditions.size(); ++c) {
      // Follow "=" to the condition that has the picture.
      int at = int(c);
      std::set<int> path;
      bool bad = false;
      // With open holding a picture, shut = open and broken = shut, the walk from broken goes 2,
      // 1, 0. All three then find picture 0 through picture_of, and the file is read once. A
      // circle such as a = b, b = a comes back to an index already in path and ends there.
      while (o.conditions[size_t(at)].same_as) {
        if (!path.insert(at).second) {
          report_.error(o.conditions[c].loc,
                        "condition '" + o.conditions[c].name + "' shares a picture in a circle");
          bad = true;
          break;
        }
        at = names_.own_condition(*o.conditions[size_t(at)].same_as);
        if (at < 0) {
          bad = true;
          break;
        }
      }
      if (bad) {
        // A placeholder keeps one entry per condition, so the entries after it still line up with
        // their numbers.
        block.condition_picture.push_back(0);
        continue;
      }
      auto p = picture_of.find(at);
      if (p == picture_of.end()) {
        const ConditionDecl& root = o.conditions[size_t(at)];
        Bytes clear;
        block.pictures.push_back(
            art_.room_picture(root.picture, "condition '" + root.name + "' of '" + o.name + "'", &clear));
        // Only pictures with at least one clear pixel come back with a mask, so blend visits no
        // others. The object's index is worked out from its address, which requires o to be an
        // element of src_.objects itself and not a copy.
        if (!clear.empty())
          clear_[size_t(&o - src_.objects.data())][block.pictures.size() - 1] = std::move(clear);
        p = picture_of.emplace(at, int(block.pictures.size()) - 1).first;
      }
      block.condition_picture.push_back(p->second);
    }
    // Reached with no picture when each condition failed to resolve; the zeros pushed above would
    // otherwise point at nothing.
    if (block.pictures.empty()) block.pictures.push_back(format::Picture{});
  }

  // Members are built in the order they are declared here, whatever the constructor's list says.
  // names_ and art_ are handed report_, and lower_ is handed names_, report_ and map_, so each has
  // to stay below the ones it uses.
  const Source& src_;
  Reporter report_;
  Names names_;
  Art art_;
  MapMaker map_;
  Lowerer lower_;
  std::vector<std::pair<bool, bool>> verb_kinds_;  // per verb: has one-part words, has two-part words
  std::vector<std::string> articles_;
  // The clear pixels of the objects' pictures: object index -> picture -> mask.
  std::map<size_t, std::map<size_t, Bytes>> clear_;
};

}  // namespace

bool compile_source(const Source& src, Diagnostics& diags, GameFiles& out) {
  Compiler c(src, diags);
  // The second test also catches errors that were in diags before this compiler ran.
  return c.run(out) && !diags.has_errors();
}

namespace {

// Whether message says a name is unknown ("unknown screen 'x'", "object
// 'door' has no condition 'x'") that the parser left unread, or one of a
// kind whose declaration lost its name.
bool names_unread(const std::string& message, const Source& src) {
  // When a declaration lost its name, there is no telling which name that was, so each unknown
  // name of its kind is taken to be the lost one.
  for (const std::string& kind : src.unnamed_kinds)
    if (message.rfind("unknown " + kind + " '", 0) == 0) return true;
  const std::set<std::string>& unread = src.unread_names;
  if (message.rfind("unknown ", 0) != 0 && message.find(" has no ") == std::string::npos) return false;
  if (message.size() < 2 || message.back() != '\'') return false;
  // Picks out the name between the last pair of quotes: in "unknown screen 'hall'" the opening
  // quote is at 15 of 21 characters, which leaves 21 - 15 - 2 = 4 for hall. In a message with two
  // names this is the missing one, not its owner.
  const size_t open = message.rfind('\'', message.size() - 2);
  return open != std::string::npos && unread.count(message.substr(open + 1, message.size() - open - 2)) > 0;
}

// Whether an error is one a declaration the parser could not read would
// have prevented: the palette, against which every picture is held, or
// the title picture.
bool lost_with(const std::string& message, const Source& src) {
  // These tests go by the wording of the messages; Art::picture writes the palette one. Rewording
  // a message there without changing it here would let needless errors through.
  return (src.lost_declarations.count("palette") &&
          message.find("which is not in the palette") != std::string::npos) ||
         (src.lost_declarations.count("title") && message.find("no title picture") != std::string::npos);
}

bool damaged(Loc loc, const Source& src) {
  const auto before = [](Loc a, Loc b) { return a.line < b.line || (a.line == b.line && a.col < b.col); };
  // The first stretch that ends at or after loc.
  const auto it = std::lower_bound(src.damaged.begin(), src.damaged.end(), loc,
                                   [&](const std::pair<Loc, Loc>& s, Loc l) { return before(s.second, l); });
  // Both ends count as inside. The search relies on the stretches being in order and not
  // overlapping: with 3:1 to 5:10 and 9:1 to 9:20, position 5:4 finds the first and lies in it,
  // while 7:1 finds the second, which starts later, and is not damaged.
  return it != src.damaged.end() && !before(loc, it->first);
}

}  // namespace

bool compile_text(const std::string& name, const std::string& text, const std::string& dir,
                  Diagnostics& diags, GameFiles& out, bool nearest) {
  Source src;
  parse_source(name, text, src, diags);
  src.dir = dir;
  src.nearest = nearest;
  if (diags.has_errors()) {
    // Still look for naming and art errors, so one run reports as much as it
    // can; but not for names the syntax errors left unread.
    GameFiles ignored;
    // Kept apart from diags so that each error can be held against the three filters first.
    // Warnings pass through unfiltered, and the files of this run are thrown away.
    Diagnostics more;
    Compiler(src, more).run(ignored);
    for (const Diagnostic& d : more.list()) {
      if (!d.error)
        diags.warning(d.file, d.loc, d.message);
      else if (!names_unread(d.message, src) && !damaged(d.loc, src) && !lost_with(d.message, src))
        diags.error(d.file, d.loc, d.message);
    }
    return false;
  }
  return compile_source(src, diags, out);
}

bool compile_file(const std::string& path, Diagnostics& diags, GameFiles& out, bool nearest) {
  Bytes data;
  std::string why;
  if (!read_input(path, data, why)) {
    diags.error(path, {}, why);
    return false;
  }
  std::string dir = host_utf8(host_path(path).parent_path());
  // A bare file name has no parent folder; its pictures are then looked up in the current one.
  if (dir.empty()) dir = ".";
  return compile_text(path, std::string(data.begin(), data.end()), dir, diags, out, nearest);
}

void write_game(const std::string& dir, const GameFiles& f) {
  std::error_code ec;
  fs::create_directories(host_path(dir), ec);
  if (ec) throw Failure{"cannot create " + dir + ": " + ec.message()};
  auto put = [&](format::GameFile file, const Bytes& b) {
    write_file(join_path(dir, format::GAME_FILE_NAMES[file]), b);
  };
  put(format::GF_GAME_DAT, f.game_dat);
  put(format::GF_CHAR_DAT, f.char_dat);
  put(format::GF_TITLE, f.begin_gfx);
  put(format::GF_FINAL, f.end_gfx);
  // The end-message files are reached by counting up from GF_END1, so their enumerators must stay
  // consecutive and in this order.
  for (unsigned i = 0; i < format::END_MESSAGE_PICTURES; ++i)
    put(format::GameFile(format::GF_END1 + i), f.endmsg_gfx[i]);
  if (!f.source_map.empty()) write_file(join_path(dir, SOURCE_MAP_NAME), f.source_map);
  if (!f.ifiction.empty()) write_file(join_path(dir, format::PACKAGE_CARD_NAME), f.ifiction);
  const std::string cover = file_names::find(join_path(dir, format::PACKAGE_COVER_NAME));
  // A cover whose name differs in letter case is removed as well as one that is no longer wanted.
  // The removal comes before the write, since on a file system that ignores case both names are
  // the same file. Removing a file that is not there is no error.
  if (host_path(cover).filename() != format::PACKAGE_COVER_NAME || !f.cover_png)
    fs::remove(host_path(cover), ec);
  if (f.cover_png) write_file(join_path(dir, format::PACKAGE_COVER_NAME), *f.cover_png);
  const std::string texts = file_names::find(join_path(dir, format::TEXT_FILE_NAME));
  if (f.game_txt) {
    // A namesake in another letter case would be the one the engine reads.
    if (host_path(texts).filename() != format::TEXT_FILE_NAME) fs::remove(host_path(texts), ec);
    write_file(join_path(dir, format::TEXT_FILE_NAME), *f.game_txt);
  } else if (fs::exists(host_path(texts), ec)) {
    // A text file the game did not ask for may be the author's own, so it is deleted only when its
    // contents show that a build wrote it. One that cannot be read is left alone.
    Bytes old;
    try {
      old = read_file(texts);
    } catch (Failure&) {
      return;
    }
    if (written_by_build(old)) fs::remove(host_path(texts), ec);
  }
}

}  // namespace kit
