// Scenario tests run the shipped programs as a player or an author would:
// a test game from tests/games is compiled by the real veldrask-kit, played
// by the real veldrask-replay from a key script, and judged by its exit
// status, its standard output, its event trace and the snapshots it wrote.
// The screen is read back as text with the game's own letter set, so that
// changed art does not break a test that is about words.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "art.h"
#include "diag.h"
#include "support/files.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace scenario {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

using test_support::shell_quoted;

struct Process {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line with its two output streams caught in files of
// scratch.
inline Process run(const std::string& command, const fs::path& scratch) {
  const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  const std::string line = command + " </dev/null >" + shell_quoted(out) + " 2>" + shell_quoted(err);
  const int raw = std::system(line.c_str());
  return Process{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
}

inline std::string bin(const std::string& program) { return std::string(VELDRASK_BIN_DIR) + "/" + program; }
inline fs::path games_dir() { return fs::path(VELDRASK_SOURCE_DIR) / "tests" / "games"; }

// ---- pictures -----------------------------------------------------------------

// A PNG as the kit reads it, with a test's ways to look at it: the replay's
// snapshots are indexed, and their indices are the bytes of video memory.
struct Image : kit::Image {
  bool empty() const { return rgb.empty(); }
  uint8_t at(int x, int y) const { return index[size_t(y) * width + size_t(x)]; }
  // The colour as the 6-bit DAC holds it, so art and screen compare alike.
  uint32_t dac_colour(int x, int y) const {
    const uint8_t* c = &rgb[(size_t(y) * width + size_t(x)) * 3];
    return uint32_t(c[0] >> 2) << 12 | uint32_t(c[1] >> 2) << 6 | uint32_t(c[2] >> 2);
  }
};

// Empty when the file cannot be read.
inline Image read_png(const fs::path& path) {
  try {
    return Image{kit::read_png(path.string())};
  } catch (const kit::Failure&) {
    return Image{};
  }
}

// The number of pixels of art (placed at x, y) whose colour differs on the
// screen; 0 when the screen shows the art exactly.
inline int differing_pixels(const Image& screen, const Image& art, int x, int y) {
  int differ = 0;
  for (int row = 0; row < int(art.height); ++row)
    for (int col = 0; col < int(art.width); ++col)
      if (screen.dac_colour(x + col, y + row) != art.dac_colour(col, row)) ++differ;
  return differ;
}

// The same for the rectangle (x, y, w, h) of a screen-sized background.
inline int differing_from_background(const Image& screen, const Image& background, int x, int y, int w,
                                     int h) {
  int differ = 0;
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col)
      if (screen.dac_colour(col, row) != background.dac_colour(col, row)) ++differ;
  return differ;
}

// A picture of the test games' art; a name that is not there must not make
// a comparison pass over nothing.
inline Image art(const std::string& name) {
  Image image = read_png(games_dir() / "art" / name);
  EXPECT_FALSE(image.empty()) << "no art " << name;
  return image;
}

// ---- the letter set -------------------------------------------------------------

// Reads text back from a screen with the letters of a game's CHAR.DAT: each
// cell is matched against every glyph, and the largest glyph that matches
// wins. A cell that matches none reads as '?'.
class Letters {
 public:
  explicit Letters(const fs::path& char_dat) {
    const std::string data = read_file(char_dat);
    for (size_t c = 0; c < 91 && (c + 1) * 100 <= data.size(); ++c) {
      const auto* slot = reinterpret_cast<const uint8_t*>(data.data()) + c * 100;
      Glyph g;
      g.rows = slot[0] | slot[1] << 8;
      g.width = slot[2] | slot[3] << 8;
      if (g.rows * g.width > 96) continue;
      g.pixels.assign(slot + 4, slot + 4 + g.rows * g.width);
      g.ch = char(32 + c);
      glyphs_.push_back(g);
    }
  }

  // rows limits the comparison to the glyphs' top rows, for text that
  // something was drawn over further down.
  char cell(const Image& screen, int x, int y, int rows = 1000) const {
    char best = '?';
    int best_area = -1;
    for (const Glyph& g : glyphs_) {
      const int h = std::min(g.rows, rows);
      if (h * g.width <= best_area || x + g.width > int(screen.width) || y + h > int(screen.height)) continue;
      bool same = true;
      for (int row = 0; row < h && same; ++row)
        for (int col = 0; col < g.width && same; ++col)
          same = screen.at(x + col, y + row) == g.pixels[size_t(row * g.width + col)];
      if (same) {
        best = g.ch;
        best_area = h * g.width;
      }
    }
    return best;
  }

  // count cells from (x, y) to the right, trailing spaces dropped.
  std::string text(const Image& screen, int x, int y, int count = 40, int rows = 1000) const {
    std::string s;
    for (int i = 0; i < count && x + 8 * i + 8 <= int(screen.width); ++i)
      s += cell(screen, x + 8 * i, y, rows);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  // The seven rows of the text window, top to bottom.
  std::vector<std::string> window(const Image& screen) const {
    std::vector<std::string> rows;
    for (int y = 109; y <= 187; y += 13) rows.push_back(text(screen, 0, y));
    return rows;
  }

 private:
  struct Glyph {
    int rows = 0, width = 0;
    std::vector<uint8_t> pixels;
    char ch = '?';
  };
  std::vector<Glyph> glyphs_;
};

// The text window's rows that are not empty, as one string, a line each:
// easy to compare and readable in a failure message.
inline std::string window_text(const Letters& letters, const Image& screen) {
  std::string s;
  for (const std::string& row : letters.window(screen))
    if (!row.empty()) s += row + "\n";
  return s;
}

// ---- the event trace ------------------------------------------------------------

struct Event {
  double t = 0;
  std::string ev;
  std::map<std::string, std::string> fields;

  long long num(const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? -1 : std::stoll(it->second);
  }
  std::string str(const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  }
};

// The trace holds flat objects of numbers and plain strings, one a line.
inline std::vector<Event> parse_trace(const std::string& text) {
  std::vector<Event> events;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    Event e;
    size_t at = 0;
    while ((at = line.find('"', at)) != std::string::npos) {
      const size_t key_end = line.find('"', at + 1);
      const std::string key = line.substr(at + 1, key_end - at - 1);
      size_t value = line.find(':', key_end) + 1;
      std::string v;
      if (line[value] == '"') {
        const size_t end = line.find('"', value + 1);
        v = line.substr(value + 1, end - value - 1);
        at = end + 1;
      } else {
        const size_t end = line.find_first_of(",}", value);
        v = line.substr(value, end - value);
        at = end;
      }
      if (key == "t")
        e.t = std::stod(v);
      else if (key == "ev")
        e.ev = v;
      else
        e.fields[key] = v;
    }
    events.push_back(e);
  }
  return events;
}

// The events that a key caused: those after the key event before the
// script's `wait MS` marker, up to the marker. Put `wait MS` (a number used
// once in the script) right after the key whose effects are wanted.
inline std::vector<Event> before_mark(const std::vector<Event>& trace, long long mark_ms) {
  size_t mark = 0;
  while (mark < trace.size() && !(trace[mark].ev == "wait" && trace[mark].num("ms") == mark_ms)) ++mark;
  EXPECT_LT(mark, trace.size()) << "no marker wait " << mark_ms << " in the trace";
  size_t key = mark;
  while (key > 0 && trace[key - 1].ev != "key") --key;
  return std::vector<Event>(trace.begin() + long(key), trace.begin() + long(mark));
}

inline size_t count(const std::vector<Event>& events, const std::string& ev) {
  size_t n = 0;
  for (const Event& e : events) n += e.ev == ev;
  return n;
}

inline std::vector<Event> only(const std::vector<Event>& events, const std::string& ev) {
  std::vector<Event> out;
  for (const Event& e : events)
    if (e.ev == ev) out.push_back(e);
  return out;
}

// ---- the programs -------------------------------------------------------------

// A test game compiled by the real kit into a folder of the test's own.
class Game {
 public:
  explicit Game(const std::string& name) : source_(games_dir() / (name + ".vgs")) { build(); }
  // A game from source text, with the test games' art folder at hand.
  Game(const std::string& name, const std::string& source) : source_(scratch_.path() / (name + ".vgs")) {
    fs::create_directory_symlink(games_dir() / "art", scratch_.path() / "art");
    write_file(source_, source);
    build();
  }

  const fs::path& dir() const { return dir_; }
  const Process& build_result() const { return build_; }
  const Letters& letters() const { return *letters_; }

 private:
  void build() {
    dir_ = scratch_.path() / "out";
    build_ = run(bin("veldrask-kit") + " build " + shell_quoted(source_) + " -o " + shell_quoted(dir_),
                 scratch_.path());
    EXPECT_EQ(build_.status, 0) << "veldrask-kit build " << source_ << ":\n" << build_.err;
    letters_ = std::make_unique<Letters>(dir_ / "CHAR.DAT");
  }

  TempDir scratch_;
  fs::path source_, dir_;
  Process build_;
  std::unique_ptr<Letters> letters_;
};

struct Replay {
  int status = -1;
  std::string out, err;
  std::vector<Event> trace;
  fs::path snaps;

  Image snap(const std::string& name) const {
    Image image = read_png(snaps / (name + ".png"));
    EXPECT_FALSE(image.empty()) << "no snapshot " << name;
    if (image.empty()) {
      image.width = 320;
      image.height = 200;
      image.index.assign(64000, 0);
      image.rgb.assign(3 * 64000, 0);
    }
    return image;
  }
  // The screen when the game asked for a key after the script had ended.
  Image final_screen() const { return snap("final"); }
};

// Plays a game folder with a key script (text, or a file for play_file) and
// extra command-line options.
class Player {
 public:
  explicit Player(const Game& game) : dir_(game.dir()) {}
  explicit Player(fs::path game_dir) : dir_(std::move(game_dir)) {}

  Replay play(const std::string& keys, const std::string& options = "") {
    const fs::path run_dir = scratch_.path() / std::to_string(++runs_);
    fs::create_directories(run_dir / "snaps");
    write_file(run_dir / "keys.txt", keys);
    return play_file(run_dir / "keys.txt", options, run_dir);
  }

  Replay play_file(const fs::path& keys_file, const std::string& options = "", fs::path run_dir = {}) {
    if (run_dir.empty()) {
      run_dir = scratch_.path() / std::to_string(++runs_);
      fs::create_directories(run_dir / "snaps");
    }
    const fs::path trace = run_dir / "trace.jsonl";
    const Process p = run(bin("veldrask-replay") + " --dir " + shell_quoted(dir_) + " --keys " +
                              shell_quoted(keys_file) + " --snap-dir " + shell_quoted(run_dir / "snaps") +
                              " --trace " + shell_quoted(trace) + " " + options,
                          run_dir);
    return Replay{p.status, p.out, p.err, parse_trace(read_file(trace)), run_dir / "snaps"};
  }

 private:
  fs::path dir_;
  TempDir scratch_;
  int runs_ = 0;
};

}  // namespace scenario
