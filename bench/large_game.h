// Generated games for the benchmarks: as many objects, screens and verbs as
// asked for, with names, texts, pictures and commands of the size a real game
// has, so that loading, matching and the kit meet realistic data.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "format/builder.h"

namespace bench {

struct Shape {
  int objects = 1000;
  int screens = 200;
  int verbs = 500;
  // Every object on screen 0, so that all of them are in memory at once:
  // the worst case for matching and for file2mempnt.
  bool all_here = false;
};

// The game of a given size: one screen per five objects and one verb per two,
// the proportions of the large game (1,000 objects, 200 screens, 500 verbs).
Shape shape_for(int objects, bool all_here = false);

format::Game make_game(const Shape& shape);

// One object, on screen 0, whose block is just under 1 MB (the largest a
// file entry can describe): 200-odd conditions with their own pictures and a
// few hundred commands.
format::Game make_big_block_game();

// GAME.DAT, CHAR.DAT and the seven .gfx files.
void write_game(const std::filesystem::path& dir, const format::Game& game);

// Names the generated games use, for the lines the benchmarks type.
std::string noun(int object);       // the object's one-word name
std::string full_name(int object);  // its adjective and noun
std::string verb_word(int verb);    // the verb's first word (first part of a two-part one)
int object_on_screen(const Shape& shape, int screen, int nth);  // nth (from 0) object of a screen

// A key script for veldrask-replay on the generated game: the title's START
// GAME, then looking at the objects of each room and walking on through its
// door, until at least `keys` keys are typed; ends with F10 and Y.
std::string walk_script(const Shape& shape, int keys);

}  // namespace bench
