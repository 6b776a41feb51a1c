// veldrask-kit coverage: the records of veldrask-replay --coverage joined
// with the game's source map, as a text report and an HTML page of the source.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "gamefile.h"
#include "source_map.h"

namespace kit {

// What the replays ran, merged.
struct CoverageRuns {
  size_t records = 0;
  std::map<std::pair<uint16_t, uint16_t>, unsigned long> commands;
  std::map<std::tuple<uint16_t, uint32_t, uint16_t>, std::pair<unsigned long, unsigned long>>
      procs;  // runs, held
  std::map<std::tuple<uint16_t, uint32_t, uint16_t>, unsigned long> answers;
};

// Adds one record to runs; false with a message when it is no coverage
// record or was recorded with another GAME.DAT than fingerprint.
bool add_coverage_record(const std::string& text, const std::string& fingerprint, CoverageRuns& runs,
                         std::string& error);

// A map for a game without one: every command, procedure, test, dialog block
// and answer of the data, named by number.
SourceMap numbered_map(const DGame& game);

// How each item of a map fared.
struct ItemCoverage {
  unsigned long runs = 0;  // commands and statements: runs; blocks: shown; answers: picked; ifs: tests made
  bool then_ran = false, else_ran = false;  // ifs
};
std::vector<ItemCoverage> item_coverage(const SourceMap& map, const CoverageRuns& runs);

struct CoverageTotals {
  size_t branches = 0, branches_run = 0;  // two for every if, and every answer
  size_t commands = 0, commands_run = 0;
  size_t statements = 0, statements_run = 0;
  double percent() const { return branches ? 100.0 * double(branches_run) / double(branches) : 100.0; }
};
CoverageTotals coverage_totals(const SourceMap& map, const std::vector<ItemCoverage>& items);

void coverage_text(const SourceMap& map, const std::vector<ItemCoverage>& items, const CoverageRuns& runs,
                   const std::string& source_name, std::ostream& out);
// source: the text of the source file; empty for a numbered map.
std::string coverage_html(const SourceMap& map, const std::vector<ItemCoverage>& items,
                          const CoverageRuns& runs, const std::string& source_name,
                          const std::string& source);

struct CoverageOptions {
  std::string game_dir;
  std::vector<std::string> records;  // files, or folders of *.cov files
  std::string map;                   // empty: the game folder's own
  std::string html;                  // empty: no HTML page
};
int run_coverage(const CoverageOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kit
