/*
 * Lays game text out in rows, counts the rows a text fills, and escapes strings for quoting or
 * HTML. layout_text passes raw strings through and sends others by way of layout_plain to
 * layout_lines, where the wrapping is done.
 */
#include "text.h"

#include <cstdio>
#include <vector>

namespace kit {

// Returns at least one row: empty text gives one empty row, and a final '\n' adds one. first_width
// holds for the first row only.
std::vector<std::string> layout_lines(const std::string& text, size_t first_width, size_t width) {
  std::vector<std::string> lines;
  size_t start = 0;
  bool first = true;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (;;) {
      size_t w = first ? first_width : width;
      if (line.size() <= w) break;
      size_t cut = std::string::npos;
      // Starts at w itself, as a blank there still leaves w characters before it: "go north now"
      // at width 8 is cut at index 8, into "go north" and "now".
      for (size_t i = w; i >= 1; --i)
        if (line[i] == ' ') {
          cut = i;
          break;
        }
      if (cut == std::string::npos) {
        // A word wider than the row is not split: it runs over, up to the next blank or the end of
        // the line.
        cut = line.find(' ', w + 1);
        if (cut == std::string::npos) break;
      }
      size_t head_end = cut;
      while (head_end > 0 && line[head_end - 1] == ' ') --head_end;
      size_t rest = cut;
      while (rest < line.size() && line[rest] == ' ') ++rest;
      if (head_end == 0) break;  // only leading blanks before the cut: leave it to the engine
      lines.push_back(line.substr(0, head_end));
      first = false;
      line = line.substr(rest);
    }
    lines.push_back(line);
    first = false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string layout_plain(const std::string& text, size_t first_width) {
  std::string out;
  for (const std::string& l : layout_lines(text, first_width, TEXT_COLUMNS)) out += l + "\n\r";
  return out;
}

std::string layout_text(const Str& s, size_t first_width) {
  if (s.raw) return s.text;
  return layout_plain(s.text, first_width);
}

size_t shown_rows(const std::string& text) {
  size_t rows = 0, column = 0;
  bool open = false;  // the last row has letters, or a wrap started it
  for (char c : text) {
    if (c == '\n') {
      ++rows;
      open = false;
    } else if (c == '\r') {
      column = 0;
    } else {
      // The wrap waits for the next letter, so a row of exactly TEXT_COLUMNS letters followed by
      // "\n\r" counts as one row, not two. '\n' alone keeps the column.
      if (column == TEXT_COLUMNS) {
        ++rows;
        column = 0;
      }
      ++column;
      open = true;
    }
  }
  return rows + (open ? 1 : 0);
}

std::string word_text(const Str& s) {
  std::string out = s.text;
  // Only ASCII letters are raised; other bytes stay as they are.
  if (!s.raw)
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

static void append_hex(std::string& out, unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", c);
  out += buf;
}

std::string quote_raw(const std::string& bytes) {
  std::string out;
  // Read as unsigned so that bytes from 0x80 up pass the 0x7F test and print as two hex digits.
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      append_hex(out, c);
    } else {
      out += char(c);
    }
  }
  return out;
}

// A carriage return or tab comes out in hex here, unlike in quote_raw. With word set, "..."
// becomes \x2E.. and four dots become \x2E\x2E.. since each dot that starts three is escaped.
std::string quote_plain(const std::string& text, bool word) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      append_hex(out, c);
    } else if (word && c == '.' && text.compare(i, 3, "...") == 0) {
      // A literal "..." means something in a verb word; write the dots so
      // that they read back as plain dots.
      append_hex(out, c);
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string html_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

}  // namespace kit
