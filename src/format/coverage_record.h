// A coverage record: how often each command, each procedure and each dialog
// answer of a GAME.DAT ran, by its place in GAME.DAT. veldrask-replay
// --coverage writes one when the game exits, the studio's kit one from what
// its game pane ran, and veldrask-kit coverage reads them. One item a line:
//
//   veldrask-coverage 1
//   game FINGERPRINT                      of the GAME.DAT that was played
//   command OBJECT COMMAND RUNS
//   proc OBJECT AT SLOT RUNS HELD         AT: argument block offset; HELD: tests only
//   answer OBJECT BLOCK ANSWER PICKED     BLOCK: the dialog block's offset
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace format {

class CoverageRecord {
 public:
  void command(uint16_t object, uint16_t command);
  // held: 1 when a test held, 0 when it did not, -1 for any other procedure.
  void procedure(uint16_t object, uint32_t at, uint16_t slot, int held);
  void answer(uint16_t object, uint32_t block, unsigned answer);

  // The record of a play of the GAME.DAT with this fingerprint
  // (fingerprint_text), its items in the order of their places.
  std::string text(const std::string& fingerprint) const;

 private:
  struct Runs {
    unsigned long runs = 0, held = 0;
  };
  std::map<std::pair<uint16_t, uint16_t>, unsigned long> commands_;
  std::map<std::tuple<uint16_t, uint32_t, uint16_t>, Runs> procedures_;
  std::map<std::tuple<uint16_t, uint32_t, unsigned>, unsigned long> answers_;
};

}  // namespace format
