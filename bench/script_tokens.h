// Key scripts as the measurement tools take them apart: the replay's own
// tokens, so that a script means here what it means to veldrask-replay.
#pragma once

#include <string>
#include <vector>

#include "key_script.h"

namespace bench {

// Every token of the script; false with error set at the first bad one.
inline bool script_tokens(const std::string& text, const std::string& name,
                          std::vector<key_script::Token>& out, std::string& error) {
  key_script::Tokens tokens(text, name);
  key_script::Token token;
  while (tokens.next(token)) out.push_back(token);
  error = tokens.error();
  return error.empty();
}

// Whether a token is an action that takes the next one as its argument.
inline bool is_script_action(const key_script::Token& token) {
  return !token.quoted && key_script::is_action(token.text);
}

// Keys a token types: each character of a text, one for a key name.
inline int keys_of(const key_script::Token& token) {
  return token.quoted ? static_cast<int>(token.text.size()) : 1;
}

// The token as a script writes it.
inline std::string written(const key_script::Token& token) {
  if (!token.quoted) return token.text;
  std::string out = "\"";
  for (char c : token.text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace bench
