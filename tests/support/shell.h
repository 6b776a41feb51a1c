// Command lines for std::system and popen.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test_support {

// s as one word of a shell command line, whatever it holds.
inline std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int status = -1;     // exit status, or -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs a shell command line and collects what it prints.
inline Result run(const std::string& command) {
  Result r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int st = pclose(p);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  return r;
}

// Whether program is on the PATH.
inline bool installed(const std::string& program) {
  return run("command -v " + shell_quoted(program) + " >/dev/null").status == 0;
}

}  // namespace test_support
