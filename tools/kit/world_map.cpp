/*
 * Turns a built game into a graph of its screens and renders that graph as DOT, SVG or PNG.
 * run_map has map_world load the game, building it first when given a source; world_of then lets a
 * Walker fill a World, and world_dot writes that World as DOT text. The Walker first works out
 * where each object can be, and only then follows the commands, because an edge starts from every
 * place its object can be. Screens go by index from 0 while object and verb numbers in the game
 * data start at 1, hence the many +1 and -1 steps. For SVG and PNG the backgrounds pass through
 * files in the scratch folder, so that folder has to outlive the rendering.
 */
#include "world_map.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "compile.h"
#include "format/format.h"
#include "game_input.h"
#include "platform/file_names.h"
#include "procedures.h"
#include "scratch.h"
#include "text.h"
#include "walk_steps.h"

namespace kit {
namespace fs = std::filesystem;

// A run of line breaks becomes one space, and none is added at the start or after a space, so a
// break right after a word split adds nothing. Bytes from 0x7F up are dropped; the loop reads them
// as unsigned so that they don't turn negative in the comparisons. Trailing spaces go last, which
// leaves a word ending in a split as "put ...".
std::string printable(const std::string& word) {
  std::string out;
  for (unsigned char c : word) {
    if (c == format::WORD_SPLIT)
      out += " ... ";
    else if (c == '\n' || c == '\r')
      out += out.empty() || out.back() == ' ' ? "" : " ";
    else if (c >= 0x20 && c < 0x7F)
      out += char(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace {

// A command walks its own list and each dialog block it leads to once, so an
// object takes at most (commands) x (its procedures, dialog blocks and
// answers) steps; past this many the rest of the object is left out, and
// the map says so.
constexpr size_t MAX_STEPS_PER_OBJECT = 100000;
// The backgrounds in the nodes, at this fraction of their size.
constexpr uint32_t SHRINK = 2;

std::string hex(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

// Fills one World from one game. It keeps references to the game, the map and the World, and
// places_ points into the map's own list, so all three must outlive it. object_ and steps_ belong
// to the object being walked, and edge, test_text and step read them instead of taking an
// argument.
class Walker {
 public:
  // Indexes the map's places by object number, offset and procedure number, the key that test_text
  // and edge rebuild from a DProc. Without a map the index stays empty, so a successful lookup
  // also proves that m_ holds a value.
  Walker(const DGame& g, const std::optional<SourceMap>& m, World& w) : g_(g), m_(m), w_(w) {
    if (m_)
      for (const MapPlace& p : m_->places)
        if (p.kind == MapPlace::TEST || p.kind == MapPlace::ELSE || p.kind == MapPlace::PROC)
          places_[{p.object, p.at, p.slot}] = &p;
  }

  // The passes depend on their order: where_ must be complete for all objects before the first
  // walk, since a command of one object can move another.
  void run() {
    // The starting screen is stored unchecked; values that name no screen are filtered out where
    // where_ is used.
    for (size_t k = 0; k < g_.objects.size(); ++k) where_[k].insert(g_.objects[k].state.SCR);
    // Where else an object can be: moved there, or carried along.
    for (size_t k = 0; k < g_.objects.size(); ++k) {
      if (g_.objects[k].state.FLG & format::FLG_CARRIED) where_[k].insert(World::ANYWHERE);
      for (const DCommand& c : g_.objects[k].commands) moves(c.procs);
      for (const DDialog& d : g_.objects[k].dialogs) moves(d.records);
    }
    // One that stays on its own screen when carried (not_global) is loaded,
    // and so answers, only there: its commands run from nowhere else.
    for (size_t k = 0; k < g_.objects.size(); ++k)
      if (g_.objects[k].state.FLG & format::FLG_NOT_GLOBAL) where_[k].erase(World::ANYWHERE);
    for (size_t s = 0; s < g_.screens.size(); ++s) w_.screens.push_back(screen(s));
    for (size_t k = 0; k < g_.objects.size(); ++k) {
      const std::string name = object_name(k);
      // ANYWHERE is -1 and fails the first test, so a carried object is listed only under real
      // screens.
      for (int s : where_[k])
        if (s >= 0 && size_t(s) < w_.screens.size()) w_.screens[size_t(s)].objects.push_back(name);
      object_ = k;
      steps_ = 0;
      for (const DCommand& c : g_.objects[k].commands) {
        std::vector<std::string> tests;
        // Fresh for each command, so two commands that open the same dialog block both get their
        // edges from it. The step count, by contrast, runs on over all commands of the object.
        std::set<int> seen;
        walk(c.procs, command_label(k, c), tests, seen);
      }
      // step() counts the refused step too, so the total passes the limit only when something was
      // really left out; exactly 100000 steps is still a whole walk.
      if (steps_ > MAX_STEPS_PER_OBJECT) w_.cut_short.push_back(name);
    }
    for (size_t k = 0; k < g_.objects.size(); ++k) w_.places.push_back(where_[k]);
    // Of the same way out written twice, the first line stays.
    std::sort(w_.edges.begin(), w_.edges.end(), [](const WorldEdge& a, const WorldEdge& b) {
      // The line comes last in the order, so equal ways out stand together with the lowest line
      // first, and unique keeps that one. The label includes the tests, so the same command under
      // different tests stays as separate edges.
      return std::tie(a.from, a.to, a.label, a.line) < std::tie(b.from, b.to, b.label, b.line);
    });
    w_.edges.erase(std::unique(w_.edges.begin(), w_.edges.end(),
                               [](const WorldEdge& a, const WorldEdge& b) {
                                 return a.from == b.from && a.to == b.to && a.label == b.label;
                               }),
                   w_.edges.end());
  }

 private:
  // Gathers every place these procedures could put any object, without regard to the tests around
  // them: a move inside a nested list counts as possible.
  void moves(const std::vector<DProc>& procs) {
    for (const DProc& p : procs) {
      // Object numbers start at 1, so 0 has to be refused before the subtraction, which would
      // otherwise give an index outside the objects.
      if (p.number == format::P_SETSCR && p.words.size() >= 2 && p.words[0] >= 1 &&
          p.words[0] <= g_.objects.size())
        where_[p.words[0] - 1].insert(int16_t(p.words[1]));
      // An and can clear the carried flag but not set it, so it is left out; the other flag
      // operations count whenever their mask includes that flag.
      if (is_flag_op(p.number) && p.number != format::P_ANDF && p.words.size() >= 2 && p.words[0] >= 1 &&
          p.words[0] <= g_.objects.size() && (p.words[1] & format::FLG_CARRIED))
        where_[p.words[0] - 1].insert(World::ANYWHERE);
      moves(p.nested);
    }
  }

  WorldScreen screen(size_t s) {
    WorldScreen out;
    // Without a map the iterator is only a placeholder of the right type; the next line tests m_
    // before comparing it.
    auto named = m_ ? m_->screens.find(int(s)) : decltype(m_->screens.end()){};
    out.name = m_ && named != m_->screens.end() ? named->second : "screen " + std::to_string(s);
    const DPicture& p = g_.screens[s];
    // A picture under 2 pixels in either direction would shrink to nothing, so it is treated as no
    // background and the pixels stay empty.
    if (p.ok && p.width >= SHRINK && p.rows >= SHRINK) {
      out.width = p.width / SHRINK;
      out.height = p.rows / SHRINK;
      out.pixels.resize(size_t(out.width) * out.height);
      // Takes the top left pixel of each 2 by 2 square. Pixels are palette indices, so averaging
      // neighbours would give unrelated colours. A width of 5 gives 2 columns, read from x = 0 and
      // x = 2, and the odd last column is dropped.
      for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x)
          out.pixels[size_t(y) * out.width + x] = p.pixels[size_t(y * SHRINK) * p.width + x * SHRINK];
    }
    return out;
  }

  // Takes an index from 0, while the map's keys and the fallback name count from 1: index 0 is
  // looked up as 1 and may read "object 1".
  std::string object_name(size_t k) const {
    if (m_) {
      auto f = m_->objects.find(int(k + 1));
      if (f != m_->objects.end()) return f->second;
    }
    const DObject& o = g_.objects[k];
    return o.names.empty() ? "object " + std::to_string(k + 1) : printable(o.names[0]);
  }

  // What the player types: the verb's first word of the right shape, with the
  // objects' first names in their places.
  std::string command_label(size_t k, const DCommand& c) const {
    auto first_name = [&](size_t obj) {
      if (obj >= 1 && obj <= g_.objects.size() && !g_.objects[obj - 1].names.empty())
        return printable(g_.objects[obj - 1].names[0]);
      return "object " + std::to_string(obj);
    };
    std::string verb = "verb " + std::to_string(c.verb);
    if (c.verb >= 1 && c.verb <= g_.verbs.size()) {
      const auto& words = g_.verbs[c.verb - 1];
      for (const std::string& w : words) {
        const bool two = w.find(char(format::WORD_SPLIT)) != std::string::npos;
        // A two-part word fits only a command with a second object, and a plain word only one
        // without. With the parts "put" and "in", the object "lamp" and the second object "box",
        // the label becomes "put lamp in box".
        if (two != (c.obj2 != 0)) continue;
        if (!two) return printable(w) + " " + first_name(k + 1);
        const size_t split = w.find(char(format::WORD_SPLIT));
        return printable(w.substr(0, split)) + " " + first_name(k + 1) + " " +
               printable(w.substr(split + 1)) + " " + first_name(c.obj2);
      }
      // Reached when none of the verb's words has the right shape: the first word then stands in
      // front of the object names, split and all.
      if (!words.empty()) verb = printable(words[0]);
    }
    return verb + " " + first_name(k + 1) + (c.obj2 ? " " + first_name(c.obj2) : "");
  }

  std::string condition_name(uint16_t obj, uint16_t c) const {
    if (m_) {
      auto f = m_->conditions.find({int(obj), int(c)});
      if (f != m_->conditions.end()) return f->second;
    }
    return "c" + std::to_string(c);
  }

  // The test as the source wrote it, or as the data says it; empty for a
  // test that always holds (the kit's way to run a procedure from a list
  // that may not name it) and for the inner tests of an and-chain, which
  // the innermost one names whole.
  std::string test_text(const DProc& p) const {
    auto found = places_.find({uint16_t(object_ + 1), uint32_t(p.at), p.number});
    if (found != places_.end() && found->second->kind != MapPlace::PROC) {
      // An entry of kind PROC doesn't describe a test, so it is passed over above and the text is
      // made from the data below.
      const MapPlace& place = *found->second;
      const MapItem& item = m_->items[size_t(place.item)];
      if (place.kind == MapPlace::ELSE) return "not (" + item.text + ")";
      // Levels count from 0. In a chain of three tests, levels 0 and 1 give an empty text and
      // level 2 gives the whole condition, so walk adds it to the tests once.
      return place.level == item.tests - 1 ? item.text : "";
    }
    if (p.words.empty()) return "";
    const uint16_t obj = p.words[0];
    const std::string o =
        obj >= 1 && obj <= g_.objects.size() ? object_name(obj - 1) : "object " + std::to_string(obj);
    if (tests_condition(p.number) && p.words.size() >= 2)
      return o + (p.number == format::P_IFCEE ? " is " : " is not ") + condition_name(obj, p.words[1]);
    if (p.words.size() < 3) return "";
    const uint16_t mask = p.words[1], value = p.words[2];
    // Anything or-ed with 0xFFFF equals 0xFFFF, so this test holds whatever the flags are.
    if (p.number == format::P_IFFOEE && mask == 0xFFFF && value == 0xFFFF) return "";
    // Masked flags equal to the mask mean that all its bits are set, and equal to 0 that none is.
    // Any other value is spelled out: mask 0x6 with value 0x2 reads "flags lamp & 0x6 == 0x2".
    if (p.number == format::P_IFFAEE && value == mask) return o + " has " + hex(mask);
    if (p.number == format::P_IFFAEE && value == 0) return o + " has not " + hex(mask);
    const char* op = p.number == format::P_IFFAEE ? " & " : p.number == format::P_IFFOEE ? " | " : " ^ ";
    return "flags " + o + op + hex(mask) + " == " + hex(value);
  }

  // Adds one edge for each place the current object can be, since its command can be given in any
  // of them. The caller has checked that the goscr has a word. Each test goes on a line of its own
  // in the label, while the bare command and the tests are also kept apart.
  void edge(const DProc& goscr, const std::string& label, const std::vector<std::string>& tests) {
    const int16_t target = int16_t(goscr.words[0]);
    if (target < 0 || size_t(target) >= g_.screens.size()) return;  // here, or no screen at all
    std::string text = label;
    for (const std::string& t : tests) text += "\nif " + t;
    auto found = places_.find({uint16_t(object_ + 1), uint32_t(goscr.at), goscr.number});
    const int line = found != places_.end() ? m_->items[size_t(found->second->item)].line : 0;
    for (int from : where_[object_])
      if (from == World::ANYWHERE || (from >= 0 && size_t(from) < g_.screens.size()))
        w_.edges.push_back(WorldEdge{from, target, text, label, tests, line});
  }

  // One more step of the object's walk; false once it has taken too many.
  bool step() {
    // walk_steps is a running total that is not reset here; only steps_ starts again with each
    // object and decides when to stop.
    ++walk_steps;
    return ++steps_ <= MAX_STEPS_PER_OBJECT;
  }

  // seen: the dialog blocks this command has walked. A block that several
  // answers lead to is walked the first way the command reaches it, and its
  // edges are labelled with that way only: spelling out every way through
  // blocks that share their sub-dialogs would take as many steps as there
  // are paths, which doubles with every level.
  void walk(const std::vector<DProc>& procs, const std::string& label, std::vector<std::string>& tests,
            std::set<int>& seen) {
    for (const DProc& p : procs) {
      // Once the limit is passed every further step fails too, so the outer lists stop at their
      // next procedure and the whole recursion unwinds. The return comes before any push, so tests
      // stays balanced.
      if (!step()) return;
      if (p.number == format::P_GOSCR && !p.words.empty()) {
        edge(p, label, tests);
      } else if (is_test(p.number)) {
        const std::string t = test_text(p);
        // The test holds only for the nested list, so it is popped before the next procedure. An
        // empty text was never pushed and must not be popped either.
        if (!t.empty()) tests.push_back(t);
        walk(p.nested, label, tests, seen);
        if (!t.empty()) tests.pop_back();
      } else if (p.number == format::P_DIALOG) {
        dialog(p.dialog, label, tests, seen);
      }
    }
  }

  void dialog(int d, const std::string& label, std::vector<std::string>& tests, std::set<int>& seen) {
    const DObject& o = g_.objects[object_];
    // The insert comes last, so only a block that exists is marked, and it is marked before its
    // records are walked, which ends a conversation that leads back to itself. The step is counted
    // even when the block is then skipped.
    if (!step() || d < 0 || size_t(d) >= o.dialogs.size() || !seen.insert(d).second) return;
    const DDialog& block = o.dialogs[size_t(d)];
    walk(block.records, label, tests, seen);
    // Answers and targets are matched by index, up to the shorter list. The label grows with each
    // answer, as in: talk guard, answer "yes", answer "no". The tests that stood around the dialog
    // statement still apply to the edges found below it.
    for (size_t a = 0; a < block.answers.size() && a < block.targets.size(); ++a)
      dialog(block.targets[a], label + ", answer \"" + printable(block.answers[a]) + "\"", tests, seen);
  }

  const DGame& g_;
  const std::optional<SourceMap>& m_;
  World& w_;
  std::map<std::tuple<uint16_t, uint32_t, uint16_t>, const MapPlace*> places_;
  std::map<size_t, std::set<int>> where_;
  size_t object_ = 0, steps_ = 0;
};

// Writes a DOT string. The line breaks that edge puts before each test become \n, which Graphviz
// draws as a new line in the label.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out + "\"";
}

// ANYWHERE needs a name of its own: "screen-1" would not be a valid DOT identifier without quotes.
std::string node_id(int screen) {
  return screen == World::ANYWHERE ? "anywhere" : "screen" + std::to_string(screen);
}

// Graphviz names the pictures' files in the SVG; the map carries them in
// itself instead, so that it can be sent and opened alone.
std::string embedded(std::string svg, const std::vector<std::string>& pictures) {
  for (const std::string& file : pictures) {
    if (file.empty()) continue;
    const std::string data = "data:image/png;base64," + base64(read_file(file));
    // The shorter attribute is also the tail of the longer one, but by its turn the longer matches
    // no longer hold the file name, so nothing is replaced twice.
    for (const std::string attribute : {"xlink:href=\"", "href=\""}) {
      const std::string from = attribute + file + "\"";
      // The search resumes after the closing quote of the inserted data, so the long base64 text
      // is not scanned again.
      for (size_t at = svg.find(from); at != std::string::npos; at = svg.find(from, at))
        svg.replace(at, from.size(), attribute + data + "\""), at += attribute.size() + data.size() + 1;
    }
  }
  return svg;
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four groups of 6, with = for each group that
// has no input byte. The single byte 0x4D gives n = 0x4D0000, groups 19, 16, 0 and 0, and so
// "TQ==".
std::string base64(const Bytes& b) {
  std::string out;
  for (size_t i = 0; i < b.size(); i += 3) {
    const uint32_t n = uint32_t(b[i]) << 16 | uint32_t(i + 1 < b.size() ? b[i + 1] : 0) << 8 |
                       uint32_t(i + 2 < b.size() ? b[i + 2] : 0);
    out += BASE64[n >> 18 & 63];
    out += BASE64[n >> 12 & 63];
    out += i + 1 < b.size() ? BASE64[n >> 6 & 63] : '=';
    out += i + 2 < b.size() ? BASE64[n & 63] : '=';
  }
  return out;
}

World world_of(const DGame& game, const std::optional<SourceMap>& map) {
  World w;
  w.palette = game.palette;
  Walker(game, map, w).run();
  return w;
}

// Node labels are HTML-like tables and need html_text, while edge labels are plain DOT strings and
// need quoted. Every screen gets a node, even one with no edges.
std::string world_dot(const World& w, const std::vector<std::string>& pictures) {
  std::ostringstream o;
  o << "digraph world {\n"
    << "  graph [rankdir=LR, fontname=\"Helvetica\"];\n"
    << "  node [shape=plaintext, fontname=\"Helvetica\", fontsize=11];\n"
    << "  edge [fontname=\"Helvetica\", fontsize=9];\n";
  auto node = [&](int s, const std::string& name, const std::vector<std::string>& objects,
                  const std::string& picture) {
    o << "  " << node_id(s) << " [label=<<TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"2\">";
    if (!picture.empty()) o << "<TR><TD><IMG SRC=\"" << html_text(picture) << "\"/></TD></TR>";
    o << "<TR><TD><B>" << html_text(name) << "</B></TD></TR>";
    if (!objects.empty()) {
      o << "<TR><TD>";
      // Breaks the line after every fourth object to keep nodes narrow: with five, the fifth
      // starts a second line.
      for (size_t i = 0; i < objects.size(); ++i)
        o << (i == 0 ? "" : i % 4 == 0 ? ",<BR/>" : ", ") << html_text(objects[i]);
      o << "</TD></TR>";
    }
    o << "</TABLE>>];\n";
  };
  for (size_t s = 0; s < w.screens.size(); ++s)
    node(int(s), w.screens[s].name, w.screens[s].objects, s < pictures.size() ? pictures[s] : "");
  // The node for carried objects appears only when some edge starts there; no edge leads to it.
  if (std::any_of(w.edges.begin(), w.edges.end(),
                  [](const WorldEdge& e) { return e.from == World::ANYWHERE; }))
    node(World::ANYWHERE, "anywhere (carried)", {}, "");
  for (const WorldEdge& e : w.edges)
    o << "  " << node_id(e.from) << " -> " << node_id(e.to) << " [label=" << quoted(e.label) << "];\n";
  o << "}\n";
  return o.str();
}

// A screen without a background still gets an empty entry, so that the list can be indexed by
// screen number.
std::vector<std::string> write_map_pictures(const World& world, const std::string& dir) {
  std::vector<std::string> pictures;
  for (size_t s = 0; s < world.screens.size(); ++s) {
    const WorldScreen& screen = world.screens[s];
    if (screen.pixels.empty()) {
      pictures.push_back("");
      continue;
    }
    const std::string file = (fs::path(dir) / ("screen" + std::to_string(s) + ".png")).string();
    write_png(file, screen.width, screen.height, screen.pixels, world.palette);
    pictures.push_back(file);
  }
  return pictures;
}

std::optional<World> map_world(const std::string& input, const Scratch& scratch, std::ostream& err) {
  auto fail = [&](const std::string& m) {
    err << "veldrask-kit map: " << m << "\n";
    return std::nullopt;
  };
  std::string game_dir = input;
  std::optional<SourceMap> map;
  if (lower(fs::path(input).extension().string()) == ".vgs") {
    Diagnostics diags;
    GameFiles files;
    const bool built = compile_file(input, diags, files);
    // Written before the result is looked at, so that messages from a successful build are shown
    // as well.
    err << diags.text();
    if (!built) return fail(input + " does not build");
    game_dir = (scratch.path() / "game").string();
    try {
      write_game(game_dir, files);
    } catch (Failure& f) {
      return fail(f.message);
    }
  }
  Diagnostics diags;
  GameInput files;
  if (!files.open(game_dir, diags)) {
    err << diags.text();
    return std::nullopt;
  }
  const DGame game = read_game(files, diags);
  if (!game.ok) {
    err << diags.text();
    return fail(input + ": no game to map");
  }
  std::error_code ec;
  // A game file carries no source map: its names are numbers.
  const fs::path map_file = fs::path(files.folder()) / SOURCE_MAP_NAME;
  // The error code keeps exists from throwing; a folder that cannot be read then counts as one
  // without a map.
  if (!files.package() && fs::exists(map_file, ec)) {
    SourceMap m;
    std::string error;
    // The fingerprint ties the map to these game files. A map that fails to load is not fatal: the
    // World is still made, with numbers for names.
    if (load_source_map(map_file.string(), game_fingerprint(files), m, error))
      map = std::move(m);
    else
      err << "veldrask-kit map: " << error << "; names by number\n";
  }

  World world = world_of(game, map);
  for (const std::string& name : world.cut_short)
    err << "veldrask-kit map: " << name << ": its commands lead through more than " << MAX_STEPS_PER_OBJECT
        << " procedures and dialog blocks; the rest of its edges are left out\n";
  return world;
}

// Returns 0 on success, 2 for an output extension it doesn't know and 1 for any other failure. The
// format and Graphviz are checked before the input is touched, so a hopeless request doesn't cost
// a build.
int run_map(const std::string& input, const std::string& out, std::ostream& err) {
  auto fail = [&](int code, const std::string& m) {
    err << "veldrask-kit map: " << m << "\n";
    return code;
  };
  const std::string format = lower(fs::path(out).extension().string());
  if (format != ".dot" && format != ".svg" && format != ".png")
    return fail(2, out + ": a map is written as .dot, .svg or .png");
  if (format != ".dot" && !have_graphviz())
    return fail(1,
                "this veldrask-kit was built without Graphviz (libgvc), so it writes .dot maps only; "
                "install libgraphviz-dev and build again, or render the .dot with dot(1)");

  Scratch scratch;
  if (scratch.path().empty()) return fail(1, "cannot make a temporary folder");
  const std::optional<World> world = map_world(input, scratch, err);
  if (!world) return 1;
  try {
    // DOT text is written without pictures, as it could only name files in the temporary folder.
    if (format == ".dot") {
      write_file(out, world_dot(*world));
      return 0;
    }
    const std::vector<std::string> pictures = write_map_pictures(*world, scratch.path().string());
    std::string rendered, error;
    if (!render_dot(world_dot(*world, pictures), format.substr(1), rendered, error)) return fail(1, error);
    // Only SVG refers to its pictures by file name; a PNG already has them drawn in.
    if (format == ".svg") rendered = embedded(rendered, pictures);
    write_file(out, rendered);
  } catch (Failure& f) {
    return fail(1, f.message);
  }
  return 0;
}

}  // namespace kit
