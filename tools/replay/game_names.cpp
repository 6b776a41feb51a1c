/*
 * Gives a key script's names their numbers, and the failure messages their names. of_current_game
 * gathers a Names from two places, the counts of screens and objects from GAME.DAT and their names
 * from the source map. resolve takes that Names and rewrites the parsed items in place, and it has
 * to run before an item is judged, because the judging compares by number and by bits alone. The
 * text functions at the end turn numbers back into names from the same tables. No state is kept
 * here between calls.
 */
#include "game_names.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "flag_names.h"
#include "format/format.h"
#include "platform/file_names.h"
#include "platform/memory_files.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "source_map.h"

namespace game_names {

namespace {

// The cast matters: std::tolower is undefined for a negative value, which a plain char above 0x7F
// can be.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The names of a list for a message, the first few of them.
std::string some_of(const std::vector<std::string>& names) {
  // Empty entries are numbers without a name and do not count towards the limit. Eight names are
  // listed in full; the ", ..." comes only when a ninth is met.
  constexpr size_t SHOWN = 8;
  std::string out;
  size_t shown = 0;
  for (const std::string& n : names) {
    if (n.empty()) continue;
    if (shown == SHOWN) return out + ", ...";
    out += (shown++ ? ", " : "") + n;
  }
  return out;
}

// -1 when the list has no such name; names are matched whatever their case,
// as the source's are lower case and a script may shout.
int find(const std::vector<std::string>& names, const std::string& name) {
  // Gives the index in the list, which for an object is one less than its number. Of two names
  // that differ only in case, the first wins.
  for (size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty() && lower(names[i]) == lower(name)) return int(i);
  return -1;
}

// A flag written as a number: decimal, or 0x and hex digits; -1 otherwise.
long flag_number(const std::string& text) {
  // A bare "0x" is too short to count as hex, so it is read as decimal and fails at the 'x'.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // Eight characters at most keep the value within a 32-bit long: 99999999, or 0xFFFFFF after the
  // prefix. Whether it fits a flag word is tested by resolve.
  if (text.empty() || text.size() > 8) return -1;
  long value = 0;
  for (size_t i = hex ? 2 : 0; i < text.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    int digit = std::isdigit(c) ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return -1;
    value = value * (hex ? 16 : 10) + digit;
  }
  return value;
}

}  // namespace

bool read_game_file(const char* name, std::string& out) {
  out.clear();
  PlatformFile* file = file_open(name);
  if (!file) return false;
  char chunk[1 << 16];
  size_t n;
  // The size is tested before each read, so a file that is too large stops at most one chunk past
  // the limit. The file is closed on that path too, and the last line then turns the excess into
  // false.
  while (out.size() <= format::MAX_TOOL_INPUT_BYTES && (n = file_read(chunk, 1, sizeof chunk, file)) != 0)
    out.append(chunk, n);
  file_close(file);
  return out.size() <= format::MAX_TOOL_INPUT_BYTES;
}

Names of_current_game() {
  Names names;
  // These go in first, so that built-in flags resolve even when there is no source map.
  for (const kit::FlagName& f : kit::BUILTIN_FLAGS) names.flags[f.name] = f.bit;
  std::string bytes;
  format::Header header{};
  // A game file carries no source map: its screens and objects go by number.
  const bool held = memory_files::in_use();
  const bool read = read_game_file(format::GAME_FILE_NAMES[format::GF_GAME_DAT], bytes);
  // When this fails the counts stay at -1, and resolve then leaves out its range check.
  if (read && format::read_header({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, header)) {
    names.screens = header.SCR_NO;
    names.objects = header.OBJ_NO;
  }
  // The map is loaded against the fingerprint of the GAME.DAT bytes read above, so that read has
  // to come first.
  kit::SourceMap map;
  std::string error;
  // Each of the first three branches leaves the name lists empty and says why in unnamed, which
  // resolve puts into its message when a script uses a name.
  if (held) {
    names.unnamed = std::string("a game file carries no source map (") + kit::SOURCE_MAP_NAME + ")";
  } else if (!std::filesystem::exists(kit::SOURCE_MAP_NAME)) {
    names.unnamed = std::string("the game has no source map (") + kit::SOURCE_MAP_NAME +
                    ", which veldrask-kit build writes beside GAME.DAT)";
  } else if (!kit::load_source_map(kit::SOURCE_MAP_NAME,
                                   format::fingerprint_text(format::fingerprint(
                                       {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})),
                                   map, error)) {
    names.unnamed = error;
  } else {
    // The list grows to the highest number seen. Screens 0 and 3 alone give four entries, with
    // empty strings at 1 and 2 that the lookups pass over.
    for (const auto& [n, name] : map.screens) {
      if (n < 0) continue;
      if (size_t(n) >= names.screen_names.size()) names.screen_names.resize(size_t(n) + 1);
      names.screen_names[size_t(n)] = name;
    }
    // Objects count from 1, so object 5 needs a list of five and lands at index 4.
    for (const auto& [k, name] : map.objects) {
      if (k < 1) continue;
      if (size_t(k) > names.object_names.size()) names.object_names.resize(size_t(k));
      names.object_names[size_t(k) - 1] = name;
    }
    // A flag of the source replaces a built-in one of exactly the same name.
    for (const auto& [name, bits] : map.flags) names.flags[name] = bits;
    // The objects a script can mean are the source's; the kit may add one
    // of its own after them.
    if (names.objects > int(names.object_names.size())) names.objects = int(names.object_names.size());
  }
  return names;
}

bool resolve(std::vector<key_script::Item>& items, const Names& names, const std::string& script,
             std::string& error) {
  using Item = key_script::Item;
  // Returns false so that a caller can report and leave in one statement. Items resolved before
  // the failing one keep their numbers.
  auto fail = [&](unsigned line, unsigned column, const std::string& message) {
    error = script + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
    return false;
  };
  for (Item& item : items) {
    if (item.kind != Item::EXPECT || item.expect == Item::TEXT || item.expect == Item::NO_TEXT ||
        item.expect == Item::END)
      continue;
    const bool screen = item.expect == Item::SCREEN;
    const char* kind = screen ? "screen" : "object";
    const std::vector<std::string>& named = screen ? names.screen_names : names.object_names;
    const int count = screen ? names.screens : names.objects;
    // A negative number is the mark the parser leaves for a name still to be looked up.
    if (item.number < 0) {
      if (!names.unnamed.empty())
        return fail(item.name_line, item.name_column,
                    "'" + item.name + "' names a " + kind + ", but " + names.unnamed + "; give its number");
      const int found = find(named, item.name);
      if (found < 0)
        return fail(item.name_line, item.name_column,
                    "the game has no " + std::string(kind) + " named '" + item.name + "' (its " + kind +
                        "s: " + some_of(named) + ")");
      // A screen's index is its number; an object's is one less, so index 0 becomes object 1.
      item.number = screen ? found : found + 1;
    } else if (count >= 0 && (screen ? item.number >= count : item.number < 1 || item.number > count)) {
      // With a count of 12, screens 0 to 11 and objects 1 to 12 pass.
      return fail(item.name_line, item.name_column,
                  "the game has no " + std::string(kind) + " " + item.name + " (its " + kind + "s are " +
                      (screen ? "0" : "1") + " to " + std::to_string(screen ? count - 1 : count) + ")");
    }
    if (item.expect != Item::FLAG) continue;
    // A number is tried first; the names are searched only when the text is not one.
    item.bits = flag_number(item.flag);
    if (item.bits < 0) {
      for (const auto& [name, bits] : names.flags)
        if (lower(name) == lower(item.flag)) item.bits = bits;
    }
    // Zero is refused along with unknown names: a check for no bits at all would hold for every
    // object.
    if (item.bits <= 0 || item.bits > 0xFFFF)
      return fail(item.flag_line, item.flag_column,
                  "'" + item.flag +
                      "' is no flag: give a flag's name (resident, carried, hidden, ... or one the source "
                      "declares with `flag`) or its bits, 1 to 0xFFFF");
  }
  return true;
}

std::string screen(const Names& names, int number) {
  // A number outside the list, or one without a name, is shown bare instead of failing, since
  // messages also name whatever screen the game happens to be on.
  if (number >= 0 && size_t(number) < names.screen_names.size() &&
      !names.screen_names[size_t(number)].empty())
    return names.screen_names[size_t(number)] + " (" + std::to_string(number) + ")";
  return std::to_string(number);
}

std::string object(const Names& names, int number) {
  if (number >= 1 && size_t(number) <= names.object_names.size() &&
      !names.object_names[size_t(number) - 1].empty())
    return names.object_names[size_t(number) - 1] + " (" + std::to_string(number) + ")";
  return "object " + std::to_string(number);
}

std::string flags(const Names& names, unsigned bits) {
  std::string out;
  // A flag of several bits is named only when all of them are set. The test for a positive value
  // keeps out a zero, which would match any bits.
  for (const auto& [name, value] : names.flags)
    if (value > 0 && (bits & unsigned(value)) == unsigned(value)) out += name + " ";
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04X", bits);
  // Bits that no name covers show only in the hex value, which stands without brackets when no
  // name matched.
  return out + (out.empty() ? "" : "(") + hex + (out.empty() ? "" : ")");
}

}  // namespace game_names
