// The desktop game in a real window: a virtual X server (Xvfb) of the test's
// own, veldrask started on it in a game folder, and the X tools that type
// into the window (xdotool) and take its picture (ImageMagick's import).
// Every wait is a poll with a generous limit, so a loaded machine makes a
// test slower, not flaky.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "art.h"
#include "diag.h"
#include "support/files.h"
#include "support/shell.h"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test_support::shell_quoted;

// How long any wait here may take before the test gives up: far beyond what
// a loaded two-core machine needs, and paid only by a test that fails.
inline constexpr std::chrono::milliseconds LIMIT = 90s;

// The first of the programs the window tests need that is not installed, or
// empty when all are (scripts/install-deps installs them).
inline std::string missing_x_tool() {
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (!test_support::installed(tool)) return tool;
  }
  return "";
}

// Polls ok until it holds; false when it still does not at LIMIT.
inline bool until(const std::function<bool()>& ok) {
  const auto end = std::chrono::steady_clock::now() + LIMIT;
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return ok();
}

// The RGB pixels of a PNG screenshot; empty when it cannot be read. The
// pixels, not the file: import writes the time into it.
inline std::vector<uint8_t> rgb(const fs::path& png) {
  try {
    return kit::read_png(png.string()).rgb;
  } catch (const kit::Failure&) {
    return {};
  }
}

// Mean brightness (0..255) of a PNG screenshot, -1 when it cannot be read.
// Judging a window by it keeps a test working when the art changes.
inline double brightness(const fs::path& png) {
  const std::vector<uint8_t> px = rgb(png);
  if (px.empty()) return -1;
  double sum = 0;
  for (size_t i = 0; i < px.size(); i += 3) sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
  return sum / double(px.size() / 3);
}

// A program in a process group of its own, its output in a log file; the
// group is ended with the object, so that a test that fails leaves nothing
// running.
class Child {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // Of the test's open files the program keeps only keep_fd; its standard
  // input is the test's, its output and errors go to the log. A variable of
  // env with an empty value is taken out of the program's environment.
  Child(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& log,
        const Environment& env = {}, int keep_fd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd) close(fd);
      for (const auto& [name, value] : env) {
        if (value.empty())
          unsetenv(name.c_str());
        else
          setenv(name.c_str(), value.c_str(), 1);
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);
  }
  ~Child() {
    if (running()) {
      kill(-pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  bool running() {
    if (pid_ <= 0 || exited_) return false;
    if (waitpid(pid_, &raw_, WNOHANG) == 0) return true;
    exited_ = true;
    return false;
  }

  // For a test's message: how the program ended, if it has.
  std::string ending() {
    if (running()) return "still running";
    if (!exited_) return "not started";
    if (WIFSIGNALED(raw_)) return "ended by signal " + std::to_string(WTERMSIG(raw_));
    return "exited with " + std::to_string(WEXITSTATUS(raw_));
  }

  // The exit status once the program has ended within LIMIT, or -1.
  int wait_exit() {
    return !until([&] { return !running(); }) || !WIFEXITED(raw_) ? -1 : WEXITSTATUS(raw_);
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int raw_ = 0;
};

// Xvfb on a display number it picks itself (-displayfd), so that tests and
// other X servers starting at the same moment cannot race for one. Without
// -noreset the server resets whenever its last client leaves, and drops a
// connection still being set up at that moment: an xdotool poll ending just
// as the game connects left the game with "x11 not available" about once in
// a hundred starts.
class XServer {
 public:
  explicit XServer(const fs::path& scratch) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                             "1024x768x24", "-nolisten", "tcp", "-noreset"},
                    "", scratch / "xvfb.log", Child::Environment{}, fds[1]);
    close(fds[1]);
    // Xvfb writes the number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, int(LIMIT.count())) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }

  // Empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  std::optional<Child> server_;
  std::string display_;
};

// veldrask in game_dir on an X server of its own; scratch takes the logs and
// the screenshots, and the player's settings, pictures and cache, so that
// Desktops one after another on the same scratch see what the last one left.
class Desktop {
 public:
  Desktop(const fs::path& game_dir, const fs::path& scratch)
      : Desktop(game_dir, scratch, {std::string(VELDRASK_BIN_DIR) + "/veldrask"},
                linux_environment(scratch)) {}

  // veldrask under a window manager (openbox), which frames the window and
  // places the frame where the program asks; the game starts once the
  // manager has taken the screen.
  struct WithWindowManager {};
  Desktop(const fs::path& game_dir, const fs::path& scratch, WithWindowManager)
      : scratch_(scratch), server_(scratch) {
    if (server_.display().empty()) return;
    // openbox runs its startup command once it manages the screen; the
    // property it sets on the root comes earlier, while it is still starting.
    const fs::path ready = scratch / "wm-ready";
    manager_.emplace(std::vector<std::string>{"openbox", "--startup", "touch " + shell_quoted(ready)}, "",
                     scratch / "openbox.log",
                     Child::Environment{{"DISPLAY", server_.display()},
                                        // its configuration and session files in the test's folder
                                        {"HOME", scratch.string()},
                                        {"XDG_CONFIG_HOME", (scratch / "config").string()},
                                        {"XDG_CACHE_HOME", (scratch / "cache").string()},
                                        {"XDG_DATA_HOME", (scratch / "data").string()}});
    until([&] { return !manager_->running() || fs::exists(ready); });
    // Even then a window mapped while openbox finishes starting may be lost
    // (seen on a loaded machine: SDL then waits for ever for the game's window
    // to show). A small window of the X tools' goes first, mapped again until
    // openbox has framed it.
    const fs::path tree = scratch / "probe.txt";
    until([&] {
      Child probe({"xmessage", "-title", "framing-probe", "probe"}, "", scratch / "probe.log",
                  Child::Environment{{"DISPLAY", server_.display()}});
      const auto end = std::chrono::steady_clock::now() + 5s;
      while (std::chrono::steady_clock::now() < end && manager_->running() && probe.running()) {
        if (x("xwininfo -tree -name framing-probe", tree) == 0) {
          const std::string t = test_support::read_file(tree);
          const size_t parent = t.find("Parent window id");
          if (parent != std::string::npos &&
              t.substr(parent, t.find('\n', parent) - parent).find("(the root window)") == std::string::npos)
            return true;
        }
        std::this_thread::sleep_for(50ms);
      }
      return !manager_->running();
    });
    Child::Environment env = linux_environment(scratch);
    env.emplace_back("DISPLAY", server_.display());
    game_.emplace(std::vector<std::string>{std::string(VELDRASK_BIN_DIR) + "/veldrask"}, game_dir,
                  scratch / "veldrask.log", env);
  }

  // Another program that opens a window titled Veldrask (the Windows player
  // under Wine), with env beside DISPLAY.
  Desktop(const fs::path& game_dir, const fs::path& scratch, const std::vector<std::string>& argv,
          Child::Environment env)
      : scratch_(scratch), server_(scratch) {
    if (server_.display().empty()) return;
    env.emplace_back("DISPLAY", server_.display());
    game_.emplace(argv, game_dir, scratch / "veldrask.log", env);
  }

  // What veldrask runs with in these tests, beside DISPLAY.
  static Child::Environment linux_environment(const fs::path& scratch) {
    // Under the address sanitizer, the X11 and D-Bus libraries that SDL loads
    // leave allocations behind at exit that are not the program's own; the
    // headless tests check the engine's memory. Sound is not looked at here,
    // and a machine without a sound server must not slow the start.
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {{"SDL_VIDEODRIVER", "x11"},
            {"SDL_AUDIODRIVER", "dummy"},
            // the player's own settings and pictures stay out of the test
            {"XDG_CONFIG_HOME", (scratch / "config").string()},
            {"XDG_DATA_HOME", (scratch / "data").string()},
            {"XDG_CACHE_HOME", (scratch / "cache").string()},
            // without a runtime folder, what would go there goes to the cache
            {"XDG_RUNTIME_DIR", ""},
            {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0"}};
  }

  bool ready() const { return game_ && game_->started(); }

  // Waits for the window with that title (letters, digits and spaces: it
  // goes into a pattern as it is).
  bool find_window(const std::string& title = "Veldrask") {
    const fs::path id = scratch_ / "window.txt";
    const auto end = std::chrono::steady_clock::now() + LIMIT;
    while (std::chrono::steady_clock::now() < end) {
      // Only once it is mapped: a window not yet viewable cannot take the
      // focus that keys() gives it.
      if (x("xdotool search --onlyvisible --name '^" + title + "$'", id) == 0) {
        std::istringstream(test_support::read_file(id)) >> window_;
        if (!window_.empty()) return true;
      }
      // a program that has ended opens no window: say so now, not at the limit
      if (!game_ || !game_->running()) return false;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // Runs xdotool with args once the window has the focus, which no window
  // manager gives it here; the status of xdotool.
  int keys(const std::string& args) {
    x("xdotool windowfocus --sync " + window_);
    return x("xdotool " + args);
  }

  // Writes the window's picture to png; false when import failed.
  bool shot(const fs::path& png) { return x("import -window " + window_ + " " + shell_quoted(png)) == 0; }

  // Waits until the window shows a picture whose brightness passes ok, and
  // returns the brightness of the picture it settles on (or of the last one
  // seen at the limit).
  template <class Test>
  double shot_until(const fs::path& png, Test ok) {
    const auto end = std::chrono::steady_clock::now() + LIMIT;
    double b = -1;
    while (std::chrono::steady_clock::now() < end) {
      shot(png);
      b = brightness(png);
      if (ok(b)) {
        settle(png);
        return brightness(png);
      }
      std::this_thread::sleep_for(200ms);
    }
    return b;
  }

  // Waits until the window's picture has stayed the same for a second, so
  // that a fade or a reply being printed has ended however slowly the
  // machine runs the game, and leaves that picture in png; false when it
  // still changed at the limit.
  bool settle(const fs::path& png) {
    const auto end = std::chrono::steady_clock::now() + LIMIT;
    std::vector<uint8_t> last;
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      const auto at = std::chrono::steady_clock::now();
      std::vector<uint8_t> now = shot(png) ? rgb(png) : std::vector<uint8_t>{};
      if (now.empty() || now != last) {
        last = std::move(now);
        since = at;
      } else if (at - since >= 1s) {
        return true;
      }
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }

  // The window's title, empty when there is no window.
  std::string title() {
    const fs::path out = scratch_ / "title.txt";
    if (x("xdotool getwindowname " + window_, out) != 0) return "";
    const std::string t = test_support::read_file(out);
    return t.substr(0, t.find('\n'));
  }

  // Waits for the window's title to be want, or with prefix only to start
  // with it.
  bool title_becomes(const std::string& want, bool prefix = false) {
    return until([&] {
      const std::string t = title();
      return prefix ? t.rfind(want, 0) == 0 : t == want;
    });
  }

  // Drops files on the window as a file manager does, through the X
  // server's drag and drop (tests/e2e/xdnd); the status of xdnd-drop.
  int drop(const std::vector<fs::path>& files) {
    std::string line = shell_quoted(std::string(VELDRASK_BIN_DIR) + "/xdnd-drop") + " " + window_;
    for (const fs::path& f : files) line += " " + shell_quoted(f);
    return x(line);
  }

  // What veldrask printed, and nothing of the X tools'.
  std::string output() const { return test_support::read_file(scratch_ / "veldrask.log"); }

  // The exit status of veldrask, or -1 when it has not ended within LIMIT.
  int wait_exit() { return ready() ? game_->wait_exit() : -1; }

  // How the game ended and what the server, the X tools and it printed.
  std::string log() {
    std::string all = "veldrask: " + (game_ ? game_->ending() : std::string("not started")) + "\n";
    // the windows on the server as they stand, with their names
    if (!server_.display().empty()) x("xwininfo -root -tree", scratch_ / "windows.txt");
    for (const char* name : {"xvfb.log", "x.log", "openbox.log", "windows.txt", "veldrask.log"}) {
      all += std::string("---- ") + name + "\n" + test_support::read_file(scratch_ / name);
    }
    return all;
  }

 private:
  // An X tool on our display, its output to `out` or else to the log.
  int x(const std::string& command, const fs::path& out = {}) const {
    const std::string to = out.empty() ? ">>" + shell_quoted(scratch_ / "x.log")
                                       : ">" + shell_quoted(out) + " 2>>" + shell_quoted(scratch_ / "x.log");
    const std::string line =
        "DISPLAY=" + server_.display() + " timeout 60 " + command + " " + to + (out.empty() ? " 2>&1" : "");
    const int raw = std::system(line.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  fs::path scratch_;
  XServer server_;
  std::optional<Child> manager_;
  std::optional<Child> game_;
  std::string window_;
};

}  // namespace e2e
