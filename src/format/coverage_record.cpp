/*
 * Counts commands, procedures and answers in three maps, where a key not seen before starts at
 * zero; text() then walks each map in key order, so equal counts and an equal fingerprint give
 * equal text.
 */
#include "format/coverage_record.h"

#include <cstdio>

namespace format {

void CoverageRecord::command(uint16_t object, uint16_t command) { ++commands_[{object, command}]; }

void CoverageRecord::procedure(uint16_t object, uint32_t at, uint16_t slot, int held) {
  Runs& r = procedures_[{object, at, slot}];
  ++r.runs;
  // A held of 0 or -1 raises runs alone, so a test that failed and a procedure that is no test
  // both add nothing to the HELD column.
  if (held == 1) ++r.held;
}

void CoverageRecord::answer(uint16_t object, uint32_t block, unsigned answer) {
  ++answers_[{object, block, answer}];
}

std::string CoverageRecord::text(const std::string& fingerprint) const {
  std::string text = "veldrask-coverage 1\ngame " + fingerprint + "\n";
  char line[128];  // room for every number at its widest
  for (const auto& [key, runs] : commands_) {
    std::snprintf(line, sizeof line, "command %u %u %lu\n", unsigned(key.first), unsigned(key.second), runs);
    text += line;
  }
  for (const auto& [key, r] : procedures_) {
    std::snprintf(line, sizeof line, "proc %u %lu %u %lu %lu\n", unsigned(std::get<0>(key)),
                  static_cast<unsigned long>(std::get<1>(key)), unsigned(std::get<2>(key)), r.runs, r.held);
    text += line;
  }
  for (const auto& [key, picked] : answers_) {
    std::snprintf(line, sizeof line, "answer %u %lu %u %lu\n", unsigned(std::get<0>(key)),
                  static_cast<unsigned long>(std::get<1>(key)), std::get<2>(key), picked);
    text += line;
  }
  return text;
}

}  // namespace format
