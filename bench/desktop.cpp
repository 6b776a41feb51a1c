#include "desktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "process.h"
#include "script_tokens.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Env = std::vector<std::pair<std::string, std::string>>;

constexpr double FRAME_MS = 1000.0 / 70.086;
// The two fades of the start (text screen to white, then to black) and the
// palette write that switches to the game's colours.
constexpr int START_FRAMES = 2 * 64 + 1;

bool have(const std::string& program) {
  return run({"sh", "-c", "command -v " + program + " >/dev/null 2>&1"}) == 0;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  size_t rank = size_t(std::ceil(p / 100.0 * double(v.size())));
  return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

double median(std::vector<double> v) { return percentile(std::move(v), 50); }

class Results {
 public:
  explicit Results(const std::string& path) : out_(path, std::ios::app) {}
  void put(const std::string& name, double value) {
    char b[64];
    std::snprintf(b, sizeof b, "%.3f", value);
    out_ << name << ' ' << b << '\n';
    out_.flush();
  }
  void put(const std::string& name, const std::string& value) { out_ << name << ' ' << value << '\n'; }

 private:
  std::ofstream out_;
};

// ---- the X server ------------------------------------------------------------------

class Display {
 public:
  ~Display() {
    if (pid_ > 0) stop(pid_);
  }

  bool start(const fs::path& log) {
    int n = 90;
    for (; n < 200; ++n) {
      struct stat st;
      if (stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) != 0 &&
          stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) != 0)
        break;
    }
    name_ = ":" + std::to_string(n);
    Spawn s;
    // VELDRASK_BENCH_SCREEN=WxHxD measures on another desktop size.
    const char* screen = std::getenv("VELDRASK_BENCH_SCREEN");
    s.argv = {"Xvfb", name_, "-screen", "0", screen && *screen ? screen : "1280x1024x24", "-nolisten", "tcp"};
    s.output = log.string();
    pid_ = spawn(s);
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(100ms);
      if (xdo({"getmouselocation"}) == 0) return true;
    }
    return false;
  }

  // The game's settings live in the work folder: each run starts as a first
  // start does, and the player's own settings stay as they are.
  Env env(const Env& more = {}) const {
    Env e = {{"DISPLAY", name_}, {"SDL_VIDEODRIVER", "x11"}, {"XDG_CONFIG_HOME", config_}};
    e.insert(e.end(), more.begin(), more.end());
    return e;
  }

  int xdo(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, {{"DISPLAY", name_}});
  }

  // The game's window, focused, or "" when none appeared in time.
  std::string focus_game_window(std::chrono::milliseconds limit) const {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::string command = "DISPLAY=" + name_ + " xdotool search --name 'Veldrask' 2>/dev/null";
      FILE* p = popen(command.c_str(), "r");
      char line[64] = {};
      bool got = p && std::fgets(line, sizeof line, p);
      if (p) pclose(p);
      std::string id = got ? std::string(line, std::strlen(line)) : "";
      while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
      if (!id.empty()) {
        xdo({"windowfocus", "--sync", id});
        return id;
      }
      std::this_thread::sleep_for(50ms);
    }
    return "";
  }

 private:
  pid_t pid_ = -1;
  std::string name_;

 public:
  std::string config_;
};

// ---- the probe's log ----------------------------------------------------------------

struct Event {
  std::string kind;
  uint64_t a = 0, b = 0, c = 0;
  std::string text;
};

std::vector<Event> read_log(const fs::path& path) {
  std::vector<Event> events;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Event e;
    fields >> e.kind;
    if (e.kind == "renderer") {
      fields >> e.text;
    } else if (e.kind == "step") {
      fields >> e.text >> e.a >> e.b;
    } else {
      fields >> e.a >> e.b >> e.c;
    }
    if (!e.kind.empty()) events.push_back(e);
  }
  return events;
}

// Polls the log until test(events) holds.
template <class Test>
std::vector<Event> wait_log(const fs::path& path, Test test, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  std::vector<Event> events;
  while (std::chrono::steady_clock::now() < end) {
    events = read_log(path);
    if (test(events)) return events;
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

size_t first_of(const std::vector<Event>& ev, const char* kind, size_t from = 0) {
  for (size_t i = from; i < ev.size(); ++i)
    if (ev[i].kind == kind) return i;
  return ev.size();
}

double ms(uint64_t from, uint64_t to) { return (double(to) - double(from)) / 1e6; }

struct Paths {
  fs::path game, probe, demo, work;
};

Spawn game_spawn(const Paths& p, const fs::path& program, const Display& x, const Env& extra,
                 const fs::path& output) {
  Spawn s;
  s.argv = {program.string()};
  s.dir = p.demo.string();
  s.env = x.env(extra);
  // The autosave after every command stays in the bench's own folder.
  s.env.push_back({"VELDRASK_SAVE_DIR", (p.work / "saves").string()});
  s.output = output.string();
  return s;
}

// ---- start-up -------------------------------------------------------------------------
// From the fork of the game to the end of its first present, and to the
// present after which it first waits for a key: the title, all drawn.

struct StartUp {
  double first_frame = NAN, title = NAN, fades = NAN, exec_to_main = NAN;
  double first_present = NAN;  // the first present itself
  int palette_writes = 0;
  std::string renderer;
  std::vector<std::pair<std::string, double>> steps;  // the set-up's SDL calls, in order
};

StartUp start_up_once(const Paths& p, const Display& x, const Env& extra, const std::string& tag, int run_no,
                      const fs::path& probe = {}) {
  StartUp r;
  fs::path log = p.work / ("startup-" + tag + std::to_string(run_no) + ".log");
  fs::remove(log);
  Spawn s = game_spawn(p, probe.empty() ? p.probe : probe, x, extra, p.work / ("startup-" + tag + ".out"));
  s.env.push_back({"VELDRASK_PROBE_LOG", log.string()});
  uint64_t t0 = monotonic_ns();
  pid_t pid = spawn(s);
  auto ev = wait_log(
      log, [](const std::vector<Event>& e) { return first_of(e, "wait") < e.size(); }, 20s);
  stop(pid);
  // Xvfb takes a while over a client that has gone; a connection made
  // meanwhile waits some 30 ms for it, which is the server's time, not the
  // next start's.
  std::this_thread::sleep_for(300ms);
  size_t wait = first_of(ev, "wait");
  if (wait >= ev.size()) return r;
  size_t first = first_of(ev, "present");
  size_t start = first_of(ev, "start");
  if (start < ev.size()) r.exec_to_main = ms(t0, ev[start].a);
  if (first < wait) {
    r.first_frame = ms(t0, ev[first].b);
    r.first_present = ms(ev[first].a, ev[first].b);
  }
  double dac = 0;
  for (size_t i = 0; i < wait; ++i) {
    if (ev[i].kind == "present") r.title = ms(t0, ev[i].b);
    if (ev[i].kind == "dac") {
      dac += ms(ev[i].a, ev[i].b);
      ++r.palette_writes;
    }
    if (ev[i].kind == "renderer") r.renderer = ev[i].text;
    if (ev[i].kind == "step") r.steps.push_back({ev[i].text, ms(ev[i].a, ev[i].b)});
  }
  r.fades = dac;
  return r;
}

// ---- key to present ----------------------------------------------------------------------

struct Latency {
  // Key press to the return of the present showing it; the part of it before
  // that present began; the presents' own durations.
  std::vector<double> letters, others, before_present, presents;
  std::string renderer;
  double peak_mb = NAN;  // peak resident memory after the typing
  bool ok = false;
  std::string failed;  // what went wrong when not ok
};

// The probe started with its event log in work/KIND-TAG.log, waiting at the
// title with its window focused; -1 (and stopped) when it never got there,
// with the reason in failed. A run that ends here has seen no key at all,
// so the reason is the only clue to what broke.
pid_t probe_at_title(const Paths& p, const Display& x, const Env& extra, const std::string& kind,
                     const std::string& tag, fs::path& log, std::string& failed) {
  log = p.work / (kind + "-" + tag + ".log");
  fs::remove(log);
  const fs::path output = p.work / (kind + "-" + tag + ".out");
  Spawn s = game_spawn(p, p.probe, x, extra, output);
  s.env.push_back({"VELDRASK_PROBE_LOG", log.string()});
  pid_t pid = spawn(s);
  auto waiting = [](const std::vector<Event>& e) { return first_of(e, "wait") < e.size(); };
  if (wait_log(log, waiting, 20s).empty()) {
    failed = "the probe never waited for a key at the title (" +
             std::string(fs::exists(log) ? "its log " + log.string() : "no log written") + "; its output " +
             output.string() + ")";
    stop(pid);
    return -1;
  }
  if (x.focus_game_window(10s).empty()) {
    failed = "no window with Veldrask in its title appeared";
    stop(pid);
    return -1;
  }
  return pid;
}

Latency latency(const Paths& p, const Display& x, const Env& extra, const std::string& tag) {
  Latency r;
  fs::path log;
  const pid_t pid = probe_at_title(p, x, extra, "latency", tag, log, r.failed);
  if (pid < 0) return r;
  // START GAME; the game waits for its first command after the two fades.
  x.xdo({"key", "Return"});
  auto in_game = [](const std::vector<Event>& e) {
    size_t k = first_of(e, "key");
    return k < e.size() && first_of(e, "wait", k) < e.size();
  };
  auto ev = wait_log(log, in_game, 20s);
  if (ev.empty()) {
    r.failed = "Return at the title never reached the game (" + log.string() + ")";
    stop(pid);
    return r;
  }
  size_t from = ev.size();
  // Ten letters typed and taken back again, twenty times: each key changes
  // the command line, and the line never fills up (which would beep).
  std::vector<std::string> keys = {"key", "--delay", "25"};
  for (int round = 0; round < 20; ++round) {
    for (const char* k : {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"}) keys.push_back(k);
    for (int i = 0; i < 10; ++i) keys.push_back("BackSpace");
  }
  x.xdo(keys);
  std::this_thread::sleep_for(300ms);
  ev = read_log(log);
  r.peak_mb = double(peak_rss_kb(pid)) / 1024.0;
  x.xdo({"key", "F10"});
  std::this_thread::sleep_for(200ms);
  x.xdo({"key", "y"});
  if (!wait_exit(pid, 5s).exited) stop(pid);

  for (size_t i = from; i < ev.size(); ++i) {
    if (ev[i].kind != "key") continue;
    size_t j = i + 1;
    while (j < ev.size() && !(ev[j].kind == "present" && ev[j].a >= ev[i].a)) ++j;
    if (j >= ev.size()) continue;
    double latency = ms(ev[i].a, ev[j].b);
    bool letter = ev[i].c >= 'a' && ev[i].c <= 'z';
    (letter ? r.letters : r.others).push_back(latency);
    if (letter) {
      r.before_present.push_back(ms(ev[i].a, ev[j].a));
      r.presents.push_back(ms(ev[j].a, ev[j].b));
    }
  }
  for (const Event& e : ev)
    if (e.kind == "renderer") r.renderer = e.text;
  r.ok = r.letters.size() >= 150;
  if (!r.ok)
    r.failed =
        "only " + std::to_string(r.letters.size()) + " letters followed by a present (" + log.string() + ")";
  return r;
}

// ---- waiting for a key ---------------------------------------------------------------------

struct Waiting {
  double pct = NAN;          // per cent of a core, from /proc/PID/stat (10 ms ticks)
  double precise_pct = NAN;  // the same from the threads' schedstat (nanoseconds)
  double wake_ups = NAN;     // per second, from schedstat
};

Waiting cpu_while_waiting(pid_t pid, std::chrono::seconds span) {
  double c0 = cpu_seconds(pid), p0 = cpu_seconds_precise(pid);
  long long w0 = times_scheduled(pid);
  uint64_t t0 = monotonic_ns();
  std::this_thread::sleep_for(span);
  double c1 = cpu_seconds(pid), p1 = cpu_seconds_precise(pid);
  long long w1 = times_scheduled(pid);
  double elapsed = double(monotonic_ns() - t0) / 1e9;
  Waiting r;
  if (c0 >= 0 && c1 >= 0) r.pct = (c1 - c0) / elapsed * 100.0;
  if (p0 >= 0 && p1 >= 0) r.precise_pct = (p1 - p0) / elapsed * 100.0;
  if (w0 >= 0 && w1 >= 0) r.wake_ups = double(w1 - w0) / elapsed;
  return r;
}

struct Idle {
  Waiting title, game;
};

// With beep: a key that only beeps (PgUp) is pressed before each wait, so
// the sound device has been opened and must have been let go again.
Idle idle(const Paths& p, const Display& x, const Env& extra, bool in_game_too, bool beep = false) {
  Idle r;
  pid_t pid = spawn(game_spawn(p, p.game, x, extra, p.work / "idle.out"));
  if (x.focus_game_window(10s).empty()) {
    stop(pid);
    return r;
  }
  // The start's fades take 1.84 s; the title then waits for a key.
  std::this_thread::sleep_for(2s);
  if (beep) x.xdo({"key", "Prior"});
  std::this_thread::sleep_for(3s);
  r.title = cpu_while_waiting(pid, 10s);
  if (in_game_too) {
    x.xdo({"key", "Return"});
    std::this_thread::sleep_for(3s);
    if (beep) {
      x.xdo({"key", "Prior"});
      std::this_thread::sleep_for(3s);
    }
    r.game = cpu_while_waiting(pid, 10s);
  }
  x.xdo({"key", "F10"});
  std::this_thread::sleep_for(200ms);
  x.xdo({"key", "y"});
  if (!wait_exit(pid, 5s).exited) stop(pid);
  return r;
}

// ---- tones -------------------------------------------------------------------------------------
// From the game's tone_on to the first audio buffer that carries the tone,
// each beep after the device was let go in the silence before it.

struct Tones {
  std::vector<double> latency;  // ms
  std::vector<double> peak;     // the largest of the first 48 samples, of full scale
  int started = 0;              // tones the game started; those not in latency were never heard
  std::string failed;           // why the probe never got to the beeps
};

Tones tones(const Paths& p, const Display& x, const Env& extra, const std::string& tag, int beeps) {
  Tones r;
  fs::path log;
  const pid_t pid = probe_at_title(p, x, extra, "tones", tag, log, r.failed);
  if (pid < 0) return r;
  x.xdo({"key", "Return"});
  std::this_thread::sleep_for(2500ms);
  for (int i = 0; i < beeps; ++i) {
    x.xdo({"key", "Prior"});
    std::this_thread::sleep_for(2s);  // well past the silence after which the device closes
  }
  std::vector<Event> ev = read_log(log);
  x.xdo({"key", "F10"});
  std::this_thread::sleep_for(200ms);
  x.xdo({"key", "y"});
  if (!wait_exit(pid, 5s).exited) stop(pid);
  for (size_t i = 0; i < ev.size(); ++i) {
    if (ev[i].kind != "tone" || ev[i].b == 0) continue;
    ++r.started;
    size_t j = first_of(ev, "sound", i + 1);
    if (j >= ev.size() || first_of(ev, "tone", i + 1) < j) continue;
    r.latency.push_back(ms(ev[i].a, ev[j].a));
    r.peak.push_back(double(ev[j].b) / 1e6);
  }
  return r;
}

// A private sound server with a null sink, where PulseAudio is installed.
class SoundServer {
 public:
  ~SoundServer() {
    if (pid_ > 0) stop(pid_);
  }
  bool start(const fs::path& dir) {
    if (!have("pulseaudio")) return false;
    // A socket of this run's own: a server of an earlier run that is still
    // going away must not be the one that answers.
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    socket_ = (dir / ("native-" + std::to_string(getpid()))).string();
    Spawn s;
    s.argv = {"pulseaudio",
              "-n",
              "--daemonize=no",
              "--exit-idle-time=-1",
              "--use-pid-file=no",
              "-L",
              "module-null-sink",
              "-L",
              "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
    s.env = {{"HOME", dir.string()}, {"XDG_RUNTIME_DIR", dir.string()}, {"XDG_CONFIG_HOME", dir.string()}};
    s.output = (dir / "pulseaudio.log").string();
    pid_ = spawn(s);
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(100ms);
      if (run({"pactl", "info"}, {{"PULSE_SERVER", "unix:" + socket_}}) == 0) return true;
    }
    return false;
  }
  Env env() const { return {{"SDL_AUDIODRIVER", "pulseaudio"}, {"PULSE_SERVER", "unix:" + socket_}}; }

 private:
  pid_t pid_ = -1;
  std::string socket_;
};

// ---- the walkthrough -------------------------------------------------------------------------

// The key script as xdotool commands, one per token (xdotool's type and key
// take every argument after them, so they cannot be chained). An empty
// command with one argument is a pause of that many milliseconds.
std::vector<std::vector<std::string>> xdotool_keys(const std::string& script) {
  static const std::map<std::string, std::string> NAMES = {
      {"enter", "Return"}, {"esc", "Escape"},  {"backspace", "BackSpace"},
      {"tab", "Tab"},      {"space", "space"}, {"up", "Up"},
      {"down", "Down"},    {"left", "Left"},   {"right", "Right"},
      {"home", "Home"},    {"end", "End"},     {"pgup", "Prior"},
      {"pgdn", "Next"},    {"ins", "Insert"},  {"del", "Delete"},
  };
  std::vector<std::vector<std::string>> commands;
  std::vector<key_script::Token> tokens;
  std::string error;
  if (!script_tokens(script, "the walkthrough", tokens, error)) std::fprintf(stderr, "%s\n", error.c_str());
  auto key = [&](const std::string& name) { commands.push_back({"key", name}); };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const key_script::Token& t = tokens[i];
    std::string lower;
    for (char c : t.text) lower += char(std::tolower(uint8_t(c)));
    if (!t.quoted && lower == "wait" && i + 1 < tokens.size()) {
      commands.push_back({"", tokens[++i].text});
    } else if (is_script_action(t)) {
      ++i;
    } else if (t.quoted) {
      commands.push_back({"type", "--delay", "15", t.text});
    } else if (NAMES.count(lower)) {
      key(NAMES.at(lower));
    } else if (lower.size() >= 2 && lower[0] == 'f' && std::isdigit(uint8_t(lower[1]))) {
      key("F" + lower.substr(1));
    } else if (lower.rfind("ctrl-", 0) == 0 || lower.rfind("alt-", 0) == 0) {
      key((lower[0] == 'c' ? "ctrl+" : "alt+") + lower.substr(lower.find('-') + 1));
    } else if (lower.rfind("kp", 0) == 0) {
      key("KP_" + lower.substr(2));
    }
  }
  return commands;
}

struct Walk {
  bool finished = false;
  int status = -1;
  double seconds = NAN;
  double peak_mb = NAN;
};

Walk walkthrough(const Paths& p, const Display& x, const Env& extra, const std::string& script,
                 const std::string& tag) {
  Walk r;
  uint64_t t0 = monotonic_ns();
  pid_t pid = spawn(game_spawn(p, p.game, x, extra, p.work / ("walk-" + tag + ".out")));
  if (x.focus_game_window(10s).empty()) {
    stop(pid);
    return r;
  }
  for (const auto& command : xdotool_keys(script)) {
    if (command[0].empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(command[1].c_str())));
    } else {
      x.xdo(command);
    }
  }
  Exit e = wait_exit(pid, 120s);
  if (!e.exited) e = stop(pid);
  r.finished = e.exited && e.status == 0;
  r.status = e.status;
  r.seconds = double(monotonic_ns() - t0) / 1e9;
  r.peak_mb = double(e.max_rss_kb) / 1024.0;
  return r;
}

}  // namespace

int desktop(const std::string& build_dir, const std::string& walkthrough_path,
            const std::string& results_path, const std::string& parts) {
  auto wanted = [&](const char* part) { return parts.empty() || parts.find(part) != std::string::npos; };
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Results results(results_path);
  if (!have("Xvfb") || !have("xdotool")) {
    std::printf("desktop: Xvfb or xdotool missing (scripts/install-deps installs them); not measured\n");
    results.put("desktop.skipped", 1);
    return 0;
  }
  Paths p;
  fs::path build = fs::absolute(build_dir);
  p.game = build / "bin" / "veldrask";
  p.probe = build / "bin" / "veldrask-probe";
  p.demo = build / "games" / "demo";
  p.work = build / "bench-desktop";
  // Run by hand after building only this tool, every start would fail alike
  // and each part would report nothing seen; name what is missing instead.
  std::string missing;
  for (const fs::path& needed : {p.game, p.probe, p.demo / "GAME.DAT"})
    if (!fs::exists(needed)) missing += (missing.empty() ? "" : ", ") + needed.string();
  if (!missing.empty()) {
    std::printf(
        "desktop: %s not there (make build builds the game and the demo, cmake --build %s --target "
        "bench-programs the probe); not measured\n",
        missing.c_str(), build.string().c_str());
    return 1;
  }
  fs::create_directories(p.work);
  std::ifstream script_in(walkthrough_path, std::ios::binary);
  std::stringstream script;
  script << script_in.rdbuf();

  Display x;
  x.config_ = (p.work / "config").string();
  if (!x.start(p.work / "xvfb.log")) {
    std::printf("desktop: Xvfb did not start; not measured\n");
    results.put("desktop.skipped", 1);
    return 0;
  }
  const char* screen = std::getenv("VELDRASK_BENCH_SCREEN");
  std::printf("Xvfb screen %s\n", screen && *screen ? screen : "1280x1024x24");

  // The game as it starts by itself, and for comparison with SDL's OpenGL
  // renderer (Mesa's llvmpipe under Xvfb, which has no GPU).
  struct Setup {
    std::string tag;
    Env env;
    int start_runs;
  };
  const Setup setups[] = {{"default", {}, 5}, {"opengl", {{"SDL_RENDER_DRIVER", "opengl"}}, 3}};

  for (const Setup& setup : setups) {
    if (!wanted("startup")) break;
    std::vector<double> first, title, fades, exec;
    std::vector<std::pair<std::string, std::vector<double>>> steps;
    int writes = 0;
    std::string renderer;
    for (int i = 0; i < setup.start_runs; ++i) {
      StartUp s = start_up_once(p, x, setup.env, setup.tag, i);
      if (std::isnan(s.title)) continue;
      for (size_t k = 0; k < s.steps.size(); ++k) {
        if (steps.size() <= k) steps.push_back({s.steps[k].first, {}});
        steps[k].second.push_back(s.steps[k].second);
      }
      first.push_back(s.first_frame);
      title.push_back(s.title);
      fades.push_back(s.fades);
      exec.push_back(s.exec_to_main);
      writes = s.palette_writes;
      renderer = s.renderer;
    }
    if (title.empty()) {
      std::printf("start-up (%s): the probe never reached the title\n", setup.tag.c_str());
      continue;
    }
    double f = median(first), t = median(title), d = median(fades);
    std::printf("start-up, %s (renderer %s, median of %zu runs):\n", setup.tag.c_str(), renderer.c_str(),
                title.size());
    std::printf("  to the program's first code      %8.1f ms\n", median(exec));
    std::printf("  to the first presented frame     %8.1f ms\n", f);
    std::printf("  to the title fully shown         %8.1f ms\n", t);
    std::printf("    of which palette steps         %8.1f ms (%d writes; fixed: %d frames = %.1f ms)\n", d,
                writes, START_FRAMES, START_FRAMES * FRAME_MS);
    std::printf("    the rest (loading, drawing)    %8.1f ms\n", t - d);
    std::printf("  the set-up's SDL calls (the sound device waits for the first tone):\n   ");
    for (const auto& [name, times] : steps) std::printf(" %s %.1f ms", name.c_str(), median(times));
    std::printf("\n");
    results.put("startup." + setup.tag + ".first_frame_ms", f);
    results.put("startup." + setup.tag + ".title_ms", t);
    results.put("startup." + setup.tag + ".fades_ms", d);
    results.put("startup." + setup.tag + ".renderer", renderer);
    results.put("startup.fixed_fades_ms", START_FRAMES * FRAME_MS);
  }

  // Today's build against another one (VELDRASK_BENCH_BASELINE: its build
  // folder, with its veldrask-probe built), one start of each in turn.
  const char* baseline = std::getenv("VELDRASK_BENCH_BASELINE");
  if (wanted("compare") && baseline && *baseline) {
    fs::path other = fs::absolute(baseline) / "bin" / "veldrask-probe";
    struct Side {
      std::vector<double> first, exec, init, window, present;
    } sides[2];
    for (int i = 0; i < 20; ++i) {
      for (int k = 0; k < 2; ++k) {
        StartUp su = start_up_once(p, x, {}, k ? "compare-new" : "compare-old", i, k ? fs::path() : other);
        if (std::isnan(su.first_frame)) continue;
        Side& side = sides[k];
        side.first.push_back(su.first_frame);
        side.exec.push_back(su.exec_to_main);
        side.present.push_back(su.first_present);
        for (const auto& [name, t] : su.steps) {
          if (name == "SDL_Init") side.init.push_back(t);
          if (name == "SDL_CreateWindow") side.window.push_back(t);
        }
      }
    }
    std::printf(
        "start-up to the first presented frame, %s against this build, 20 runs each in turn (medians):\n",
        baseline);
    const char* names[2] = {"before", "now"};
    for (int k = 0; k < 2; ++k) {
      const Side& side = sides[k];
      double sdl = median(side.init) + median(side.window) + median(side.present);
      std::printf(
          "  %-6s %6.1f ms (of it: to the program's first code %.1f, SDL %.1f = SDL_Init %.1f + the window "
          "%.1f + the first present %.1f; %zu runs)\n",
          names[k], median(side.first), median(side.exec), sdl, median(side.init), median(side.window),
          median(side.present), side.first.size());
      std::string key = std::string("startup.compare.") + names[k];
      results.put(key + ".first_frame_ms", median(side.first));
      results.put(key + ".sdl_init_ms", median(side.init));
      results.put(key + ".sdl_ms", sdl);
    }
    double gain = (1 - median(sides[1].first) / median(sides[0].first)) * 100;
    std::printf("  the first frame comes %.0f%% sooner\n", gain);
    results.put("startup.compare.gain_pct", gain);
  }

  for (const Setup& setup : setups) {
    if (!wanted("latency")) break;
    Latency l = latency(p, x, setup.env, setup.tag);
    if (!l.ok) {
      std::printf("key to present, %s: not measured: %s\n", setup.tag.c_str(), l.failed.c_str());
      continue;
    }
    std::printf("key to present, %s (renderer %s; %zu letters, %zu other keys):\n", setup.tag.c_str(),
                l.renderer.c_str(), l.letters.size(), l.others.size());
    std::printf("  p50 %.2f ms  p99 %.2f ms  max %.2f ms; peak resident memory %.1f MB\n", median(l.letters),
                percentile(l.letters, 99), percentile(l.letters, 100), l.peak_mb);
    std::printf(
        "  before the present began: p50 %.2f ms  p99 %.2f ms; the present itself: p50 %.2f ms  p99 %.2f "
        "ms\n",
        median(l.before_present), percentile(l.before_present, 99), median(l.presents),
        percentile(l.presents, 99));
    std::string k = "latency." + setup.tag;
    results.put(k + ".p50_ms", median(l.letters));
    results.put(k + ".p99_ms", percentile(l.letters, 99));
    results.put(k + ".before_present_p99_ms", percentile(l.before_present, 99));
    results.put(k + ".present_p50_ms", median(l.presents));
    results.put(k + ".present_p99_ms", percentile(l.presents, 99));
    results.put(k + ".keys", double(l.letters.size()));
    results.put(k + ".renderer", l.renderer);
    results.put("rss." + setup.tag + ".typing_mb", l.peak_mb);
  }

  SoundServer pulse;
  bool have_pulse = (wanted("idle") || wanted("tones")) && pulse.start(p.work / "pulse");
  if ((wanted("idle") || wanted("tones")) && !have_pulse)
    std::printf(
        "PulseAudio did not start (scripts/install-deps installs it): measured with the dummy driver only\n");

  if (wanted("idle")) {
    std::printf(
        "CPU while waiting for a key, 10 s each, per cent of one core (/proc/PID/stat; schedstat) and\n"
        "wake-ups per second of all threads (schedstat):\n");
    auto show = [&](const char* label, const std::string& key, const Waiting& w) {
      std::printf("  %-46s %.2f%% (%.3f%%), %.1f wake-ups/s\n", label, w.pct, w.precise_pct, w.wake_ups);
      results.put("idle." + key + "_pct", w.pct);
      results.put("idle." + key + "_precise_pct", w.precise_pct);
      results.put("idle." + key + "_wakeups", w.wake_ups);
    };
    Idle i = idle(p, x, {}, true);
    show("title", "title", i.title);
    show("game", "game", i.game);
    Idle d = idle(p, x, {{"SDL_AUDIODRIVER", "dummy"}}, true, true);
    show("title, SDL's dummy sound driver, after a beep", "title_dummy", d.title);
    show("game, SDL's dummy sound driver, after a beep", "game_dummy", d.game);
    if (have_pulse) {
      Idle a = idle(p, x, pulse.env(), true, true);
      show("title, PulseAudio's null sink, after a beep", "title_pulse", a.title);
      show("game, PulseAudio's null sink, after a beep", "game_pulse", a.game);
    }
  }

  if (wanted("tones")) {
    std::vector<std::pair<std::string, Env>> drivers = {{"dummy", {{"SDL_AUDIODRIVER", "dummy"}}}};
    if (have_pulse) drivers.push_back({"pulse", pulse.env()});
    std::printf("a beep after a silence, from the game's tone_on to the first audio buffer carrying it:\n");
    for (const auto& [tag, env] : drivers) {
      Tones t = tones(p, x, env, tag, 10);
      if (t.latency.empty()) {
        std::printf("  %s: no tone heard%s%s\n", tag.c_str(), t.failed.empty() ? "" : ": ", t.failed.c_str());
        continue;
      }
      std::printf(
          "  %-6s %zu of %d beeps heard: p50 %.2f ms, max %.2f ms; largest of the first 48 samples %.4f of "
          "full "
          "scale\n",
          tag.c_str(), t.latency.size(), t.started, median(t.latency), percentile(t.latency, 100),
          percentile(t.peak, 100));
      results.put("tone." + tag + ".beeps", double(t.started));
      results.put("tone." + tag + ".lost", double(t.started - int(t.latency.size())));
      results.put("tone." + tag + ".p50_ms", median(t.latency));
      results.put("tone." + tag + ".max_ms", percentile(t.latency, 100));
      results.put("tone." + tag + ".first_peak", percentile(t.peak, 100));
    }
  }

  // The whole demo as a player goes through it (the OpenGL renderer's
  // memory shows in its latency run above).
  if (wanted("walk")) {
    Walk w = walkthrough(p, x, {}, script.str(), "default");
    std::string how = w.finished ? "finished" : "did not finish (status " + std::to_string(w.status) + ")";
    std::printf("walkthrough of the demo: %s in %.1f s, peak resident memory %.1f MB\n", how.c_str(),
                w.seconds, w.peak_mb);
    if (w.finished) results.put("rss.default.walkthrough_mb", w.peak_mb);
  }
  return 0;
}

}  // namespace bench
