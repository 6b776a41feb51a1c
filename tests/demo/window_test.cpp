// The demo in a real window: veldrask under Xvfb, keys sent with xdotool,
// the window looked at with ImageMagick's import. Skipped where those
// programs are missing (scripts/install-deps installs them).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "demo_support.h"

using namespace demo_test;
using namespace std::chrono_literals;

namespace {

bool have(const char* program) {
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
        // The game writes its autosave after every command; never among the
        // saves of whoever runs the tests.
        setenv("VELDRASK_SAVE_DIR", (log.parent_path() / "saves").c_str(), 1);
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

// The RGBA pixels of a PNG screenshot; empty when it cannot be read.
std::vector<uint8_t> rgba(const fs::path& png) {
  std::vector<uint8_t> file = read_file(png), px;
  spng_ctx* ctx = spng_ctx_new(0);
  size_t size = 0;
  if (ctx && spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0 && size > 0) {
    px.resize(size);
    if (spng_decode_image(ctx, px.data(), size, SPNG_FMT_RGBA8, 0) != 0) px.clear();
  }
  spng_ctx_free(ctx);
  return px;
}

// Mean brightness (0..255) of a PNG screenshot, -1 when it cannot be read.
double brightness(const fs::path& png) {
  const std::vector<uint8_t> px = rgba(png);
  if (px.empty()) return -1;
  double sum = 0;
  for (size_t i = 0; i < px.size(); i += 4) sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
  return sum / double(px.size() / 4);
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

  const std::string& id() const { return id_; }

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

// A game played, saved with F7, left, and loaded again from the title.
TEST(DemoWindow, StartsPlaysSavesLeavesAndLoadsAgainInARealWindow) {
  if (!have("Xvfb") || !have("xdotool") || !have("import")) {
    GTEST_SKIP() << "Xvfb, xdotool or ImageMagick missing (scripts/install-deps installs them)";
  }
  int n = 57;
  for (; n < 120; ++n) {
    struct stat st;
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
    if (stat(lock.c_str(), &st) != 0 && stat(sock.c_str(), &st) != 0) break;
  }
  std::string display = ":" + std::to_string(n);
  TempDir tmp;
  Child xvfb({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, "",
             tmp.path() / "xvfb.log", "");
  ASSERT_TRUE(xvfb.started());
  bool up = false;
  for (int i = 0; i < 100 && !up; ++i) {
    std::this_thread::sleep_for(100ms);
    up = run("DISPLAY=" + display + " xdotool getmouselocation >/dev/null").status == 0;
  }
  ASSERT_TRUE(up) << "Xvfb did not start on " << display;

  auto game = std::make_unique<Child>(std::vector<std::string>{(bin_dir / "veldrask").string()}, demo_dir,
                                      tmp.path() / "veldrask.log", display);
  ASSERT_TRUE(game->started());
  Window w(display);
  ASSERT_TRUE(w.find(90s)) << "no window titled Veldrask";

  // the title: the keep under the moon and the menu
  double title = w.shot_until(
      tmp.path() / "title.png", [](double b) { return b > 4; }, 60s);
  EXPECT_GT(title, 4) << "the title screen stays black";

  // START GAME: the title fades out and the cell fades in, lighter than the
  // night sky of the title
  w.keys("key Return");
  double cell = w.shot_until(
      tmp.path() / "cell.png", [&](double b) { return b > title * 1.3; }, 60s);
  EXPECT_GT(cell, title * 1.3) << "the first screen did not appear (brightness " << cell << ")";

  w.keys("type --delay 40 'look around'");
  w.keys("key Return");
  w.keys("key F5");  // the inventory...
  std::this_thread::sleep_for(300ms);
  w.keys("key Escape");  // ...closes on any key
  std::this_thread::sleep_for(1000ms);
  run("DISPLAY=" + display + " import -window " + w.id() + " " + quoted(tmp.path() / "played.png"));
  w.keys("key F7");  // the slots
  std::this_thread::sleep_for(300ms);
  w.keys("key 1");  // saved, a moment's confirmation, and back
  std::this_thread::sleep_for(1500ms);
  w.keys("key F10");  // leave: the exit confirmation
  std::this_thread::sleep_for(300ms);
  w.keys("key y");
  std::vector<uint8_t> log;
  int status = game->wait_exit(60s);
  log = read_file(tmp.path() / "veldrask.log");
  EXPECT_EQ(status, 0) << std::string(log.begin(), log.end());

  // Again: LOAD GAME on the title and slot 1 bring the game back as it was.
  game = std::make_unique<Child>(std::vector<std::string>{(bin_dir / "veldrask").string()}, demo_dir,
                                 tmp.path() / "veldrask2.log", display);
  Window again(display);
  ASSERT_TRUE(again.find(90s)) << "no window the second time";
  again.shot_until(
      tmp.path() / "title2.png", [](double b) { return b > 4; }, 60s);
  again.keys("key Down");
  again.keys("key Return");
  std::this_thread::sleep_for(300ms);
  again.keys("key 1");
  const std::vector<uint8_t> played = rgba(tmp.path() / "played.png");
  ASSERT_FALSE(played.empty());
  again.shot_until(
      tmp.path() / "loaded.png", [&](double) { return rgba(tmp.path() / "loaded.png") == played; }, 30s);
  EXPECT_TRUE(rgba(tmp.path() / "loaded.png") == played) << "the loaded game does not look as it was saved";
  again.keys("key F10");
  std::this_thread::sleep_for(300ms);
  again.keys("key y");
  EXPECT_EQ(game->wait_exit(60s), 0);
}

}  // namespace
