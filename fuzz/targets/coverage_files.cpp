// veldrask-kit coverage on a source map and a coverage record from the
// fuzzer's bytes, the two separated by a form feed: each is read or refused
// with a message, and a map and record that are read make both reports.
#include <sstream>
#include <string>

#include "coverage.h"
#include "source_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\f');
  const std::string map_text = input.substr(0, split);
  const std::string record = split == std::string::npos ? "" : input.substr(split + 1);

  kit::SourceMap map;
  std::string error;
  const bool map_read = kit::parse_source_map(map_text, map, error);
  if (map_read == !error.empty()) __builtin_trap();
  if (!map_read) return 0;

  kit::CoverageRuns runs;
  error.clear();
  const bool record_read = kit::add_coverage_record(record, map.fingerprint, runs, error);
  if (record_read == !error.empty()) __builtin_trap();
  const std::vector<kit::ItemCoverage> items = kit::item_coverage(map, runs);
  std::ostringstream text;
  kit::coverage_text(map, items, runs, "fuzz.vgs", text);
  kit::coverage_html(map, items, runs, "fuzz.vgs", map_text);
  return 0;
}
