// Helpers of the demo's tests: running the programs, reading a snapshot PNG
// and reading text off it with the demo's own letter set.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "art.h"
#include "diag.h"
#include "support/files.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace demo_test {

namespace fs = std::filesystem;

inline const fs::path demo_dir{VELDRASK_DEMO_DIR};
inline const fs::path source_dir{VELDRASK_SOURCE_DIR};
inline const fs::path bin_dir{VELDRASK_BIN_DIR};

using test_support::read_bytes;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

using test_support::Result;
using test_support::run;

inline std::string quoted(const fs::path& p) { return test_support::shell_quoted(p.string()); }

// Starts a game, falls to a death, retries and leaves. --random 0 makes every
// random word 0, so the end-message box shows end picture 1, which the game
// opens long after its start.
inline const char* const death_keys = R"(
  Enter
  "pull stone" Enter "take key" Enter "unlock door with key" Enter "go door" Enter
  "go east" Enter
  "go down steps" Enter
  snap box
  Enter
  F10 "y"
)";

// The palette indices of an indexed PNG of 320 x 200, as the replay writes
// its snapshots, row after row. Empty when the file cannot be read or is no
// such picture.
inline std::vector<uint8_t> read_snapshot(const fs::path& p) {
  try {
    const kit::Image image = kit::read_png(p.string());
    if (image.width == 320 && image.height == 200 && image.plte) return image.index;
  } catch (const kit::Failure&) {
  }
  return {};
}

// Reads text off a screen by matching 8 x 12 cells against the glyphs of a
// CHAR.DAT (91 slots of 100 bytes: rows, width, pixels).
class Letters {
 public:
  explicit Letters(const fs::path& char_dat) : font_(read_bytes(char_dat)) {}

  bool loaded() const { return font_.size() >= 9100; }

  // The character whose glyph the cell at (x, y) shows, ' ' for an empty
  // cell, '?' for one that matches no glyph.
  char cell(const std::vector<uint8_t>& screen, int x, int y) const {
    for (int c = 32; c <= 122; ++c) {
      const uint8_t* slot = font_.data() + (c - 32) * 100;
      int rows = slot[0] | slot[1] << 8, width = slot[2] | slot[3] << 8;
      bool same = rows * width <= 96 && x + width <= 320 && y + rows <= 200;
      for (int j = 0; j < rows && same; ++j) {
        same = std::memcmp(&screen[(y + j) * 320 + x], slot + 4 + j * width, width) == 0;
      }
      if (same) return char(c);
    }
    return '?';
  }

  // The cells from (x, y) to the right edge, without trailing spaces.
  std::string line(const std::vector<uint8_t>& screen, int y, int x = 0) const {
    std::string s;
    for (; x + 8 <= 320; x += 8) s += cell(screen, x, y);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  // The seven lines of the text window joined by spaces, so that a phrase
  // the text window wrapped reads as written.
  std::string text_window(const std::vector<uint8_t>& screen) const {
    std::string s;
    for (int y = 109; y <= 187; y += 13) {
      std::string l = line(screen, y);
      if (!l.empty()) s += (s.empty() ? "" : " ") + l;
    }
    return s;
  }

 private:
  std::vector<uint8_t> font_;
};

}  // namespace demo_test
