/*
 * Takes the names of screens and objects out of a source map's text, and matches two such lists by
 * name to show where each number went. The map is read line by line into lists sized beforehand,
 * so a number without a record stays empty and the final check rejects the whole map.
 */
#include "format/build_names.h"

#include <charconv>
#include <set>
#include <unordered_map>

#include "format/format.h"
#include "format/save.h"

namespace format {

namespace {

// The record's number and its name (the rest of the line); false for a line
// that has no number.
bool numbered(std::string_view rest, long& n, std::string_view& name) {
  // A minus sign is accepted here, so callers check the range. "12 Hall" gives 12 and "Hall"; a
  // number too big for long fails.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (error != std::errc() || end == rest.data() + rest.size() || *end != ' ') return false;
  name = rest.substr(size_t(end - rest.data()) + 1);
  return true;
}

// Every name there, once, and each one a save can hold.
bool whole_and_unique(const std::vector<std::string>& names) {
  std::set<std::string_view> seen;
  for (const std::string& n : names) {
    if (n.empty() || n.size() >= SAVE_NAME_BYTES || !seen.insert(n).second) return false;
    for (char c : n)
      if (!save_room_letter(uint8_t(c))) return false;
  }
  return true;
}

}  // namespace

BuildNames read_build_names(std::string_view map, uint64_t game_fingerprint, size_t screens, size_t objects) {
  BuildNames names;
  names.screens.resize(screens);
  names.objects.resize(objects);
  bool of_this_game = false;
  // Lines of other kinds or with numbers out of range are passed over; of two records for one
  // number the later stands.
  for (size_t at = 0; at < map.size();) {
    size_t end = map.find('\n', at);
    if (end == std::string_view::npos) end = map.size();
    std::string_view line = map.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view word = line.substr(0, space), rest = line.substr(space + 1);
    long n = 0;
    std::string_view name;
    if (word == "game") {
      of_this_game = rest == fingerprint_text(game_fingerprint);
    } else if (word == "screen" && numbered(rest, n, name) && n >= 0 && size_t(n) < screens) {
      names.screens[size_t(n)] = name;
    } else if (word == "object" && numbered(rest, n, name) && n >= 1 && size_t(n) <= objects) {
      // Objects count from 1: "object 3 Lamp" fills objects[2].
      names.objects[size_t(n) - 1] = name;
    }
  }
  if (!of_this_game || !whole_and_unique(names.screens) || !whole_and_unique(names.objects)) return {};
  return names;
}

std::vector<int> renumbering(const std::vector<std::string>& from, const std::vector<std::string>& to) {
  std::unordered_map<std::string_view, int> where;
  // emplace keeps the first of equal names. From {Hall, Attic} to {Attic, Cellar, Hall} gives {2,
  // 0}.
  for (size_t j = 0; j < to.size(); ++j) where.emplace(to[j], int(j));
  std::vector<int> out(from.size(), -1);
  for (size_t i = 0; i < from.size(); ++i)
    if (const auto found = where.find(from[i]); found != where.end()) out[i] = found->second;
  return out;
}

}  // namespace format
