// The names a key script may give the game's screens, objects and flags: the
// ones of its source, from the source map that veldrask-kit build writes
// beside GAME.DAT, checked against the screens and objects GAME.DAT has.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "key_script.h"

namespace game_names {

struct Names {
  // From GAME.DAT; -1 when it could not be read (the game then fails itself).
  int screens = -1, objects = -1;
  // From the source map: screen n at n, object k at k - 1; empty without one.
  std::vector<std::string> screen_names, object_names;
  std::map<std::string, long> flags;  // the built-in ones, and the source's when there is a map
  // Why there are no names from the source ("" when there are).
  std::string unnamed;
};

// The game being played: its folder, or the game file it was started from.
Names of_current_game();

// A file of the game being played, read whole as the engine reads it
// (file_open: the folder's file in any letter case, or a game file's entry);
// false when there is none, or it is larger than a tool reads.
bool read_game_file(const char* name, std::string& out);

// Gives every expectation that names a screen, an object or a flag its
// number; false with error "SCRIPT:LINE:COLUMN: message" at the first name
// the game does not have, or number past its screens or objects.
bool resolve(std::vector<key_script::Item>& items, const Names& names, const std::string& script,
             std::string& error);

// As the messages name them: "cellar (0)", or the number alone.
std::string screen(const Names& names, int number);
std::string object(const Names& names, int number);
// Flag bits by the names that stand for them: "resident carried (0x0003)".
std::string flags(const Names& names, unsigned bits);

}  // namespace game_names
