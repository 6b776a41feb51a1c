// veldrask-benchtool: what bench/run needs besides the benchmarks.
//
//   make-game DIR OBJECTS [all-here]        a generated game folder (large_game.h)
//   walk-keys OBJECTS KEYS FILE             a key script walking through that game
//   repeat-keys WALKTHROUGH KEYS FILE       a walkthrough played again and again
//   time RUNS [-C DIR] -- PROGRAM ARGS...   median and fastest wall time, peak memory
//   interleave RUNS -- A ARGS... -- B ARGS...
//                                           A and B in turn, RUNS times each: the
//                                           medians of their CPU time
//   desktop BUILD_DIR WALKTHROUGH RESULTS [PARTS]
//                                           the measurements in a real window (desktop.cpp)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop.h"
#include "large_game.h"
#include "process.h"
#include "script_tokens.h"

namespace {

int usage() {
  std::fputs(
      "usage: veldrask-benchtool make-game DIR OBJECTS [all-here]\n"
      "       veldrask-benchtool walk-keys OBJECTS KEYS FILE\n"
      "       veldrask-benchtool repeat-keys WALKTHROUGH KEYS FILE\n"
      "       veldrask-benchtool time RUNS [-C DIR] -- PROGRAM ARGS...\n"
      "       veldrask-benchtool interleave RUNS -- A ARGS... -- B ARGS...\n"
      "       veldrask-benchtool desktop BUILD_DIR WALKTHROUGH RESULTS "
      "[startup,compare,latency,idle,tones,walk]\n",
      stderr);
  return 2;
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out);
}

// ---- key scripts ------------------------------------------------------------

using bench::keys_of;
using bench::script_tokens;

int repeat_keys(const std::string& walkthrough, int keys, const std::string& out_path) {
  std::ifstream in(walkthrough, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "veldrask-benchtool: cannot read %s\n", walkthrough.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<key_script::Token> all, body;
  std::string error;
  if (!script_tokens(text.str(), walkthrough, all, error)) {
    std::fprintf(stderr, "veldrask-benchtool: %s\n", error.c_str());
    return 1;
  }
  for (size_t i = 0; i < all.size(); ++i) {
    if (bench::is_script_action(all[i])) {
      ++i;
      continue;
    }
    body.push_back(all[i]);
  }
  // The walkthrough leaves the game at its end (F10, then Y); every round but
  // the last goes on with the title that comes back instead.
  if (body.size() >= 2 && !body[body.size() - 2].quoted && body[body.size() - 2].text == "F10" &&
      body.back().quoted && (body.back().text == "y" || body.back().text == "Y")) {
    body.resize(body.size() - 2);
  }
  int per_round = 0;
  for (const key_script::Token& t : body) per_round += keys_of(t);
  if (per_round == 0) return 1;
  int rounds = (keys + per_round - 1) / per_round;
  std::string script;
  for (int r = 0; r < rounds; ++r) {
    script += "# round " + std::to_string(r + 1) + "\n";
    for (const key_script::Token& t : body) script += bench::written(t) + "\n";
  }
  script += "F10 \"y\"\n";
  if (!write_text(out_path, script)) return 1;
  std::printf("%d\n", rounds * per_round + 2);
  return 0;
}

int walk_keys(int objects, int keys, const std::string& out_path) {
  std::string script = bench::walk_script(bench::shape_for(objects), keys);
  if (!write_text(out_path, script)) return 1;
  std::vector<key_script::Token> tokens;
  std::string error;
  if (!script_tokens(script, out_path, tokens, error)) {
    std::fprintf(stderr, "veldrask-benchtool: %s\n", error.c_str());
    return 1;
  }
  int n = 0;
  for (const key_script::Token& t : tokens) n += keys_of(t);
  std::printf("%d\n", n);
  return 0;
}

// ---- timing -------------------------------------------------------------------

// One whole run: its wall time in ms, and the CPU time it used.
double time_once(const std::string& dir, const std::vector<std::string>& argv, long& rss, int& status,
                 double* cpu_ms = nullptr) {
  bench::Spawn s;
  s.argv = argv;
  s.dir = dir;
  uint64_t t0 = bench::monotonic_ns();
  pid_t pid = bench::spawn(s);
  bench::Exit e = bench::wait_exit(pid, std::chrono::minutes(5));
  if (!e.exited) e = bench::stop(pid);
  rss = std::max(rss, e.max_rss_kb);
  if (e.status != 0) status = e.status;
  if (cpu_ms != nullptr) *cpu_ms = e.cpu_ms;
  return double(bench::monotonic_ns() - t0) / 1e6;
}

double median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

int time_runs(int runs, const std::string& dir, const std::vector<std::string>& argv) {
  std::vector<double> ms;
  long rss = 0;
  int status = 0;
  for (int r = 0; r < runs; ++r) ms.push_back(time_once(dir, argv, rss, status));
  std::sort(ms.begin(), ms.end());
  std::printf("%.1f %.1f %ld %d\n", median(ms), ms.front(), rss, status);
  return 0;
}

// Two programs timed in turn, so that a machine that gets busier or quieter
// meanwhile weighs on both alike. Their CPU time is compared rather than the
// wall time, which on a shared machine mostly measures the other programs.
// Prints both medians and the worse status.
int interleave(int runs, const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<double> ms_a, ms_b;
  long rss = 0;
  int status = 0;
  // A B, B A, A B, ...: neither is always the one that runs first.
  double cpu = 0;
  for (int r = 0; r < runs; ++r) {
    if (r % 2 == 0) {
      time_once("", a, rss, status, &cpu);
      ms_a.push_back(cpu);
    }
    time_once("", b, rss, status, &cpu);
    ms_b.push_back(cpu);
    if (r % 2 == 1) {
      time_once("", a, rss, status, &cpu);
      ms_a.push_back(cpu);
    }
  }
  std::printf("%.1f %.1f %d\n", median(ms_a), median(ms_b), status);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return usage();
  const std::string& what = a[0];
  if (what == "make-game" && (a.size() == 3 || a.size() == 4)) {
    bool here = a.size() == 4 && a[3] == "all-here";
    bench::write_game(a[1], bench::make_game(bench::shape_for(std::atoi(a[2].c_str()), here)));
    return 0;
  }
  if (what == "walk-keys" && a.size() == 4)
    return walk_keys(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()), a[3]);
  if (what == "repeat-keys" && a.size() == 4) return repeat_keys(a[1], std::atoi(a[2].c_str()), a[3]);
  if (what == "time" && a.size() >= 4) {
    int runs = std::max(1, std::atoi(a[1].c_str()));
    size_t i = 2;
    std::string dir;
    if (a[i] == "-C" && i + 1 < a.size()) {
      dir = a[i + 1];
      i += 2;
    }
    if (i >= a.size() || a[i] != "--" || i + 1 >= a.size()) return usage();
    return time_runs(runs, dir, std::vector<std::string>(a.begin() + long(i) + 1, a.end()));
  }
  if (what == "interleave" && a.size() >= 5 && a[2] == "--") {
    const auto second = std::find(a.begin() + 3, a.end(), "--");
    if (second == a.begin() + 3 || second == a.end() || second + 1 == a.end()) return usage();
    return interleave(std::max(1, std::atoi(a[1].c_str())), std::vector<std::string>(a.begin() + 3, second),
                      std::vector<std::string>(second + 1, a.end()));
  }
  if (what == "desktop" && (a.size() == 4 || a.size() == 5))
    return bench::desktop(a[1], a[2], a[3], a.size() == 5 ? a[4] : "");
  return usage();
}
