// The built demo packed as a game file, for the tests that play one; the
// kit's own packing is tested with the kit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_support.h"
#include "format/package.h"

namespace demo_test {

using PackedFiles = std::vector<format::PackageFile>;

// The demo folder's files as a game file holds them: the game's, then its
// card.
inline PackedFiles demo_files() {
  static const char* const names[] = {"GAME.DAT", "CHAR.DAT", "begin.gfx",    "END.gfx",
                                      "end1.gfx", "end2.gfx", "end3.gfx",     "end4.gfx",
                                      "end5.gfx", "GAME.TXT", "game.iFiction"};
  PackedFiles files;
  for (const char* name : names) files.push_back({name, read_bytes(demo_dir / name)});
  return files;
}

// Packs files, the names as they are, damaged ones too.
inline void write_game_file(const PackedFiles& files, const fs::path& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(format::write_package(files, bytes, error)) << error;
  write_file(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace demo_test
