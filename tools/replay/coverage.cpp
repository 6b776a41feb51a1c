#include "coverage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

#include "format/format.h"
#include "platform/file_names.h"
#include "platform/whole_file.h"

namespace coverage {

namespace {

struct Runs {
  unsigned long runs = 0, held = 0;
};

struct Record {
  bool on = false;
  std::string path;
  std::map<std::pair<uint16_t, uint16_t>, unsigned long> commands;
  std::map<std::tuple<uint16_t, uint32_t, uint16_t>, Runs> procedures;
  std::map<std::tuple<uint16_t, uint32_t, unsigned>, unsigned long> answers;
};

Record record;

// The game folder is the current one by the time the game runs.
std::string game_fingerprint() {
  std::string bytes, why;
  whole_file::read(file_names::find(format::GAME_FILE_NAMES[format::GF_GAME_DAT]),
                   format::MAX_TOOL_INPUT_BYTES, whole_file::Pipe::refused, bytes, why);
  return format::fingerprint_text(
      format::fingerprint({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
}

}  // namespace

bool start(const std::string& path, std::string& error) {
  // Opened once now, so that a folder that does not exist is reported before
  // the game starts rather than lost at its end.
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    error = "cannot write coverage file " + path;
    return false;
  }
  std::fclose(f);
  record = Record{};
  record.on = true;
  record.path = path;
  return true;
}

void command(const StoryCommand& c) {
  if (record.on && c.command >= 0) ++record.commands[{c.object1, uint16_t(c.command)}];
}

void procedure(const StoryProcedure& p) {
  if (!record.on) return;
  Runs& r = record.procedures[{p.object, p.at, p.slot}];
  ++r.runs;
  if (p.held == 1) ++r.held;
}

void answer(uint16_t object, uint32_t block, unsigned answer) {
  if (record.on) ++record.answers[{object, block, answer}];
}

void write() {
  if (!record.on) return;
  record.on = false;
  FILE* f = std::fopen(record.path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "veldrask-replay: cannot write coverage file %s\n", record.path.c_str());
    return;
  }
  std::fprintf(f, "veldrask-coverage 1\ngame %s\n", game_fingerprint().c_str());
  for (const auto& [key, runs] : record.commands)
    std::fprintf(f, "command %u %u %lu\n", unsigned(key.first), unsigned(key.second), runs);
  for (const auto& [key, r] : record.procedures)
    std::fprintf(f, "proc %u %lu %u %lu %lu\n", unsigned(std::get<0>(key)),
                 static_cast<unsigned long>(std::get<1>(key)), unsigned(std::get<2>(key)), r.runs, r.held);
  for (const auto& [key, picked] : record.answers)
    std::fprintf(f, "answer %u %lu %u %lu\n", unsigned(std::get<0>(key)),
                 static_cast<unsigned long>(std::get<1>(key)), std::get<2>(key), picked);
  std::fclose(f);
}

}  // namespace coverage
