// The names a build's source gave its screens and objects. The kit writes
// them into the source map beside GAME.DAT (game.vsm, one record a line);
// the engine reads only these records of it, so that a new build of the same
// game can take a state over by names where the numbers moved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace format {

constexpr const char* SOURCE_MAP_FILE_NAME = "game.vsm";

// screens[n] names screen n, objects[k - 1] object k. Both are empty for a
// build without them.
struct BuildNames {
  std::vector<std::string> screens, objects;
  bool empty() const { return screens.empty() && objects.empty(); }
  bool operator==(const BuildNames&) const = default;
};

// The names of a source map's text for the GAME.DAT with this fingerprint
// (format.h) and these counts. A map of another GAME.DAT, or one that leaves
// a screen or an object without a name or names two alike, gives none:
// carrying a state by half a list of names would put it on the wrong objects.
BuildNames read_build_names(std::string_view map, uint64_t game_fingerprint, size_t screens, size_t objects);

// Where each of from's names is in to: -1 for one that to does not have.
std::vector<int> renumbering(const std::vector<std::string>& from, const std::vector<std::string>& to);

}  // namespace format
