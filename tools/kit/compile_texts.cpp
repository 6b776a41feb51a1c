/*
 * Turns the texts and aliases a game's source declares into the bytes of GAME.TXT. game_texts lays
 * out each declared text with rows_of, to the width and rows of its place, and gathers the results
 * with the aliases in one Texts. texts_file writes that out and notes a source place for each
 * line. The finished text is then read once more by read_game_texts, whose findings come back
 * through to_source and use those places, so texts_file has to run first.
 */
#include "compile_parts.h"
#include "texts.h"

namespace kit {

namespace {

std::string without_trailing_spaces(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A text laid out for a place `fit.columns` letters wide; a raw string is
// one row. A text of one row is never wrapped, so that a long one is
// reported for its letters, not for the second row the wrap would make.
// drawn: shown in the game's letters (all but the window's title).
TextRows rows_of(Reporter& report, const TextDecl& d, format::TextFit fit, bool drawn = true) {
  TextRows t;
  t.loc = d.loc;
  // With npos as the width, layout_lines has no column to wrap at, so a second row in a one-row
  // text can come only from a line break in the string.
  const size_t width = fit.rows == 1 ? std::string::npos : fit.columns;
  for (const Str& s : d.strings) {
    if (s.text.find('|') != std::string::npos) {
      report.error(s.loc, std::string("a game's text cannot hold '|': in GAME.TXT a '|' starts a new row") +
                              (drawn ? ", and the game's letters have none" : ""));
      continue;
    }
    if (fit.rows == 1 && !t.rows.empty()) {
      report.error(s.loc, "this text is one row; give it one string");
      continue;
    }
    if (!s.raw) {
      for (const std::string& row : layout_lines(s.text, width, width))
        t.rows.push_back(without_trailing_spaces(row));
      if (fit.rows == 1 && t.rows.size() > 1) {
        report.error(s.loc, "this text is one row; it cannot hold a line break");
        // The text still goes on to the later steps after the error, so it is cut to the single
        // row its place has.
        t.rows.resize(1);
      }
    } else if (s.text.find_first_of("\n\r") != std::string::npos) {
      report.error(s.loc, "a raw string of a game's text is one row; it cannot hold a line break");
    } else {
      t.rows.push_back(without_trailing_spaces(s.text));
    }
  }
  return t;
}

std::string folded(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

struct Where {
  Reporter* report;
  const std::vector<Loc>* lines;
};

// The engine's reader judges the file; its findings go back to the source.
bool to_source(void* context, unsigned line, const char* message) {
  const Where& w = *static_cast<const Where*>(context);
  const Loc loc = line >= 1 && line <= w.lines->size() ? (*w.lines)[line - 1] : Loc{};
  w.report->error(loc, message);
  return true;
}

}  // namespace

void game_texts(const Source& src, Reporter& report, GameFiles& out) {
  Texts t;
  const GameWords& words = src.words;
  for (unsigned k = 0; k < format::TEXT_KINDS; ++k)
    if (words.text[k])
      t.text[k] = rows_of(report, *words.text[k], format::TEXT_FITS[k], k != format::TEXT_WINDOW);
  for (unsigned k = 0; k < format::REPLY_KINDS; ++k)
    for (const TextDecl& d : words.replies[k])
      t.replies[k].push_back(rows_of(report, d, format::WINDOW_TEXT_FIT));
  for (size_t i = 0; i < src.screens.size(); ++i)
    if (src.screens[i].enter)
      t.screens.emplace_back(uint16_t(i), rows_of(report, *src.screens[i].enter, format::WINDOW_TEXT_FIT));
  for (unsigned i = 0; i < format::END_MESSAGE_PICTURES; ++i)
    if (words.end_text[i]) t.ends[i] = rows_of(report, *words.end_text[i], format::END_TEXT_FIT);
  for (const AliasDecl& a : words.aliases) {
    TextAlias alias;
    if (a.to) {
      alias.to = normalised_line(a.to->text);
    } else {
      // Letter case is ignored in the match, but the table's spelling is stored: a key written f10
      // becomes F10.
      for (const char* name : format::ALIAS_KEY_NAMES)
        if (folded(name) == folded(a.key)) alias.key = name;
      if (alias.key.empty()) {
        report.error(a.key_loc,
                     "an alias cannot stand for the key '" + a.key + "'; the keys are Esc, F1 to F5 and F10");
        continue;
      }
    }
    for (const Str& from : a.from) {
      // GAME.TXT ends the typed line at its first '='.
      if (from.text.find('=') != std::string::npos) {
        report.error(from.loc, "the line an alias stands in for cannot hold '='");
        continue;
      }
      // One alias object serves the whole declaration: its target stays while place and typed line
      // are overwritten, so three lines before one target give three entries.
      alias.loc = from.loc;
      alias.from = normalised_line(from.text);
      t.aliases.push_back(alias);
    }
  }
  if (words.drop_full_stop) {
    t.drop_full_stop = true;
    t.drop_full_stop_loc = *words.drop_full_stop;
  }
  // A game that declares none of this leaves out.game_txt as it was.
  if (t.empty()) return;

  std::vector<Loc> lines;
  const std::string text = texts_file(t, &lines);
  format::GameTexts checked{};
  std::vector<char> arena(format::text_arena_bytes(text.size()));
  Where where{&report, &lines};
  format::read_game_texts(format::ByteView{reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                          uint16_t(src.screens.size()), checked, arena.data(), arena.size(), to_source,
                          &where);
  out.game_txt = Bytes(text.begin(), text.end());
}

}  // namespace kit
