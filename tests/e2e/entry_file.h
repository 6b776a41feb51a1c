// Reading the key=value files of the desktop (entries, thumbnailers) and
// the answers of the tools that query them.
#pragma once

#include <string>

namespace e2e {

inline std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The value of key in an entry; empty when it has none.
inline std::string value_of(const std::string& entry, const std::string& key) {
  size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  at += key.size() + 2;
  return entry.substr(at, entry.find('\n', at) - at);
}

}  // namespace e2e
