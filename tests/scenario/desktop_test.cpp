// The desktop program in a real window: veldrask under a virtual X server,
// keys typed with xdotool, the window read back with ImageMagick's import.
// The same keys go through veldrask-replay first; each of its snapshots is
// what the window must come to show before the next key is sent, so the
// two backends are held to one behaviour. Skipped where the tools are
// missing. Every wait is a poll with a generous limit, so a loaded machine
// makes the test slower, not flaky.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <thread>

#include "scenario/scenario.h"

using namespace scenario;
using namespace std::chrono_literals;

namespace {

bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// The window's picture at 320x200: each pixel sampled at its centre in the
// scaled window (the window opens at a whole multiple of 320x240).
Image unscaled(const Image& shot) {
  Image out;
  if (shot.empty()) return out;
  out.width = 320;
  out.height = 200;
  out.rgb.resize(3 * 64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int sx = (2 * x + 1) * shot.width / 640, sy = (2 * y + 1) * shot.height / 400;
      for (int c = 0; c < 3; ++c)
        out.rgb[size_t(3 * (y * 320 + x) + c)] = shot.rgb[size_t(3 * (sy * shot.width + sx) + c)];
    }
  return out;
}

int differing(const Image& a, const Image& b) {
  if (a.empty() || b.empty()) return 64000;
  int n = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) n += a.dac_colour(x, y) != b.dac_colour(x, y);
  return n;
}

// veldrask under xvfb-run, in a process group of its own so that a test
// that fails can end it and everything it started.
class Desktop {
 public:
  Desktop(const fs::path& game_dir, const fs::path& scratch) : scratch_(scratch) {
    // xvfb-run -a can lose a race for a display number to another X server
    // starting at the same moment; it then fails at once, and we try again.
    for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
      start(game_dir);
      const auto limit = std::chrono::steady_clock::now() + 60s;
      while (display_.empty() && std::chrono::steady_clock::now() < limit && running()) {
        std::this_thread::sleep_for(100ms);
        read_environment();
      }
      if (display_.empty()) stop();
    }
  }
  ~Desktop() { stop(); }

  bool ready() const { return !display_.empty(); }

  // A command of the X tools on our display, with its status.
  int x(const std::string& command) const {
    const std::string line = "DISPLAY=" + display_ + " XAUTHORITY=" + shell_quoted(xauthority_) +
                             " timeout 60 " + command + " >>" + shell_quoted(scratch_ / "x.log") + " 2>&1";
    return std::system(line.c_str());
  }

  bool find_window() {
    const fs::path id = scratch_ / "window.txt";
    const std::string line = "DISPLAY=" + display_ + " XAUTHORITY=" + shell_quoted(xauthority_) +
                             " timeout 60 xdotool search --sync --name '^Veldrask$' >" + shell_quoted(id);
    if (std::system(line.c_str()) != 0) return false;
    std::istringstream(read_file(id)) >> window_;
    // Without a window manager the window must be given the focus itself.
    return !window_.empty() && x("xdotool windowfocus --sync " + window_) == 0;
  }

  // Polls the window until it shows expected; the number of pixels that
  // still differ at the limit.
  int wait_for(const Image& expected) const {
    const fs::path shot = scratch_ / "shot.png";
    int differ = 64000;
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < limit) {
      if (x("import -window " + window_ + " " + shell_quoted(shot)) == 0) {
        differ = differing(unscaled(read_png(shot)), expected);
        if (differ == 0) break;
      }
      std::this_thread::sleep_for(250ms);
    }
    return differ;
  }

  // The exit status of veldrask, or -1 when it has not ended in time.
  int wait_exit() {
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < limit) {
      if (!running()) return status_;
      std::this_thread::sleep_for(100ms);
    }
    return -1;
  }

  std::string log() const { return read_file(scratch_ / "x.log") + read_file(scratch_ / "veldrask.txt"); }

 private:
  void start(const fs::path& game_dir) {
    const fs::path env = scratch_ / "env.txt";
    const std::string script = "{ echo \"$DISPLAY\"; echo \"$XAUTHORITY\"; } >" +
                               shell_quoted(scratch_ / "env.tmp") + " && mv " +
                               shell_quoted(scratch_ / "env.tmp") + " " + shell_quoted(env) + " && cd " +
                               shell_quoted(game_dir) + " && exec " + shell_quoted(bin("veldrask"));
    const std::string out = (scratch_ / "veldrask.txt").string();
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      // The game writes its autosave after every command; never among the
      // saves of whoever runs the tests.
      setenv("VELDRASK_SAVE_DIR", (scratch_ / "saves").c_str(), 1);
      // Sound is not looked at here; a machine without a sound server must
      // not slow the start.
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      // Under the address sanitizer, the X11 libraries SDL loads leave
      // allocations behind at exit that are not the program's own.
      const char* asan = getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
      FILE* f = std::freopen(out.c_str(), "w", stdout);
      if (f) dup2(fileno(f), 2);
      execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid_, pid_);
  }

  void read_environment() {
    std::istringstream env(read_file(scratch_ / "env.txt"));
    std::string display, xauthority;
    if (std::getline(env, display) && std::getline(env, xauthority) && !display.empty()) {
      display_ = display;
      xauthority_ = xauthority;
    }
  }

  bool running() {
    if (pid_ <= 0) return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == 0) return true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    pid_ = 0;
    return false;
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int raw;
    waitpid(pid_, &raw, 0);
    pid_ = 0;
  }

  fs::path scratch_;
  pid_t pid_ = 0;
  int status_ = -1;
  std::string display_, xauthority_, window_;
};

}  // namespace

TEST(Desktop, TheSameKeysInAWindowEndWithAConfirmedExit) {
  for (const char* tool : {"xvfb-run", "xdotool", "import"})
    if (!have(tool)) GTEST_SKIP() << tool << " is not installed";

  Game game("screens");
  Player player(game);
  // The keys, each group followed by the snapshot the window must match.
  struct Step {
    const char* xdotool;  // what to send before the screen is compared
    const char* replay;
  } steps[] = {
      {nullptr, "snap title"},
      {"key Return", "Enter snap room"},
      {"type --delay 80 'look key'", "\"look key\" snap typed"},
      {"key Return", "Enter snap reply"},
      {"key F5", "F5 snap inventory"},
      {"key Escape", "Esc snap closed"},
      {"key F10", "F10 snap confirm"},
      {"type y", "\"y\""},
  };
  std::string keys;
  for (const Step& s : steps) keys += std::string(s.replay) + "\n";
  const Replay r = player.play(keys);
  ASSERT_EQ(r.status, 0) << r.err;

  TempDir scratch;
  Desktop desktop(game.dir(), scratch.path());
  ASSERT_TRUE(desktop.ready()) << "xvfb-run did not start veldrask\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window()) << desktop.log();
  for (const Step& s : steps) {
    if (s.xdotool) {
      ASSERT_EQ(desktop.x(std::string("xdotool ") + s.xdotool), 0) << s.xdotool << "\n" << desktop.log();
    }
    const std::string replay = s.replay;
    const size_t snap = replay.find("snap ");
    if (snap == std::string::npos) continue;
    const std::string name = replay.substr(snap + 5);
    EXPECT_EQ(desktop.wait_for(r.snap(name)), 0) << "pixels that differ from the replay's " << name;
  }
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}
