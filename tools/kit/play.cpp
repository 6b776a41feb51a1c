// veldrask-kit play: the author's loop on the desktop. The game is built into
// a folder of a scratch folder and played by veldrask --live; every change to
// the source or its art is built into a folder of its own, and the marker
// file that veldrask watches is replaced by one naming it. Nothing a running
// game has open is ever overwritten, which also keeps Windows content.
#include "play.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "compile.h"
#include "platform/host.h"
#include "platform/whole_file.h"
#include "scratch.h"
#include "source.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// How often the files are looked at, and how long a change must have stood
// still before it is built: a paint program or a script rewriting all the
// pictures writes each in pieces, and a picture caught halfway is no PNG.
// With veldrask's own look at the marker and a build of 10-20 ms, a save
// shows in the window well within 200 ms.
constexpr auto POLL = std::chrono::milliseconds(20);
constexpr auto STILL = std::chrono::milliseconds(100);

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) { interrupted = true; }

// What a build reads, as far as the source names it; a source that does not
// parse is watched alone, with the files the last good parse named.
std::vector<std::string> files_read(const std::string& path) {
  std::vector<std::string> files{path};
  Bytes bytes;
  std::string why;
  if (!read_input(path, bytes, why)) return files;
  const std::string text(bytes.begin(), bytes.end());
  Source src;
  Diagnostics ignored;
  parse_source(path, text, src, ignored);
  std::string dir = host_utf8(host_path(path).parent_path());
  if (dir.empty()) dir = ".";
  // A name outside the source's folder is refused by the build, and not watched.
  auto add = [&](const std::string& name) {
    try {
      if (!name.empty()) files.push_back(file_in_folder(dir, name, "the source's folder"));
    } catch (Failure&) {
    }
  };
  if (src.palette) add(src.palette->text);
  if (src.font) add(src.font->file);
  for (const auto* ref : {&src.title, &src.final_picture})
    if (*ref) add((*ref)->file);
  for (const auto& ref : src.endmsg)
    if (ref) add(ref->file);
  for (const ScreenDecl& s : src.screens) add(s.picture.file);
  for (const ObjectDecl& o : src.objects)
    for (const ConditionDecl& c : o.conditions) add(c.picture.file);
  return files;
}

// A file's time and size; a file that is missing (an editor that saves by
// renaming, caught in between) counts as a state of its own.
struct Stamp {
  fs::file_time_type time{};
  uintmax_t size = 0;
  bool exists = false;
  bool operator==(const Stamp&) const = default;
};

std::vector<Stamp> stamps_of(const std::vector<std::string>& files) {
  std::vector<Stamp> out;
  for (const std::string& f : files) {
    std::error_code ec;
    Stamp s;
    s.time = fs::last_write_time(host_path(f), ec);
    if (!ec) s.size = fs::file_size(host_path(f), ec);
    s.exists = !ec;
    out.push_back(s);
  }
  return out;
}

class Player {
 public:
  Player(const PlayOptions& o, std::ostream& err, const fs::path& scratch)
      : o_(o), err_(err), scratch_(scratch), marker_(scratch / "newest") {}

  // A new folder with the build in it, or nothing (the messages printed).
  std::optional<fs::path> build() {
    const auto started = Clock::now();
    Diagnostics diags;
    GameFiles files;
    const bool ok = compile_file(o_.source, diags, files, o_.nearest);
    err_ << diags.text();
    if (!ok) {
      err_ << "veldrask-kit play: not built; "
           << (builds_ == 0 ? "no game was started\n" : "the game plays on as it was\n");
      err_.flush();
      return std::nullopt;
    }
    const fs::path folder = scratch_ / ("build-" + std::to_string(++builds_));
    try {
      write_game(host_utf8(folder), files);
    } catch (Failure& f) {
      err_ << "veldrask-kit play: error: " << f.message << "\n";
      return std::nullopt;
    }
    last_build_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    return folder;
  }

  // Names the folder in the marker, whole or not at all.
  bool point_to(const fs::path& folder) {
    const std::string line = host_utf8(folder) + "\n";
    // Windows refuses to replace a file while another program reads it,
    // which veldrask does for a moment every 20 ms.
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (whole_file::write(host_utf8(marker_), line.data(), line.size())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // The game takes a new build only while it waits in its key loop or on
  // its title, so the folder it plays, whose pictures it still opens by
  // name, may be several builds old: only builds far older than the newest
  // go before the end (a folder still open, on Windows, stays until then).
  static constexpr unsigned KEPT_BUILDS = 16;
  void forget_old_builds() {
    for (unsigned n = last_removed_ + 1; n + KEPT_BUILDS <= builds_; ++n) {
      std::error_code ec;
      fs::remove_all(scratch_ / ("build-" + std::to_string(n)), ec);
      if (!ec) last_removed_ = n;
    }
  }

  const fs::path& marker() const { return marker_; }
  double last_build_ms() const { return last_build_ms_; }

 private:
  const PlayOptions& o_;
  std::ostream& err_;
  fs::path scratch_, marker_;
  unsigned builds_ = 0, last_removed_ = 0;
  double last_build_ms_ = 0;
};

void set_environment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

std::string find_veldrask(const std::string& given) {
  // Absolute: the game is started from inside its build's folder.
  std::error_code ec;
  if (!given.empty())
    return host_is_program(host_path(given)) ? host_utf8(fs::absolute(host_path(given), ec)) : std::string();
  return host_utf8(host_find_program("veldrask"));
}

}  // namespace

int run_play(const PlayOptions& o, std::ostream& err) {
  auto fail = [&](const std::string& m) {
    err << "veldrask-kit play: " << m << "\n";
    return 1;
  };
  const std::string veldrask = find_veldrask(o.veldrask);
  if (veldrask.empty())
    return fail(o.veldrask.empty() ? "veldrask is neither beside veldrask-kit nor on PATH"
                                   : o.veldrask + ": not a program that can be run");
  std::error_code ec;
  if (!fs::is_regular_file(host_path(o.source), ec)) return fail(o.source + ": no such game source");
  Scratch scratch;
  if (scratch.path().empty())
    return fail("cannot make a temporary folder: " + std::string(std::strerror(errno)));

  Player player(o, err, scratch.path());
  std::vector<std::string> watched = files_read(o.source);
  std::vector<Stamp> seen = stamps_of(watched);
  const std::optional<fs::path> first = player.build();
  if (!first) return 1;
  if (!player.point_to(*first)) return fail("cannot write " + host_utf8(player.marker()));

  // Every build is another game to the saves, with a folder of its own: they
  // stay in the scratch folder rather than pile up among the player's. A
  // folder the author chose is named from here: the game starts in its
  // build's folder.
  if (const char* set = std::getenv("VELDRASK_SAVE_DIR"); set == nullptr || *set == 0) {
    set_environment("VELDRASK_SAVE_DIR", host_utf8(scratch.path() / "saves"));
  } else if (const fs::path chosen = fs::absolute(host_path(set), ec); !ec) {
    set_environment("VELDRASK_SAVE_DIR", host_utf8(chosen));
  }

  // The game starts in its folder; the kit goes back where it was, so that
  // it holds none of the builds open.
  const fs::path here = fs::current_path(ec);
  if (!host_change_dir(host_utf8(*first))) return fail("cannot enter " + host_utf8(*first));
  HostProcess game;
  std::string error;
  const bool started = host_spawn({veldrask, "--live", host_utf8(player.marker())}, "", "", game, error,
                                  HostInterrupts::ALONE);
  host_change_dir(host_utf8(here));
  if (!started) return fail(error);

  // Ctrl+C is the kit's alone (the game, which would only ask whether to
  // leave, runs in a process group of its own): the kit ends the game.
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  bool unbuilt = false;            // a change is waiting to be built
  Clock::time_point changed_at{};  // and when the files last changed
  for (;;) {
    std::this_thread::sleep_for(POLL);
    int status = 0, signal = 0;
    if (host_ended(game, status, signal)) return signal != 0 ? 128 + signal : status;
    if (interrupted) {
      host_end(game);
      return 130;
    }
    std::vector<Stamp> now = stamps_of(watched);
    if (now != seen) {
      seen = std::move(now);
      unbuilt = true;
      changed_at = Clock::now();
      continue;
    }
    if (!unbuilt || Clock::now() - changed_at < STILL) continue;
    // The source may name files it did not before, which may be being
    // written too: they are waited for like the others.
    std::vector<std::string> reads = files_read(o.source);
    if (reads != watched) {
      watched = std::move(reads);
      seen = stamps_of(watched);
      changed_at = Clock::now();
      continue;
    }
    unbuilt = false;
    const std::optional<fs::path> next = player.build();
    if (!next) continue;
    if (!player.point_to(*next)) {
      err << "veldrask-kit play: cannot write " << host_utf8(player.marker()) << "\n";
      continue;
    }
    err << "veldrask-kit play: built in " << int(player.last_build_ms() + 0.5) << " ms\n";
    err.flush();
    player.forget_old_builds();
  }
}

}  // namespace kit
