// veldrask-kit index: the world of a game at a glance, for its author. The
// model is computed once, from the built game, its source map and the world
// map, and written as one HTML page that needs no script and no other file
// (its pictures are inside it), which the desktop kit writes and the studio
// shows alike.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "art.h"
#include "gamefile.h"
#include "source.h"
#include "source_map.h"

namespace kit {

// A piece of the source: its line (0 when it has none) and how it reads.
struct IndexLine {
  int line = 0;
  std::string text;
};

struct IndexExit {
  int to = 0;           // a screen
  std::string command;  // what the player types, and the answers on the way
  std::vector<std::string> conditions;
  int line = 0;  // the goscr
};

struct IndexScreen {
  std::string name;
  int line = 0;
  uint32_t width = 0, height = 0;  // the background; 0 when it has none
  Bytes pixels;
  std::vector<size_t> objects;  // that can be there, by index into WorldIndex::objects
  std::vector<IndexExit> exits;
  bool entered = true;  // some play can reach it
};

struct IndexObject {
  std::string name;
  int line = 0;
  std::vector<std::string> names;  // as the player types them
  std::string flags;               // its flags at the start, by name
  std::vector<std::string> conditions;
  std::vector<IndexLine> sets, tests;  // where its state is changed, and tested
  bool visible = true;                 // some play can see it
};

struct IndexVerb {
  std::string name;
  int line = 0;
  std::vector<std::string> words;
};

struct IndexAnswer {
  IndexLine answer;
  int leads_to = -1;  // the block of the conversation it leads to
};

struct IndexBlock {
  IndexLine text;
  std::vector<IndexAnswer> answers;
};

// A conversation, from the block a dialog statement opens to every block
// its answers lead to, each once.
struct IndexConversation {
  size_t object = 0;
  IndexLine opened;  // the command whose dialog statement opens it first
  std::vector<IndexBlock> blocks;
};

struct WorldIndex {
  std::string source;  // as the lines are named: "game.vgs:12"
  Palette palette{};
  std::vector<IndexScreen> screens;
  std::vector<IndexObject> objects;
  std::vector<IndexVerb> verbs;
  std::vector<IndexConversation> conversations;
  std::vector<IndexExit> anywhere;  // ways out of commands of what the player carries
  // What no play reaches: screens and objects are those marked above.
  std::vector<IndexLine> dead_answers;  // lead to a dialog that shows, does and offers nothing
  std::vector<IndexLine> never_run;     // statements after one that ends the command
  std::vector<std::string> cut_short;   // objects whose ways out were too many to follow
};

// source: the parsed source the game was built from (the lines of its
// declarations); map: the build's source map.
WorldIndex world_index(const DGame& game, const SourceMap& map, const Source& source,
                       const std::string& source_name);
std::string index_html(const WorldIndex& index);

// A built game folder with its source map (game.vsm), whose source is
// named source_name on its lines; nothing, with why in err, without them.
std::optional<WorldIndex> index_of_game(const std::string& dir, const std::string& source_name,
                                        std::ostream& err);
// Builds the source and indexes the build; nothing, with the kit's messages
// in err, when it does not build.
std::optional<WorldIndex> index_of_source(const std::string& source, std::ostream& err);

int run_index(const std::string& source, const std::string& out, std::ostream& err);

}  // namespace kit
