// veldrask --speak in a real window, with a stand-in for speech-dispatcher:
// a small SSIP server on a socket of the test's own, which the game reaches
// through SPEECHD_ADDRESS, answers every command as the real one would and
// writes down what it is asked to say and to cancel. No sound device is
// needed.
#include <gmock/gmock.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "e2e/x_window.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class FakeSpeechServer {
 public:
  explicit FakeSpeechServer(const fs::path& socket_path) {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    listening_ = listener_ >= 0 && socket_path.string().size() < sizeof address.sun_path &&
                 bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(listener_, 1) == 0;
    if (listening_) thread_ = std::thread([this] { serve(); });
  }
  ~FakeSpeechServer() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  FakeSpeechServer(const FakeSpeechServer&) = delete;
  FakeSpeechServer& operator=(const FakeSpeechServer&) = delete;

  bool listening() const { return listening_; }

  // What was said ("say TEXT") and cancelled ("cancel"), in order.
  std::vector<std::string> heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

  // Polls until heard() has more than count entries and the last satisfies
  // done; returns everything heard by then.
  template <typename Done>
  std::vector<std::string> wait_for(size_t count, Done done) {
    const auto limit = std::chrono::steady_clock::now() + e2e::LIMIT;
    std::vector<std::string> now = heard();
    while (!(now.size() > count && done(now.back())) && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(50ms);
      now = heard();
    }
    return now;
  }

 private:
  void record(std::string event) {
    std::lock_guard<std::mutex> lock(mutex_);
    heard_.push_back(std::move(event));
  }

  // Waits for the next bytes; false once the game has gone or the test ends.
  bool receive(int fd, std::string& buffer) {
    while (!stopping_) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer.append(chunk, size_t(n));
      return true;
    }
    return false;
  }

  static void reply(int fd, const std::string& text) {
    const std::string line = text + "\r\n";
    [[maybe_unused]] ssize_t n = write(fd, line.data(), line.size());
  }

  // The text of a message: lines end in CR LF, a leading dot is doubled,
  // and a line of one dot ends it.
  static std::string unescaped(const std::string& data) {
    std::string text;
    size_t start = 0;
    while (start <= data.size()) {
      size_t end = data.find("\r\n", start);
      if (end == std::string::npos) end = data.size();
      std::string line = data.substr(start, end - start);
      if (line.rfind("..", 0) == 0) line.erase(0, 1);
      if (!text.empty()) text += '\n';
      text += line;
      start = end + 2;
    }
    return text;
  }

  void serve() {
    int fd = -1;
    while (!stopping_ && fd < 0) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) fd = accept(listener_, nullptr, nullptr);
    }
    if (fd < 0) return;
    std::string buffer;
    bool in_message = false;
    int messages = 0;
    for (;;) {
      if (in_message) {
        const size_t end = buffer.find("\r\n.\r\n");
        if (end == std::string::npos) {
          if (!receive(fd, buffer)) break;
          continue;
        }
        record("say " + unescaped(buffer.substr(0, end)));
        buffer.erase(0, end + 5);
        in_message = false;
        reply(fd, "225-" + std::to_string(++messages));
        reply(fd, "225 OK MESSAGE QUEUED");
        continue;
      }
      const size_t end = buffer.find("\r\n");
      if (end == std::string::npos) {
        if (!receive(fd, buffer)) break;
        continue;
      }
      std::string command = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      for (char& c : command) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (command == "SPEAK") {
        in_message = true;
        reply(fd, "230 OK RECEIVING DATA");
      } else if (command.rfind("CANCEL", 0) == 0) {
        record("cancel");
        reply(fd, "210 OK CANCELED");
      } else if (command == "QUIT") {
        reply(fd, "231 HAPPY HACKING");
      } else {
        reply(fd, "200 OK");
      }
    }
    close(fd);
  }

  int listener_ = -1;
  bool listening_ = false;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> heard_;
};

bool says(const std::string& event, const std::string& words) {
  return event.rfind("say ", 0) == 0 && event.find(words) != std::string::npos;
}

}  // namespace

TEST(Speech, TheDemoSpeaksAndAKeyInterrupts) {
#ifndef VELDRASK_HAVE_SPEECH
  GTEST_SKIP() << "built without speech-dispatcher's libspeechd";
#endif
  if (const std::string tool = e2e::missing_x_tool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed";

  test_support::TempDir scratch("veldrask-speech");
  FakeSpeechServer server(scratch.path() / "ssip");
  ASSERT_TRUE(server.listening());
  e2e::Child::Environment env = e2e::Desktop::linux_environment(scratch.path());
  env.emplace_back("SPEECHD_ADDRESS", "unix_socket:" + (scratch.path() / "ssip").string());
  e2e::Desktop desktop(VELDRASK_DEMO_DIR, scratch.path(),
                       {std::string(VELDRASK_BIN_DIR) + "/veldrask", "--speak"}, env);
  ASSERT_TRUE(desktop.ready()) << desktop.log();
  ASSERT_TRUE(desktop.find_window("The Keep of Veldrask")) << desktop.log();
  const auto said = [](const char* words) {
    return [words](const std::string& e) { return says(e, words); };
  };

  // The title is said as soon as it waits for a key: its name, its menu and
  // the item marked.
  std::vector<std::string> heard = server.wait_for(0, said("QUIT"));
  ASSERT_FALSE(heard.empty()) << desktop.log();
  EXPECT_EQ(heard[0],
            "say     THE KEEP OF VELDRASK\n    START GAME\n    LOAD GAME\n    CREDITS\n    QUIT\nSTART GAME");

  // Each key stops the voice before the game says what the key did.
  const size_t before_down = heard.size();
  ASSERT_EQ(desktop.keys("key Down"), 0) << desktop.log();
  heard = server.wait_for(before_down, said("LOAD GAME"));
  EXPECT_THAT(std::vector<std::string>(heard.begin() + long(before_down), heard.end()),
              ::testing::ElementsAre("cancel", "say LOAD GAME"));

  const size_t before_start = heard.size();
  ASSERT_EQ(desktop.keys("key Up Return"), 0) << desktop.log();
  // The first room is said before the command is typed, so that nothing
  // said after the typing is anything but the reply.
  heard = server.wait_for(before_start, said("THE CELL"));
  ASSERT_TRUE(says(heard.back(), "THE CELL")) << heard.back();
  ASSERT_EQ(desktop.keys("type --delay 80 'take key'"), 0) << desktop.log();
  const size_t before_enter = server.heard().size();
  ASSERT_EQ(desktop.keys("key Return"), 0) << desktop.log();
  // The command itself is not read back; the reply is.
  heard = server.wait_for(before_enter, [](const std::string& e) { return e.rfind("say ", 0) == 0; });
  ASSERT_GT(heard.size(), before_enter);
  EXPECT_THAT(heard.back(), ::testing::Not(::testing::HasSubstr("take key")));

  const size_t before_x = heard.size();
  ASSERT_EQ(desktop.keys("key x"), 0) << desktop.log();
  heard = server.wait_for(before_x, [](const std::string& e) { return e == "cancel"; });
  EXPECT_EQ(heard.back(), "cancel");

  ASSERT_EQ(desktop.keys("key BackSpace F10"), 0) << desktop.log();
  server.wait_for(0, said("of Veldrask?"));
  ASSERT_EQ(desktop.keys("type y"), 0) << desktop.log();
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}

// With no speech server, the game makes the words itself and plays them on
// its own sound device: SDL's disk driver writes what the device plays, in
// real time, to a file (32-bit floats at 48 kHz, one channel).
TEST(Speech, WithoutAServerTheGameSpeaksThroughItsOwnSound) {
#ifndef VELDRASK_HAVE_ESPEAK
  GTEST_SKIP() << "built without espeak-ng";
#endif
  if (const std::string tool = e2e::missing_x_tool(); !tool.empty())
    GTEST_SKIP() << tool << " is not installed";
  test_support::TempDir scratch("veldrask-speech");
  // Seconds of the written sound that are not silence.
  const auto heard_seconds = [](const fs::path& raw) {
    const std::string bytes = test_support::read_file(raw);
    size_t loud = 0;
    for (size_t at = 0; at + sizeof(float) <= bytes.size(); at += sizeof(float)) {
      float sample;
      std::memcpy(&sample, bytes.data() + at, sizeof sample);
      if (std::fabs(sample) > 0.01f) ++loud;
    }
    return double(loud) / 48000;
  };
  // The device closes a second after the last sound, and the file with it.
  const auto until_quiet = [](const fs::path& raw) {
    const auto end = std::chrono::steady_clock::now() + e2e::LIMIT;
    std::error_code ec;
    uintmax_t size = 0;
    for (int still = 0; still < 15 && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(100ms)) {
      const uintmax_t now = fs::file_size(raw, ec);
      still = !ec && now > 0 && now == size ? still + 1 : 0;
      size = ec ? 0 : now;
    }
  };
  // Each start has a folder of its own; `cut` presses a key once the title
  // has begun to be said.
  const auto start = [&](const std::string& name, bool cut) {
    const fs::path dir = scratch.path() / name, raw = dir / "sound.raw";
    fs::create_directories(dir);
    e2e::Child::Environment env = e2e::Desktop::linux_environment(dir);
    env.emplace_back("SDL_AUDIODRIVER", "disk");
    env.emplace_back("SDL_DISKAUDIOFILE", raw.string());
    env.emplace_back("SPEECHD_ADDRESS", "unix_socket:" + (dir / "no-server").string());
    // The synthesiser's audio library looks for a sound server, and without
    // a runtime folder would leave its own folder in TMPDIR.
    env.emplace_back("PULSE_RUNTIME_PATH", (dir / "pulse").string());
    e2e::Desktop desktop(VELDRASK_DEMO_DIR, dir, {std::string(VELDRASK_BIN_DIR) + "/veldrask", "--speak"},
                         env);
    EXPECT_TRUE(desktop.ready()) << desktop.log();
    EXPECT_TRUE(desktop.find_window("The Keep of Veldrask")) << desktop.log();
    if (cut) {
      const auto end = std::chrono::steady_clock::now() + e2e::LIMIT;
      while (heard_seconds(raw) < 0.3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
      EXPECT_EQ(desktop.keys("key Down"), 0) << desktop.log();
    }
    until_quiet(raw);
    const double heard = heard_seconds(raw);
    desktop.keys("key F10");
    desktop.keys("type y");  // waits in the queue while the confirmation opens
    EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
    // Speech that worked is not a thing to complain of.
    EXPECT_EQ(desktop.output(), "");
    return heard;
  };
  // The title and its menu, said whole; then cut short by Down after the
  // first words, and only LOAD GAME said after it.
  const double whole = start("whole", false);
  EXPECT_GT(whole, 1.5) << "the title is said";
  const double cut = start("cut", true);
  EXPECT_GT(cut, 0.3);
  EXPECT_LT(cut, whole * 0.7) << "a key stops the voice";
}
