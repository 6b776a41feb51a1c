// veldrask-kit map: the screens of a game as a graph, every goscr an edge
// labelled with the command that takes it (and the tests it stands in),
// the objects of each screen listed under its name. Works on any GAME.DAT;
// names come from the source map when there is one. Graphviz lays the graph
// out and renders it as PNG or SVG (its library, when the kit was built
// with it); the DOT text is the kit's own.
#pragma once

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "art.h"
#include "gamefile.h"
#include "source_map.h"

namespace kit {

struct WorldScreen {
  std::string name;
  std::vector<std::string> objects;
  // The background, as the engine draws it; empty when the screen has none.
  uint32_t width = 0, height = 0;
  Bytes pixels;
};

struct WorldEdge {
  int from;  // a screen, or ANYWHERE for what the player carries
  int to;
  std::string label;  // the command and its tests, as the map shows them
  std::string command;
  std::vector<std::string> tests;
  int line = 0;  // the goscr's line in the source; 0 without a source map
};

struct World {
  static constexpr int ANYWHERE = -1;
  std::vector<WorldScreen> screens;
  std::vector<WorldEdge> edges;
  // Where each object can be (by object number from 1, at 0): its screen,
  // the screens setscr sends it to, and ANYWHERE once it can be carried.
  std::vector<std::set<int>> places;
  Palette palette{};
  // Objects whose walk took more steps than a map spends on one object: some
  // of their edges are missing.
  std::vector<std::string> cut_short;
};

// map: the game's source map, when it has one.
World world_of(const DGame& game, const std::optional<SourceMap>& map);

// What the player can type for an object's name or a verb's word: the word
// split of two-part words as " ... ", line breaks as spaces, nothing else
// unprintable.
std::string printable(const std::string& word);
std::string base64(const Bytes& bytes);

// The graph in Graphviz's language. With pictures, each screen's node shows
// its background from the file pictures[screen] (empty: none).
std::string world_dot(const World& world, const std::vector<std::string>& pictures = {});

// Renders DOT text with Graphviz as "png" or "svg"; false with a message
// when it cannot (and when the kit was built without Graphviz).
bool render_dot(const std::string& dot, const std::string& format, std::string& out, std::string& error);
bool have_graphviz();

// The world of INPUT (a source, built in scratch, or a game's folder with
// its source map when it has one); nullopt when there is none, the reason
// told on err.
class Scratch;
std::optional<World> map_world(const std::string& input, const Scratch& scratch, std::ostream& err);

// Each screen's background as DIR/screenN.png: the file names, by screen
// (empty for a screen without one).
std::vector<std::string> write_map_pictures(const World& world, const std::string& dir);

int run_map(const std::string& input, const std::string& out, std::ostream& err);

}  // namespace kit
