#include "coverage.h"

#include <cstdio>

#include "format/coverage_record.h"
#include "format/format.h"
#include "game_names.h"
#include "platform/file_names.h"
#include "platform/whole_file.h"

namespace coverage {

namespace {

struct Record {
  bool on = false;
  std::string path;
  format::CoverageRecord counts;
};

Record record;

// The game is open by the time the game runs, from its folder or a game file.
std::string game_fingerprint() {
  std::string bytes;
  game_names::read_game_file(format::GAME_FILE_NAMES[format::GF_GAME_DAT], bytes);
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
  // Opening with "w" has already emptied an older file of that name.
  std::fclose(f);
  record = Record{};
  record.on = true;
  record.path = path;
  return true;
}

void command(const StoryCommand& c) {
  if (record.on && c.command >= 0) record.counts.command(c.object1, uint16_t(c.command));
}

void procedure(const StoryProcedure& p) {
  if (record.on) record.counts.procedure(p.object, p.at, p.slot, p.held);
}

void answer(uint16_t object, uint32_t block, unsigned answer) {
  if (record.on) record.counts.answer(object, block, answer);
}

void write() {
  if (!record.on) return;
  record.on = false;
  FILE* f = std::fopen(record.path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "veldrask-replay: cannot write coverage file %s\n", record.path.c_str());
    return;
  }
  std::fputs(record.counts.text(game_fingerprint()).c_str(), f);
  std::fclose(f);
}

}  // namespace coverage
