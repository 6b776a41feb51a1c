/*
 * Turns the texts of a game into the lines of a text file and back. Going out, texts_file appends
 * each kind in turn to one string and, when asked, records a source location for each line. Coming
 * in, read_texts lets the format library parse the bytes into a temporary arena, then copies the
 * rows into strings of their own, so nothing in the result points into that arena. Both ways share
 * the name tables of format, which keeps written and read names the same.
 */
#include "texts.h"

#include <cstring>

namespace kit {

namespace {

// texts_file starts its output with these words and written_by_build looks for them, so a change
// here stops files written earlier from being recognised.
constexpr const char* WRITTEN_BY = "# Written by veldrask-kit build";

// The rows of one text: the first after "name: ", the others on lines of
// their own with the '|' under the ':'.
void write_rows(std::string& out, std::vector<Loc>* where, const std::string& name, const TextRows& t) {
  // With the name "intro" and the rows "A" and "B" this gives "intro: A" and then five spaces, "|"
  // and " B". An empty row keeps its mark but gets no space after it, and a text without rows
  // writes nothing, not even its name.
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const std::string& row = t.rows[i];
    out += i == 0 ? name + ":" : std::string(name.size(), ' ') + "|";
    if (!row.empty()) out += " " + row;
    out += "\n";
    // One location per line keeps where in step with out: entry n belongs to line n + 1 of the
    // file.
    if (where) where->push_back(t.loc);
  }
}

void line(std::string& out, std::vector<Loc>* where, Loc loc, const std::string& text) {
  out += text + "\n";
  if (where) where->push_back(loc);
}

std::string without_trailing_space(const char* s) {
  std::string t = s;
  if (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

TextRows rows_of(const format::GameTexts& texts, const format::Rows& rows) {
  TextRows t;
  for (unsigned i = 0; i < rows.count; ++i) {
    std::string row;
    // A row ends at its zero byte. The one-byte mark for the typed line is spelled out as its
    // placeholder, the form in which write_rows puts it back in the file.
    for (const char* c = format::text_row(texts, rows, i); *c; ++c)
      row += *c == format::LINE_MARK ? std::string(format::LINE_PLACEHOLDER) : std::string(1, *c);
    t.rows.push_back(row);
  }
  return t;
}

struct Sink {
  const std::string* name;
  Diagnostics* diags;
};

bool report(void* context, unsigned line, const char* message) {
  const Sink& s = *static_cast<const Sink*>(context);
  s.diags->error(*s.name, Loc{int(line), 0}, message);
  return true;
}

}  // namespace

bool Texts::empty() const {
  for (const auto& t : text)
    if (t) return false;
  for (const auto& r : replies)
    if (!r.empty()) return false;
  for (const auto& e : ends)
    if (e) return false;
  return screens.empty() && aliases.empty() && !drop_full_stop;
}

std::string texts_file(const Texts& t, std::vector<Loc>* where) {
  std::string out;
  // The source's name stays out, so that a dumped and rebuilt game gives the
  // same bytes.
  line(out, where, {}, std::string(WRITTEN_BY) + " from the game's source; edit that and build again.");
  line(out, where, {}, "# The engine reads this file beside GAME.DAT; docs/texts.md describes it.");
  for (unsigned k = 0; k < format::TEXT_KINDS; ++k)
    if (t.text[k]) write_rows(out, where, format::TEXT_NAMES[k], *t.text[k]);
  for (unsigned k = 0; k < format::REPLY_KINDS; ++k)
    for (const TextRows& r : t.replies[k]) write_rows(out, where, format::REPLY_NAMES[k], r);
  for (const auto& [screen, rows] : t.screens)
    write_rows(out, where, std::string(format::SCREEN_TEXT_NAME) + " " + std::to_string(screen), rows);
  for (unsigned i = 0; i < format::END_MESSAGE_PICTURES; ++i)
    if (t.ends[i])
      write_rows(out, where, std::string(format::END_TEXT_NAME) + " " + std::to_string(i + 1), *t.ends[i]);
  for (const TextAlias& a : t.aliases)
    line(
        out, where, a.loc,
        std::string(format::ALIAS_NAME) + ": " + a.from + " = " + (a.key.empty() ? a.to : "{" + a.key + "}"));
  if (t.drop_full_stop) line(out, where, t.drop_full_stop_loc, std::string(format::FULL_STOP_NAME) + ": yes");
  return out;
}

bool written_by_build(const Bytes& file) {
  const size_t n = std::strlen(WRITTEN_BY);
  return file.size() >= n && std::memcmp(file.data(), WRITTEN_BY, n) == 0;
}

bool read_texts(const Bytes& file, uint16_t screens, const std::string& name, Diagnostics& diags,
                Texts& out) {
  format::GameTexts texts{};
  std::vector<char> arena(format::text_arena_bytes(file.size()));
  Sink sink{&name, &diags};
  if (!format::read_game_texts(format::ByteView{file.data(), file.size()}, screens, texts, arena.data(),
                               arena.size(), report, &sink))
    return false;
  // The reset comes after the reader has succeeded, so a refused file leaves out as the caller
  // passed it.
  out = Texts{};
  for (unsigned k = 0; k < format::TEXT_KINDS; ++k)
    if (texts.text[k].count) out.text[k] = rows_of(texts, texts.text[k]);
  for (unsigned k = 0; k < format::REPLY_KINDS; ++k)
    for (unsigned i = 0; i < texts.replies[k]; ++i)
      out.replies[k].push_back(rows_of(texts, texts.reply[k][i]));
  for (unsigned i = 0; i < texts.screen_texts; ++i)
    out.screens.emplace_back(texts.screen_text[i].screen, rows_of(texts, texts.screen_text[i].rows));
  for (unsigned i = 0; i < format::END_MESSAGE_PICTURES; ++i)
    if (texts.end_text[i].count) out.ends[i] = rows_of(texts, texts.end_text[i]);
  for (unsigned i = 0; i < texts.aliases; ++i) {
    const format::Alias& a = texts.alias[i];
    TextAlias alias;
    alias.from = without_trailing_space(texts.arena + a.from);
    // Key numbers start at 1 and 0 means a line instead, so key 1 takes the first name in the
    // table.
    if (a.key)
      alias.key = format::ALIAS_KEY_NAMES[a.key - 1];
    else
      alias.to = without_trailing_space(texts.arena + a.to);
    out.aliases.push_back(alias);
  }
  out.drop_full_stop = texts.drop_full_stop;
  return true;
}

std::string normalised_line(const std::string& line) {
  std::string out;
  bool space = false;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      // A gap is just remembered here and written before the next letter. Gaps at the start are
      // dropped as out is still empty, and one at the end never gets its letter: "  look\t at "
      // becomes "LOOK AT".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  return out;
}

}  // namespace kit
