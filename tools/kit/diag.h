// Findings of the kit's tools, printed the way a compiler prints them:
// "file:line:column: error: message". A tool collects all of them and
// decides at the end whether it failed.
#pragma once

#include <string>
#include <vector>

namespace kit {

struct Loc {
  int line = 0, col = 0;  // 0: the finding is about the whole file
};

struct Diagnostic {
  std::string file;
  Loc loc;
  bool error = true;
  std::string message;
  std::string text() const;  // one line, without the line break
};

class Diagnostics {
 public:
  void error(const std::string& file, Loc loc, const std::string& message);
  void warning(const std::string& file, Loc loc, const std::string& message);
  bool has_errors() const { return errors_ > 0; }
  int errors() const { return errors_; }
  const std::vector<Diagnostic>& list() const { return list_; }
  std::string text() const;  // every finding, one per line

 private:
  void add(const std::string& file, Loc loc, bool error, const std::string& message);
  std::vector<Diagnostic> list_;
  int errors_ = 0;
};

// Thrown for a failure that makes going on pointless (a file that cannot be
// read at all); caught by the subcommand, which reports it like any error.
struct Failure {
  std::string message;
};

}  // namespace kit
