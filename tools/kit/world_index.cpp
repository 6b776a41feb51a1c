/*
 * Builds an index of a game's world and prints it as one HTML page. Indexer joins the decoded
 * game, the source map and the parsed source: it copies the declarations, walks the statement
 * lists, and then works out which screens and objects a play can reach. Page turns the finished
 * index into HTML and changes nothing in it. The entry points form a chain: a source is built into
 * a temporary folder, that folder is read back like any game, and the page is written once the
 * whole index exists.
 */
#include "world_index.h"

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "compile.h"
#include "flag_names.h"
#include "game_input.h"
#include "procedures.h"
#include "scratch.h"
#include "text.h"
#include "world_map.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

using PlaceKey = std::tuple<uint16_t, uint32_t, uint16_t>;  // object, at, procedure or answer

// Together with is_test this picks the statements that walk lists under the object they name.
bool sets_state(uint16_t n) { return n == format::P_SETC || n == format::P_SETSCR || is_flag_op(n); }

// Named bits come first, joined by " | ", then whatever bits have no name as one hexadecimal
// number, so no set bit is lost. A value of 0 gives "none".
std::string flags_text(uint16_t flags) {
  std::string out;
  for (const FlagName& f : BUILTIN_FLAGS)
    if (flags & f.bit) out += (out.empty() ? "" : " | ") + std::string(f.name);
  if (const uint16_t rest = flags & unnamed_flag_bits()) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", rest);
    out += (out.empty() ? "" : " | ") + std::string(text);
  }
  return out.empty() ? "none" : out;
}

class Indexer {
 public:
  Indexer(const DGame& g, const SourceMap& m, const Source& src, WorldIndex& x)
      : g_(g), m_(m), src_(src), x_(x), objects_(std::min(g.objects.size(), src.objects.size())) {
    for (const MapPlace& p : m_.places) {
      // Places with an item out of range are dropped here, which lets line_of index the items
      // without a check of its own.
      if (p.item < 0 || size_t(p.item) >= m_.items.size()) continue;
      if (p.kind == MapPlace::ANSWER)
        answers_[{p.object, p.at, p.slot}] = p.item;
      else if (p.kind != MapPlace::COMMAND)
        places_[{p.object, p.at, p.slot}] = p.item;
    }
  }

  // The order matters: ways_out adds to screens already in the index, walk adds to its objects,
  // and visibility needs the shown_ set that the walks fill.
  void run() {
    const World w = world_of(g_, m_);
    x_.palette = g_.palette;
    x_.cut_short = w.cut_short;
    for (size_t s = 0; s < g_.screens.size(); ++s) {
      IndexScreen sc;
      sc.name = w.screens[s].name;
      if (s < src_.screens.size()) sc.line = src_.screens[s].loc.line;
      const DPicture& p = g_.screens[s];
      // The pixels must cover width times rows before they are copied. A picture that fails this
      // leaves the screen without a size, and Page then prints no image for it.
      if (p.ok && p.width > 0 && p.rows > 0 && p.pixels.size() >= size_t(p.width) * p.rows) {
        sc.width = p.width;
        sc.height = p.rows;
        sc.pixels = p.pixels;
      }
      x_.screens.push_back(std::move(sc));
    }
    objects();
    verbs();
    ways_out(w);
    // Dialog records are walked for every dialog of the object, whether or not a conversation
    // leads to it, so their statements are listed too.
    for (size_t k = 0; k < objects_; ++k) {
      const DObject& o = g_.objects[k];
      for (const DCommand& c : o.commands) walk(k, c.procs);
      for (const DDialog& d : o.dialogs) walk(k, d.records);
    }
    visibility(w);
  }

 private:
  IndexLine line_of(int item) const {
    const MapItem& it = m_.items[size_t(item)];
    return IndexLine{it.line, it.text};
  }

  void objects() {
    for (size_t k = 0; k < objects_; ++k) {
      const ObjectDecl& d = src_.objects[k];
      IndexObject o;
      o.name = d.name;
      o.line = d.loc.line;
      for (const Str& n : d.names) o.names.push_back(word_text(n));
      o.flags = flags_text(g_.objects[k].state.FLG);
      // Conditions are keyed by object number, which starts at 1, while k starts at 0.
      for (const auto& [key, name] : m_.conditions)
        if (key.first == int(k + 1)) o.conditions.push_back(name);
      x_.objects.push_back(std::move(o));
    }
  }

  void verbs() {
    for (size_t v = 0; v < g_.verbs.size(); ++v) {
      IndexVerb out;
      auto named = m_.verbs.find(int(v + 1));
      // A verb missing from the map is named by its number: the third one becomes "verb 3".
      out.name = named != m_.verbs.end() ? named->second : "verb " + std::to_string(v + 1);
      if (v < src_.verbs.size()) out.line = src_.verbs[v].loc.line;
      for (const std::string& word : g_.verbs[v]) out.words.push_back(printable(word));
      x_.verbs.push_back(std::move(out));
    }
  }

  void ways_out(const World& w) {
    for (const WorldEdge& e : w.edges) {
      // Ways out that hold on every screen are kept once in a list of their own instead of being
      // repeated under each screen.
      const IndexExit exit{e.to, e.command, e.tests, e.line};
      if (e.from == World::ANYWHERE)
        x_.anywhere.push_back(exit);
      else if (e.from >= 0 && size_t(e.from) < x_.screens.size())
        x_.screens[size_t(e.from)].exits.push_back(exit);
    }
  }

  // The object's own lists: what they change and test of which object,
  // what of them never runs, and the conversations they open.
  void walk(size_t k, const std::vector<DProc>& procs) {
    const uint16_t self = uint16_t(k + 1);
    for (size_t i = 0; i < procs.size(); ++i) {
      const DProc& p = procs[i];
      // A statement is found in the source by its object, its address and its procedure number.
      // Without a match item stays -1: the statement is then left out of the lists but still
      // counts for shown_ and is still followed into its nested list.
      auto found = places_.find({self, uint32_t(p.at), p.number});
      const int item = found != places_.end() ? found->second : -1;
      // The insert has to come last, since it marks the item as listed. One source statement laid
      // out at several addresses thus appears once.
      if (item >= 0 && never_runs(procs, i) && never_run_.insert(item).second)
        x_.never_run.push_back(line_of(item));
      const uint16_t target = p.words.empty() ? 0 : p.words[0];
      // Object numbers above objects_ have no entry in the index, so this test guards the access
      // to x_.objects below.
      const bool authors = target >= 1 && target <= objects_;
      if (authors && item >= 0 && (sets_state(p.number) || is_test(p.number))) {
        IndexObject& o = x_.objects[target - 1];
        auto& seen = is_test(p.number) ? tested_[target] : set_[target];
        // The sets are kept per target object, so a source line that touches two objects is listed
        // under both, but once under each.
        if (seen.insert(item).second) (is_test(p.number) ? o.tests : o.sets).push_back(line_of(item));
      }
      // Whether the object can come out of hiding: andf keeps the bits of
      // its mask, xorf turns those of its own.
      if (authors && p.words.size() >= 2 &&
          ((p.number == format::P_ANDF && !(p.words[1] & format::FLG_HIDDEN)) ||
           (p.number == format::P_XORF && (p.words[1] & format::FLG_HIDDEN))))
        shown_.insert(target);
      // Statements inside a test are walked as a list of their own, so never_runs judges them
      // among their neighbours in that list.
      if (is_test(p.number)) walk(k, p.nested);
      if (p.number == format::P_DIALOG) conversation(k, p);
    }
  }

  // Follows the answers breadth first from the opening block and numbers the blocks in the order
  // they are found. The root takes slot 0, which Page shows as 1.
  void conversation(size_t k, const DProc& opening) {
    const DObject& o = g_.objects[k];
    if (opening.dialog < 0 || size_t(opening.dialog) >= o.dialogs.size()) return;
    const uint16_t self = uint16_t(k + 1);
    auto block_item = [&](int d) {
      auto found = places_.find({self, uint32_t(o.dialogs[size_t(d)].at), format::P_DIALOG});
      return found != places_.end() ? found->second : -1;
    };
    // A dialog that several statements open is laid out for each of them:
    // the same source, one conversation.
    const int root = block_item(opening.dialog);
    // Without a source item there is nothing to compare, so such a conversation is added each time
    // a statement opens it.
    if (root >= 0 && !conversations_.insert(root).second) return;
    IndexConversation c;
    c.object = k;
    if (root >= 0 && m_.items[size_t(root)].command >= 0) c.opened = line_of(m_.items[size_t(root)].command);
    std::map<int, int> index;  // block -> its place in c.blocks
    std::deque<int> waiting{opening.dialog};
    index[opening.dialog] = 0;
    c.blocks.emplace_back();
    while (!waiting.empty()) {
      const int d = waiting.front();
      waiting.pop_front();
      const DDialog& block = o.dialogs[size_t(d)];
      IndexBlock out;
      const int it = block_item(d);
      if (it >= 0) out.text = line_of(it);
      for (size_t a = 0; a < block.answers.size(); ++a) {
        IndexAnswer answer;
        auto named = answers_.find({self, uint32_t(block.at), uint16_t(a + 1)});
        answer.answer =
            named != answers_.end() ? line_of(named->second) : IndexLine{0, printable(block.answers[a])};
        const int to = a < block.targets.size() ? block.targets[a] : -1;
        if (to >= 0 && size_t(to) < o.dialogs.size()) {
          // A block gets its slot when an answer first leads to it, before its contents are read,
          // so leads_to is known at once. Two answers of the root that both lead to dialog 5 share
          // slot 1: the first creates it, the second finds it. As a known block is not queued
          // again, conversations that loop back still end.
          auto [at, fresh] = index.emplace(to, int(c.blocks.size()));
          if (fresh) {
            c.blocks.emplace_back();
            waiting.push_back(to);
          }
          answer.leads_to = at->second;
          // An answer is dead when the block it leads to has no text, no statements and no
          // answers. One with a source item is reported once, even if several dialogs carry it.
          const DDialog& next = o.dialogs[size_t(to)];
          if (next.text.empty() && next.records.empty() && next.answers.empty() &&
              (named == answers_.end() || dead_.insert(named->second).second))
            x_.dead_answers.push_back(answer.answer);
        }
        out.answers.push_back(std::move(answer));
      }
      // The block is built apart and moved in at the end, because adding slots for its answers can
      // move c.blocks in memory and would break a reference taken earlier.
      c.blocks[size_t(index[d])] = std::move(out);
    }
    x_.conversations.push_back(std::move(c));
  }

  // The screens some play enters, from the first one along every way out
  // of a screen entered; the objects that can be carried (the inventory
  // shows them) or be on one of those screens, not hidden for good.
  void visibility(const World& w) {
    std::set<int> entered;
    if (!x_.screens.empty()) entered.insert(0);
    // Repeats until a pass adds no screen, since an edge may be listed before the one that reaches
    // its start. With the edges 1 to 2 and 0 to 1 in that order, the first pass adds 1, the second
    // adds 2 and the third ends the loop. The tests on an edge are not weighed, so a way out
    // counts even if its condition cannot hold.
    for (bool more = true; more;) {
      more = false;
      for (const WorldEdge& e : w.edges)
        if ((e.from == World::ANYWHERE || entered.count(e.from)) && entered.insert(e.to).second) more = true;
    }
    for (size_t s = 0; s < x_.screens.size(); ++s) x_.screens[s].entered = entered.count(int(s)) > 0;
    for (size_t k = 0; k < objects_ && k < w.places.size(); ++k) {
      bool on_screen = false;
      for (int s : w.places[k]) {
        on_screen = on_screen || entered.count(s);
        if (s >= 0 && size_t(s) < x_.screens.size()) x_.screens[size_t(s)].objects.push_back(k);
      }
      // Hidden for good means that the flag is set at the start and no walked statement can clear
      // it. This counts just for objects lying on a screen: one that can be carried is visible
      // regardless.
      const bool hidden = (g_.objects[k].state.FLG & format::FLG_HIDDEN) && !shown_.count(uint16_t(k + 1));
      x_.objects[k].visible = w.places[k].count(World::ANYWHERE) || (on_screen && !hidden);
    }
  }

  const DGame& g_;
  const SourceMap& m_;
  const Source& src_;
  WorldIndex& x_;
  const size_t objects_;  // the author's; the compiler's own come after them
  // Both map to positions in m_.items. The last part of the key is the procedure number for
  // places_ and the answer's number, from 1, for answers_.
  std::map<PlaceKey, int> places_, answers_;
  std::map<uint16_t, std::set<int>> set_, tested_;
  // Items already reported or opened, so that code laid out several times from one source line
  // gives one entry.
  std::set<int> never_run_, dead_, conversations_;
  // Numbers of objects that some andf or xorf can bring out of hiding. Any such statement counts,
  // even one that never runs.
  std::set<uint16_t> shown_;
};

// ---- the page ----

class Page {
 public:
  // Keeps a reference, so the index has to outlive the page.
  explicit Page(const WorldIndex& x) : x_(x) {}

  // Appends to o_ and never clears it, so one Page object serves for one run.
  std::string run() {
    o_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>The world of " << h(x_.source) << "</title>\n<style>\n"
       << STYLE << "</style>\n</head>\n<body>\n<main class=\"world-index\">\n"
       << "<h1>The world of " << h(x_.source) << "</h1>\n<p>" << count(x_.screens.size(), "screen") << ", "
       << count(x_.objects.size(), "object") << ", " << count(x_.verbs.size(), "verb") << ", "
       << count(x_.conversations.size(), "conversation")
       << ". <a href=\"#unreached\">What no play reaches</a>.</p>\n";
    screens();
    objects();
    verbs();
    conversations();
    unreached();
    o_ << "</main>\n</body>\n</html>\n";
    return o_.str();
  }

 private:
  static constexpr const char* STYLE =
      ".world-index{font-family:sans-serif;line-height:1.4}\n"
      ".world-index section>div{border-top:1px solid #ccc;padding:.3em 0}\n"
      ".world-index img{image-rendering:pixelated;display:block;max-width:100%;height:auto}\n"
      ".world-index .at{font-family:monospace;color:#555;white-space:nowrap}\n"
      ".world-index .unreached{background:#fee}\n"
      ".world-index code{background:#f4f4f4}\n";

  static std::string h(const std::string& s) { return html_text(s); }
  static std::string count(size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  }

  // The source line that the studio turns into a jump to it.
  std::string at(int line) const {
    if (line <= 0) return "";
    return " <span class=\"at\" data-line=\"" + std::to_string(line) + "\">" + h(x_.source) + ":" +
           std::to_string(line) + "</span>";
  }
  std::string at(const IndexLine& l) const { return "<code>" + h(l.text) + "</code>" + at(l.line); }

  // Screen anchors count from 0 and object anchors from 1. The ids written by screens() and
  // objects() follow the same counts, and a change on one side alone breaks the links.
  std::string screen_link(int s) const {
    return "<a href=\"#screen-" + std::to_string(s) + "\">" + h(x_.screens[size_t(s)].name) + "</a>";
  }
  std::string object_link(size_t k) const {
    return "<a href=\"#object-" + std::to_string(k + 1) + "\">" + h(x_.objects[k].name) + "</a>";
  }

  void exits(const std::vector<IndexExit>& list) {
    if (list.empty()) return;
    o_ << "<p>Ways out:</p>\n<ul>\n";
    for (const IndexExit& e : list) {
      o_ << "<li>to " << screen_link(e.to) << " by <code>" << h(e.command) << "</code>";
      for (const std::string& c : e.conditions) o_ << " if <code>" << h(c) << "</code>";
      o_ << at(e.line) << "</li>\n";
    }
    o_ << "</ul>\n";
  }

  // The word in none replaces the list when it is empty, so the heading never stands without an
  // answer.
  void lines(const char* what, const std::vector<IndexLine>& list, const char* none) {
    o_ << "<p>" << what << ":";
    if (list.empty()) o_ << " " << none;
    o_ << "</p>\n";
    if (list.empty()) return;
    o_ << "<ul>\n";
    for (const IndexLine& l : list) o_ << "<li>" << at(l) << "</li>\n";
    o_ << "</ul>\n";
  }

  void screens() {
    o_ << "<section id=\"screens\">\n<h2>Screens</h2>\n";
    for (size_t s = 0; s < x_.screens.size(); ++s) {
      const IndexScreen& sc = x_.screens[s];
      o_ << "<div id=\"screen-" << s << "\"" << (sc.entered ? "" : " class=\"unreached\"") << ">\n<h3>"
         << h(sc.name) << at(sc.line) << "</h3>\n";
      if (!sc.entered) o_ << "<p>No play enters this screen.</p>\n";
      // The picture is embedded as base64, so the page needs no image files beside it.
      if (sc.width > 0)
        o_ << "<img alt=\"the picture of " << h(sc.name) << "\" width=\"" << sc.width << "\" height=\""
           << sc.height << "\" src=\"data:image/png;base64,"
           << base64(png_bytes(sc.width, sc.height, sc.pixels, x_.palette, std::nullopt, sc.name)) << "\">\n";
      o_ << "<p>Objects:";
      for (size_t i = 0; i < sc.objects.size(); ++i) o_ << (i ? ", " : " ") << object_link(sc.objects[i]);
      o_ << (sc.objects.empty() ? " none" : "") << "</p>\n";
      exits(sc.exits);
      o_ << "</div>\n";
    }
    if (!x_.anywhere.empty()) {
      o_ << "<div id=\"anywhere\">\n<h3>Anywhere, by what the player carries</h3>\n";
      exits(x_.anywhere);
      o_ << "</div>\n";
    }
    o_ << "</section>\n";
  }

  void objects() {
    o_ << "<section id=\"objects\">\n<h2>Objects</h2>\n";
    for (size_t k = 0; k < x_.objects.size(); ++k) {
      const IndexObject& ob = x_.objects[k];
      o_ << "<div id=\"object-" << k + 1 << "\"" << (ob.visible ? "" : " class=\"unreached\"") << ">\n<h3>"
         << h(ob.name) << at(ob.line) << "</h3>\n";
      if (!ob.visible) o_ << "<p>No play shows this object.</p>\n";
      o_ << "<p>Names:";
      for (size_t i = 0; i < ob.names.size(); ++i)
        o_ << (i ? ", " : " ") << "<code>" << h(ob.names[i]) << "</code>";
      o_ << (ob.names.empty() ? " none" : "") << "</p>\n<p>Flags: <code>" << h(ob.flags) << "</code></p>\n";
      if (!ob.conditions.empty()) {
        o_ << "<p>Conditions:";
        for (size_t i = 0; i < ob.conditions.size(); ++i)
          o_ << (i ? ", " : " ") << "<code>" << h(ob.conditions[i]) << "</code>";
        o_ << "</p>\n";
      }
      lines("Its state is set", ob.sets, "nowhere");
      lines("Its state is tested", ob.tests, "nowhere");
      o_ << "</div>\n";
    }
    o_ << "</section>\n";
  }

  void verbs() {
    o_ << "<section id=\"verbs\">\n<h2>Verbs</h2>\n";
    for (const IndexVerb& v : x_.verbs) {
      o_ << "<div><h3>" << h(v.name) << at(v.line) << "</h3>\n<p>";
      for (size_t i = 0; i < v.words.size(); ++i)
        o_ << (i ? ", " : "") << "<code>" << h(v.words[i]) << "</code>";
      o_ << "</p></div>\n";
    }
    o_ << "</section>\n";
  }

  void conversations() {
    o_ << "<section id=\"conversations\">\n<h2>Conversations</h2>\n";
    for (size_t n = 0; n < x_.conversations.size(); ++n) {
      const IndexConversation& c = x_.conversations[n];
      o_ << "<div id=\"conversation-" << n + 1 << "\">\n<h3>" << object_link(c.object) << ": " << at(c.opened)
         << "</h3>\n<ol>\n";
      for (size_t b = 0; b < c.blocks.size(); ++b) {
        const IndexBlock& block = c.blocks[b];
        o_ << "<li id=\"conversation-" << n + 1 << "-" << b + 1 << "\">" << at(block.text);
        if (!block.answers.empty()) {
          o_ << "\n<ul>\n";
          for (const IndexAnswer& a : block.answers) {
            o_ << "<li>" << at(a.answer);
            // A negative leads_to means no block follows, and the arrow is left out. The link
            // joins the conversation and block numbers, both from 1, as the list item's id does.
            if (a.leads_to >= 0)
              o_ << " &rarr; <a href=\"#conversation-" << n + 1 << "-" << a.leads_to + 1 << "\">"
                 << a.leads_to + 1 << "</a>";
            o_ << "</li>\n";
          }
          o_ << "</ul>\n";
        } else {
          o_ << " (the conversation ends)";
        }
        o_ << "</li>\n";
      }
      o_ << "</ol>\n</div>\n";
    }
    o_ << "</section>\n";
  }

  void unreached() {
    o_ << "<section id=\"unreached\">\n<h2>What no play reaches</h2>\n";
    o_ << "<p>Screens never entered:";
    // Tells the first entry from the later ones: it gets a space in front, the others a comma, and
    // if it is still false at the end "none" is printed.
    bool any = false;
    for (size_t s = 0; s < x_.screens.size(); ++s)
      if (!x_.screens[s].entered)
        o_ << (any ? ", " : " ") << screen_link(int(s)) << at(x_.screens[s].line), any = true;
    o_ << (any ? "" : " none") << "</p>\n<p>Objects never visible:";
    any = false;
    for (size_t k = 0; k < x_.objects.size(); ++k)
      if (!x_.objects[k].visible)
        o_ << (any ? ", " : " ") << object_link(k) << at(x_.objects[k].line), any = true;
    o_ << (any ? "" : " none") << "</p>\n";
    lines("Answers that lead nowhere", x_.dead_answers, "none");
    lines("Statements that never run", x_.never_run, "none");
    for (const std::string& name : x_.cut_short)
      o_ << "<p>" << h(name) << " has more ways out than the index follows; some are left out.</p>\n";
    o_ << "</section>\n";
  }

  const WorldIndex& x_;
  std::ostringstream o_;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace

WorldIndex world_index(const DGame& game, const SourceMap& map, const Source& source,
                       const std::string& source_name) {
  WorldIndex x;
  x.source = source_name;
  // The Indexer fills x through a reference and is gone after this statement; what stays is in x.
  Indexer(game, map, source, x).run();
  return x;
}

std::string index_html(const WorldIndex& index) { return Page(index).run(); }

std::optional<WorldIndex> index_of_game(const std::string& dir, const std::string& source_name,
                                        std::ostream& err) {
  auto fail = [&](const std::string& m) {
    err << "veldrask-kit index: " << m << "\n";
    return std::nullopt;
  };
  Diagnostics read;
  const DGame game = read_game(dir, read);
  if (!game.ok) {
    err << read.text();
    return fail(dir + ": no game to index");
  }
  GameInput files;
  Diagnostics opened;
  files.open(dir, opened);
  SourceMap map;
  std::string error;
  // The fingerprint is taken from the files just opened in the same folder. If the map does not
  // load, its error text becomes the message and no index is made.
  if (!load_source_map(join_path(dir, SOURCE_MAP_NAME), game_fingerprint(files), map, error))
    return fail(error);
  // The source as the build read it, which the map carries: its
  // declarations give the lines of screens, objects and verbs.
  Source src;
  Diagnostics again;
  // Each line of the map gets its newline back, so declarations carry the same line numbers as the
  // map's lines.
  parse_source(source_name, joined(map.lines), src, again);
  return world_index(game, map, src, source_name);
}

std::optional<WorldIndex> index_of_source(const std::string& source, std::ostream& err) {
  Diagnostics diags;
  GameFiles files;
  const bool built = compile_file(source, diags, files);
  // Printed before the result is looked at, so messages from a build that succeeds reach the user
  // as well.
  err << diags.text();
  if (!built) {
    err << "veldrask-kit index: " << source << " does not build\n";
    return std::nullopt;
  }
  // Declared at this level so that the folder's owner lives until index_of_game has returned.
  Scratch scratch;
  if (scratch.path().empty()) {
    err << "veldrask-kit index: cannot make a temporary folder\n";
    return std::nullopt;
  }
  const std::string dir = (scratch.path() / "game").string();
  write_game(dir, files);
  return index_of_game(dir, source, err);
}

int run_index(const std::string& source, const std::string& out, std::ostream& err) {
  // A slip of the command line must not write the page over the source.
  std::error_code ec;
  // With the error code given, a page that does not exist yet makes this false instead of
  // throwing, and the run goes on. The files are compared and not the spellings, so "a.txt" and
  // "./a.txt" count as the same.
  if (fs::equivalent(source, out, ec)) {
    err << "veldrask-kit index: " << out << " is the source itself; the page goes to a file of its own\n";
    return 2;
  }
  try {
    const std::optional<WorldIndex> index = index_of_source(source, err);
    if (!index) return 1;
    // The page is complete in memory before the file is written, so a game that cannot be indexed
    // leaves an earlier page as it was.
    write_file(out, index_html(*index));
  } catch (Failure& f) {
    err << "veldrask-kit index: " << f.message << "\n";
    return 1;
  }
  return 0;
}

}  // namespace kit
