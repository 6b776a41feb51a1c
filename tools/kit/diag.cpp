/*
 * Keeps findings in the order they were reported and renders each as one compiler-style line;
 * errors also raise a count that tells a tool whether it failed.
 */
#include "diag.h"

namespace kit {

std::string Diagnostic::text() const {
  std::string s = file;
  if (loc.line > 0) s += ":" + std::to_string(loc.line);
  // A column needs a line: 0:5 prints neither.
  if (loc.line > 0 && loc.col > 0) s += ":" + std::to_string(loc.col);
  s += error ? ": error: " : ": warning: ";
  return s + message;
}

void Diagnostics::error(const std::string& file, Loc loc, const std::string& message) {
  list_.push_back({file, loc, true, message});
  ++errors_;
}

void Diagnostics::warning(const std::string& file, Loc loc, const std::string& message) {
  list_.push_back({file, loc, false, message});
}

std::string Diagnostics::text() const {
  std::string s;
  for (const Diagnostic& d : list_) s += d.text() + "\n";
  return s;
}

}  // namespace kit
