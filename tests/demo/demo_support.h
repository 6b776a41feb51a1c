// Helpers of the demo's tests: running the programs, reading a snapshot PNG
// and reading text off it with the demo's own letter set.
#pragma once

#include <spng.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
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

struct Result {
  int status = -1;     // exit status, or -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs a shell command line and collects what it prints.
inline Result run(const std::string& command) {
  Result r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int st = pclose(p);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  return r;
}

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The palette indices of an 8-bit indexed PNG, as the replay writes its
// snapshots: 320 x 200, row after row. Empty when the file cannot be read.
inline std::vector<uint8_t> read_snapshot(const fs::path& p) {
  const std::string file = read_file(p);
  std::vector<uint8_t> pixels;
  spng_ctx* ctx = spng_ctx_new(0);
  if (!ctx) return pixels;
  spng_ihdr ihdr{};
  size_t size = 0;
  if (spng_set_png_buffer(ctx, file.data(), file.size()) == 0 && spng_get_ihdr(ctx, &ihdr) == 0 &&
      ihdr.width == 320 && ihdr.height == 200 && ihdr.color_type == SPNG_COLOR_TYPE_INDEXED &&
      ihdr.bit_depth == 8 && spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size) == 0) {
    pixels.resize(size);
    if (spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_PNG, 0) != 0) pixels.clear();
  }
  spng_ctx_free(ctx);
  return pixels;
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
