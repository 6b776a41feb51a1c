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

namespace {

// A damaged game file can hold a finding in every entry of every list, some
// millions of them; past this many the rest are counted, not kept, as a
// compiler stops listing after its first screenfuls.
constexpr size_t MAX_LISTED = 1000;

}  // namespace

void Diagnostics::add(const std::string& file, Loc loc, bool error, const std::string& message) {
  if (list_.size() < MAX_LISTED)
    list_.push_back({file, loc, error, message});
  else if (list_.size() == MAX_LISTED)
    list_.push_back(
        {file, {}, error, "more than " + std::to_string(MAX_LISTED) + " findings; the rest are not listed"});
}

void Diagnostics::error(const std::string& file, Loc loc, const std::string& message) {
  add(file, loc, true, message);
  ++errors_;
}

void Diagnostics::warning(const std::string& file, Loc loc, const std::string& message) {
  add(file, loc, false, message);
}

std::string Diagnostics::text() const {
  std::string s;
  for (const Diagnostic& d : list_) s += d.text() + "\n";
  return s;
}

}  // namespace kit
