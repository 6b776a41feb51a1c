/*
 * Maps a requested path to the spelling its folder really holds. find splits off the last part,
 * lists the folder and lets choose pick an entry, falling back to the path as given.
 */
#include "platform/file_names.h"

#include <vector>

#include "platform/host.h"

namespace file_names {

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool same_but_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

const std::string* choose(std::span<const std::string> names, std::string_view wanted) {
  const std::string* best = nullptr;
  for (const std::string& name : names) {
    // An exact name wins at once, even after a variant was noted in best.
    if (name == wanted) return &name;
    // std::string compares its bytes as unsigned char, which is byte order.
    if (same_but_case(name, wanted) && (!best || name < *best)) best = &name;
  }
  return best;
}

std::string find(const std::string& path) {
  size_t slash = path.rfind('/');
  // The slash stays with the folder, so "data/game.dat" splits into "data/" and "game.dat" and
  // joins again by plain concatenation.
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string base = path.substr(folder.size());
  if (base.empty()) return path;
  std::vector<std::string> entries;
  if (!host_list_folder(folder, entries)) return path;
  const std::string* chosen = choose(entries, base);
  return chosen ? folder + *chosen : path;
}

}  // namespace file_names
