// Command lines for std::system and popen.
#pragma once

#include <string>

namespace test_support {

// s as one word of a shell command line, whatever it holds.
inline std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace test_support
