// Which entry of a folder stands for a file the game asks for by name. Game
// folders copied from FAT media or from other systems often spell the names
// in another letter case than the engine does ("game.dat", "BEGIN.GFX"), and
// a file system that tells case apart would then find nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace file_names {

// True when a and b differ at most in the case of ASCII letters; any other
// byte, UTF-8 included, must be the same.
bool same_but_case(std::string_view a, std::string_view b);

// Of a folder's entry names, the one to open for `wanted`: `wanted` itself
// when it is there, else the first in byte order of those that differ from it
// only in letter case. Null when no entry does. Byte order makes the choice
// the same whatever order the folder lists its entries in.
const std::string* choose(std::span<const std::string> names, std::string_view wanted);

// Where the file named path is found: path with its last part replaced by
// the entry of its folder that choose() picks, or path itself when none fits
// (or the folder cannot be read). The folders on the way are taken as named.
std::string find(const std::string& path);

}  // namespace file_names
