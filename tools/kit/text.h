// How strings of the source become bytes of the game: texts laid out for the
// 40-column text window with the engine's "\n\r" line breaks, and words and
// names in capitals.
#pragma once

#include <string>
#include <vector>

#include "source.h"

namespace kit {

constexpr size_t TEXT_COLUMNS = 40;
constexpr size_t ANSWER_COLUMNS = 38;  // an answer follows its "1)"
// The text window's rows, and those above the command line, which takes one.
constexpr size_t WINDOW_ROWS = 7;
constexpr size_t FREE_WINDOW_ROWS = WINDOW_ROWS - 1;

// A text as printed: wrapped, every line ended by "\n\r". Raw strings are
// returned as they are.
std::string layout_text(const Str& s, size_t first_width = TEXT_COLUMNS);
// The same for a normal string's contents (forced breaks as '\n').
std::string layout_plain(const std::string& text, size_t first_width = TEXT_COLUMNS);
// The lines of such a text without their breaks, the first at most
// first_width wide and the others width.
std::vector<std::string> layout_lines(const std::string& text, size_t first_width, size_t width);
// The rows a text takes in the text window as the engine prints it: a line
// feed starts a row, and so does a letter past the 40th column.
size_t shown_rows(const std::string& text);
// Letters a..z of a normal string turned into capitals; raw strings as written.
std::string word_text(const Str& s);

// Writes bytes as the contents of a source string literal, with the escapes
// that the given kind of string understands.
std::string quote_raw(const std::string& bytes);
// word: a verb word or name, where a literal "..." would split the word.
std::string quote_plain(const std::string& text, bool word);

// Text for HTML, and for the HTML-like labels of Graphviz: <, >, & and " escaped.
std::string html_text(const std::string& text);

}  // namespace kit
