// The demo's window tests: veldrask under Xvfb, keys sent with xdotool, the
// window looked at with ImageMagick's import. The tests skip where those
// programs are missing (scripts/install-deps installs them).
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "demo_support.h"

namespace demo_test {

using namespace std::chrono_literals;

inline bool have(const char* program) {
  return run(std::string("command -v ") + program + " >/dev/null").status == 0;
}

// A child process started with fork and exec, stopped when it goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& log,
        const std::string& display) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
      FILE* out = std::fopen(log.c_str(), "w");
      if (out) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
      }
      if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The player's own settings and pictures stay out of the test.
        setenv("XDG_CONFIG_HOME", (log.parent_path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (log.parent_path() / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (log.parent_path() / "cache").c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        // Under the address sanitizer, the X11 and D-Bus libraries that SDL
        // loads leave allocations behind at exit that the engine does not own;
        // the headless tests check the engine's own memory.
        const char* asan = getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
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

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

// Mean brightness (0..255) of a PNG screenshot, -1 when it cannot be read.
inline double brightness(const fs::path& png) {
  std::string bytes = read_file(png);
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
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

  std::string title() const {
    Result r = run(x("xdotool getwindowname " + id_));
    return r.output.substr(0, r.output.find('\n'));
  }

  // Waits for the window's title, or only for its start with prefix.
  bool title_becomes(const std::string& want, std::chrono::milliseconds limit, bool prefix = false) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::string t = title();
      if (prefix ? t.rfind(want, 0) == 0 : t == want) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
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

inline bool have_window_tools() { return have("Xvfb") && have("xdotool") && have("import"); }

// An Xvfb of its own, stopped with the object. The server picks a free
// display number itself (-displayfd): tests that run at the same time must
// not both take the first free lock file they see.
class VirtualScreen {
 public:
  explicit VirtualScreen(const fs::path& log) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      FILE* out = std::fopen(log.c_str(), "w");
      if (out) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
      }
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             (char*)nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    for (int i = 0; i < 100 && !up_; ++i) {
      up_ = run("DISPLAY=" + name_ + " xdotool getmouselocation >/dev/null").status == 0;
      if (!up_) std::this_thread::sleep_for(100ms);
    }
  }
  ~VirtualScreen() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  bool up() const { return up_; }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  bool up_ = false;
};

}  // namespace demo_test
