// A game in a real window: an X server of its own (Xvfb), the game started
// as a child process, keys sent with xdotool and the window looked at with
// ImageMagick's import. Used by the Linux window test and by the Windows
// player's test under Wine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

#include "demo_support.h"

namespace demo_test {

using namespace std::chrono_literals;

inline bool have(const char* program) {
  return run(std::string("command -v ") + program + " >/dev/null").status == 0;
}

// A child process started with fork and exec, with extra environment
// variables, its output in a log file; stopped when it goes.
class Child {
 public:
  using Env = std::vector<std::pair<std::string, std::string>>;

  Child(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& log, const Env& env = {},
        int keep_fd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      // Nothing of the test's own open files goes to the child but the one
      // it is meant to have.
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep_fd) close(fd);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // The exit status once the process has ended within the time given, or -1.
  int wait_exit(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }

  void stop() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      exited_ = true;
    }
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

// An X server of its own. Xvfb picks a free display number itself and
// says which once it accepts connections, so tests running side by side
// never meet on one display.
class XServer {
 public:
  explicit XServer(const fs::path& log) {
    int fds[2];
    if (pipe(fds) != 0) return;
    xvfb_ =
        std::make_unique<Child>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]),
                                                         "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                                fs::path(), log, Child::Env{}, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }

  // Empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<Child> xvfb_;
  std::string display_;
};

// Mean brightness (0..255) of a PNG screenshot, -1 when it cannot be read.
inline double brightness(const fs::path& png) {
  std::vector<uint8_t> file = read_file(png);
  spng_ctx* ctx = spng_ctx_new(0);
  double mean = -1;
  size_t size = 0;
  if (ctx && spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0 && size > 0) {
    std::vector<uint8_t> px(size);
    if (spng_decode_image(ctx, px.data(), size, SPNG_FMT_RGBA8, 0) == 0) {
      double sum = 0;
      for (size_t i = 0; i < size; i += 4) sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
      mean = sum / double(size / 4);
    }
  }
  spng_ctx_free(ctx);
  return mean;
}

class Window {
 public:
  explicit Window(std::string display) : display_(std::move(display)) {}

  bool find(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      Result r = run(x("xdotool search --name '^Veldrask$'"));
      if (r.status == 0 && !r.output.empty()) {
        id_ = r.output.substr(0, r.output.find('\n'));
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  void keys(const std::string& args) {
    run(x("xdotool windowfocus --sync " + id_));
    run(x("xdotool " + args));
  }

  // Waits until the window shows a picture that passes the test, and
  // returns its brightness (or the last one seen).
  template <class Test>
  double shot_until(const fs::path& png, Test ok, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    double b = -1;
    while (std::chrono::steady_clock::now() < end) {
      run(x("import -window " + id_ + " " + quoted(png)));
      b = brightness(png);
      if (ok(b)) {
        // let a fade that is still under way finish, then take the final look
        std::this_thread::sleep_for(1500ms);
        run(x("import -window " + id_ + " " + quoted(png)));
        return brightness(png);
      }
      std::this_thread::sleep_for(200ms);
    }
    return b;
  }

 private:
  std::string x(const std::string& command) const { return "DISPLAY=" + display_ + " " + command; }
  std::string display_;
  std::string id_;
};

// The demo played in a window on `display` from the title to a confirmed
// exit: the title shows, Enter starts the game and its first screen fades
// in, a command is typed, the inventory opens and closes, and F10 Y leaves.
// The game runs as `argv` in `game_dir` with `env`; returns its exit status
// (-1 when it did not end), and its output in `log`.
inline int play_title_to_exit(const std::string& display, const std::vector<std::string>& argv,
                              const fs::path& game_dir, const Child::Env& env, const fs::path& work,
                              std::string& log) {
  Child::Env with_display = env;
  with_display.emplace_back("DISPLAY", display);
  Child game(argv, game_dir, work / "game.log", with_display);
  EXPECT_TRUE(game.started());
  Window w(display);
  bool found = w.find(90s);
  EXPECT_TRUE(found) << "no window titled Veldrask";
  int status = -1;
  if (found) {
    // the title: the keep under the moon and the menu
    double title = w.shot_until(
        work / "title.png", [](double b) { return b > 4; }, 60s);
    EXPECT_GT(title, 4) << "the title screen stays black";

    // START GAME: the title fades out and the cell fades in, lighter than
    // the night sky of the title
    w.keys("key Return");
    double cell = w.shot_until(
        work / "cell.png", [&](double b) { return b > title * 1.3; }, 60s);
    EXPECT_GT(cell, title * 1.3) << "the first screen did not appear (brightness " << cell << ")";

    w.keys("type --delay 40 'look around'");
    w.keys("key Return");
    w.keys("key F5");  // the inventory...
    std::this_thread::sleep_for(300ms);
    w.keys("key Escape");  // ...closes on any key
    std::this_thread::sleep_for(300ms);
    w.keys("key F10");  // leave: the exit confirmation
    std::this_thread::sleep_for(300ms);
    w.keys("key y");
    status = game.wait_exit(60s);
  }
  std::vector<uint8_t> text = read_file(work / "game.log");
  log.assign(text.begin(), text.end());
  return status;
}

}  // namespace demo_test
