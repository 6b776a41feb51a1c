// Just enough of veldrask-replay's key-script syntax for the measurement
// tools: white space between tokens, '#' to the end of the line, quoted
// texts with \" and \\.
#pragma once

#include <cctype>
#include <string>
#include <vector>

namespace bench {

inline std::vector<std::string> script_tokens(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '"') {
      size_t j = i + 1;
      while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
      out.push_back(s.substr(i, j + 1 - i));
      i = j + 1;
    } else {
      size_t j = i;
      while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
      out.push_back(s.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

// The text of a quoted token, escapes undone.
inline std::string unquoted(const std::string& token) {
  std::string text;
  for (size_t i = 1; i + 1 < token.size(); ++i) {
    if (token[i] == '\\') ++i;
    text += token[i];
  }
  return text;
}

// The script's own tokens that act where a key is read without being a key
// (snap, wait, reload, the expectations); each takes the next token as its
// argument.
inline bool is_script_action(const std::string& token) {
  std::string lower;
  for (char c : token) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "snap" || lower == "wait" || lower == "reload" || lower == "expect" ||
         lower == "expect-not" || lower == "expect-screen" || lower == "expect-end";
}

// Keys a token types: each character of a text, one for a key name; the
// argument of snap and wait is not a token of its own here, callers skip it.
inline int keys_of(const std::string& token) {
  if (token.empty() || token[0] != '"') return 1;
  return static_cast<int>(unquoted(token).size());
}

}  // namespace bench
