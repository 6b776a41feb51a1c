// A game folder packed into one fuzz input, and the good folder whose files
// stand in for the ones an input does not carry. GAME.TXT is not among the
// files an input packs: the demo's is there for the targets that play the
// demo as it is shipped (its aliases, its own texts).
//
// Layout of an input: a 16-bit little-endian mask, then records. Bit i of
// the mask gives file i its default contents; a record gives it its own:
//   u8 file index (taken modulo FILE_COUNT), u32 little-endian length (cut
//   to what is left of the input), that many bytes.
// A file that has neither does not exist. So a seed can carry only GAME.DAT
// and still reach the title and screen 0, while the mutator may also drop
// a file, shorten it or give one of its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/format.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

constexpr int FILE_COUNT = int(format::GAME_FILE_COUNT);  // the files a game needs
inline constexpr const auto& FILE_NAMES = format::GAME_FILE_NAMES;
constexpr uint16_t ALL_FILES = (1u << FILE_COUNT) - 1;

// Files are shared, not copied: a folder made from the defaults holds the
// defaults' own bytes, and the engine's file store takes only a file it does
// not hold already (support/engine.h).
struct Folder {
  std::array<std::shared_ptr<const Bytes>, FILE_COUNT> files;
  std::shared_ptr<const Bytes> texts;  // GAME.TXT
};

Folder unpack_folder(const uint8_t* data, size_t size, const Folder& defaults);

struct Record {
  int file;
  Bytes bytes;
};
Bytes pack_folder(uint16_t default_mask, const std::vector<Record>& records);

// A game folder compiled by the kit from its source; aborts with a message
// when it does not compile (the harness cannot work without it).
Folder compile_folder(const std::string& source);
// The demo game with its GAME.TXT, compiled once.
const Folder& demo_folder();

std::string source_dir();  // the project's root

}  // namespace fuzz
