/*
 * Turns a SourceMap into its text form and back, and reads one from disk for a given build. The
 * writer puts one record on a line, with a free text last so that it can hold spaces. The parser
 * takes each line's first word as the record type, fills the map as it goes and stops at the first
 * record it cannot use. Loading goes through the parser and then compares fingerprints, so a
 * well-formed map of another GAME.DAT is refused too.
 */
#include "source_map.h"

#include <sstream>

#include "format/format.h"
#include "platform/whole_file.h"

namespace kit {

namespace {

// In the order of MapItem::Kind: the writer indexes it by the enum and the parser casts the index
// back, so both must change together.
const char* const ITEM_KINDS[] = {"command", "statement", "if", "block", "answer"};
// In the order of MapPlace::Kind, for the same reason.
const char* const PLACE_KINDS[] = {"command", "proc", "test", "else", "answer"};

// A text stays on its line.
std::string one_line(const std::string& s) {
  std::string out;
  // One space for each character, so "\r\n" becomes two spaces and the length stays the same.
  for (char c : s) out += c == '\n' || c == '\r' ? ' ' : c;
  return out;
}

template <size_t N>
int kind_of(const std::string& word, const char* const (&names)[N]) {
  // The index found is the enum's value: "if" among the item kinds gives 2.
  for (size_t i = 0; i < N; ++i)
    if (word == names[i]) return int(i);
  return -1;
}

}  // namespace

std::string source_map_text(const SourceMap& m) {
  std::ostringstream o;
  o << "veldrask-source-map 1\ngame " << m.fingerprint << "\nsource " << one_line(m.source) << "\n";
  for (const std::string& line : m.lines) o << "text " << one_line(line) << "\n";
  for (const auto& [n, name] : m.verbs) o << "verb " << n << " " << name << "\n";
  for (const auto& [n, name] : m.screens) o << "screen " << n << " " << name << "\n";
  for (const auto& [n, name] : m.objects) o << "object " << n << " " << name << "\n";
  for (const auto& [key, name] : m.conditions)
    o << "condition " << key.first << " " << key.second << " " << name << "\n";
  // The bits go before the name, though the map is keyed by name, because the text must end the
  // line.
  for (const auto& [name, bits] : m.flags) o << "flag " << bits << " " << name << "\n";
  // An item's id is its index, which places and other items refer to.
  for (size_t i = 0; i < m.items.size(); ++i) {
    const MapItem& it = m.items[i];
    o << "item " << i << " " << ITEM_KINDS[it.kind] << " " << it.line << " " << it.column << " " << it.object
      << " " << it.command << " " << it.tests << " " << it.else_line << " " << one_line(it.text) << "\n";
  }
  // Places follow the items because the parser checks each against the items read so far.
  for (const MapPlace& p : m.places)
    o << "place " << p.item << " " << PLACE_KINDS[p.kind] << " " << p.object << " " << p.at << " " << p.slot
      << " " << p.level << "\n";
  return o.str();
}

bool parse_source_map(const std::string& text, SourceMap& m, std::string& error) {
  // Nothing of an earlier map survives, but after a failure m keeps the records read before it.
  m = SourceMap{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto bad = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  bool have_game = false;
  while (std::getline(lines, line)) {
    ++number;
    // The same map, with the line ends of another system.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string word;
    in >> word;
    // Skips the blanks after the last field and takes what is left of the line; empty when nothing
    // follows.
    auto rest = [&] {
      std::string r;
      std::getline(in >> std::ws, r);
      return r;
    };
    if (number == 1) {
      if (line != "veldrask-source-map 1")
        return bad("not a source map (it starts with 'veldrask-source-map 1')");
      continue;
    }
    if (word == "game") {
      in >> m.fingerprint;
      have_game = !m.fingerprint.empty();
    } else if (word == "source") {
      m.source = rest();
    } else if (word == "text") {
      // Kept as it stands, its indentation too.
      m.lines.push_back(line.size() > 5 ? line.substr(5) : "");
    } else if (word == "verb" || word == "screen" || word == "object") {
      int n = 0;
      if (!(in >> n)) return bad("a " + word + " without its number");
      (word == "verb" ? m.verbs : word == "screen" ? m.screens : m.objects)[n] = rest();
    } else if (word == "condition") {
      int o = 0, c = 0;
      if (!(in >> o >> c)) return bad("a condition without its object and number");
      m.conditions[{o, c}] = rest();
    } else if (word == "flag") {
      long bits = 0;
      if (!(in >> bits)) return bad("a flag without its bits");
      m.flags[rest()] = bits;
    } else if (word == "item") {
      size_t id = 0;
      std::string kind;
      MapItem it;
      // A number too large for its field fails the read as well, such as 70000 for the 16-bit
      // object.
      if (!(in >> id >> kind >> it.line >> it.column >> it.object >> it.command >> it.tests >> it.else_line))
        return bad("an item without all of its fields");
      int k = kind_of(kind, ITEM_KINDS);
      if (k < 0) return bad("an item of unknown kind '" + kind + "'");
      // The third item must have id 2, so that an id can be used directly as an index into items.
      if (id != m.items.size()) return bad("items out of order");
      it.kind = MapItem::Kind(k);
      it.text = rest();
      m.items.push_back(it);
    } else if (word == "place") {
      MapPlace p;
      std::string kind;
      if (!(in >> p.item >> kind >> p.object >> p.at >> p.slot >> p.level))
        return bad("a place without all of its fields");
      int k = kind_of(kind, PLACE_KINDS);
      if (k < 0) return bad("a place of unknown kind '" + kind + "'");
      if (p.item < 0 || size_t(p.item) >= m.items.size()) return bad("a place of an item that is not there");
      p.kind = MapPlace::Kind(k);
      m.places.push_back(p);
    } else if (!word.empty()) {
      return bad("unknown record '" + word + "'");
    }
  }
  if (number == 0) {
    error = "the file is empty";
    return false;
  }
  if (!have_game) return bad("no 'game' record names the GAME.DAT it belongs to");
  // Checked only once all items are read, since an item may name a command that comes later; a
  // command's own -1 passes.
  for (const MapItem& it : m.items)
    if (it.command >= int(m.items.size())) return bad("an item of a command that is not there");
  return true;
}

bool load_source_map(const std::string& path, const std::string& fingerprint, SourceMap& map,
                     std::string& error) {
  std::string text;
  if (std::string why;
      !whole_file::read(path, format::MAX_TOOL_INPUT_BYTES, whole_file::Pipe::refused, text, why)) {
    error = path + ": cannot read the source map: " + why;
    return false;
  }
  if (!parse_source_map(text, map, error)) {
    error = path + ": not a source map of veldrask-kit build: " + error;
    return false;
  }
  // At this point map already holds the other build's records, so a caller must not use it after
  // false.
  if (map.fingerprint != fingerprint) {
    error = path +
            ": belongs to another GAME.DAT than the game's (it was built again without it, or the files "
            "were mixed); build the game again";
    return false;
  }
  return true;
}

}  // namespace kit
