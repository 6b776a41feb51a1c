#include "test_runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "compile.h"
#include "platform/file_names.h"
#include "platform/host.h"
#include "scratch.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Script {
  std::string shown;  // as the messages name it
  fs::path path;
  HostProcess child = {};
  int status = -1;  // the replay's exit status; -1 killed by a signal
  int signal = 0;
  std::string out = {}, err = {};
  std::string record = {};  // its coverage record's file name, whose stem names its snapshots' folder
  bool passed() const { return status == 0 || status == 3; }
};

// Why a script failed, in words, and what the replay said.
std::string failure(const Script& s) {
  std::string why;
  switch (s.status) {
    case 1:
      why = "the game stopped with an error in its data";
      break;
    case 2:
      why = "the key script could not be read";
      break;
    case 4:
      why = "an expectation failed";
      break;
    case 5:
      why = "an action of the key script failed (a snapshot or a reload)";
      break;
    case -1:
      why = "veldrask-replay was ended by signal " + std::to_string(s.signal);
      break;
    case 127:
      why = "veldrask-replay could not be started";
      break;
    default:
      why = "veldrask-replay ended with status " + std::to_string(s.status);
  }
  std::string text = "FAILED " + s.shown + ": " + why + "\n";
  for (const std::string* stream : {&s.err, &s.out}) {
    std::istringstream lines(*stream);
    std::string line;
    while (std::getline(lines, line))
      if (!line.empty()) text += "  " + line + "\n";
  }
  return text;
}

// The replay reads a pipe for its key script, as one named on a command
// line may be; a script found by its name here is a regular file or refused.
bool regular_script(const fs::path& p, std::string& error) {
  const char* refused = nullptr;
  if (std::FILE* f = host_open_regular(host_utf8(p), refused)) {
    std::fclose(f);
    return true;
  }
  error = host_utf8(p) + ": " + (refused ? refused : "no such key script");
  return false;
}

// The scripts to run: those named (as files, or names in tests/), or all of tests/.
bool find_scripts(const TestOptions& o, std::vector<Script>& scripts, std::string& error) {
  const fs::path tests = host_path(o.dir) / "tests";
  std::error_code ec;
  if (o.scripts.empty()) {
    if (!fs::is_directory(tests, ec)) {
      error = host_utf8(tests) + ": no such folder; a game's key scripts go there (tests/NAME.keys)";
      return false;
    }
    for (const auto& e : fs::directory_iterator(tests, ec))
      if (e.path().extension() == ".keys") {
        if (!regular_script(e.path(), error)) return false;
        scripts.push_back({host_utf8(e.path()), e.path()});
      }
    std::sort(scripts.begin(), scripts.end(),
              [](const Script& a, const Script& b) { return a.shown < b.shown; });
    if (scripts.empty()) {
      error = host_utf8(tests) + ": no key scripts (*.keys) in this folder";
      return false;
    }
    return true;
  }
  for (const std::string& name : o.scripts) {
    fs::path p = host_path(name);
    for (const fs::path& candidate :
         {host_path(name), tests / host_path(name), tests / host_path(name + ".keys")})
      if (fs::exists(fs::symlink_status(candidate, ec))) {
        p = candidate;
        break;
      }
    if (!fs::exists(fs::symlink_status(p, ec))) {
      error = name + ": no such key script (looked in " + host_utf8(tests) + " too)";
      return false;
    }
    if (!regular_script(p, error)) return false;
    scripts.push_back({host_utf8(p), p});
  }
  return true;
}

// The game's source in its folder: game.vgs, else the only .vgs there is.
std::string find_source(const std::string& dir) {
  std::error_code ec;
  if (fs::is_regular_file(host_path(dir) / "game.vgs", ec)) return host_utf8(host_path(dir) / "game.vgs");
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(host_path(dir), ec))
    if (e.path().extension() == ".vgs") found.push_back(host_utf8(e.path()));
  return found.size() == 1 ? found[0] : "";
}

bool start(Script& s, const std::string& replay, const std::string& game, const fs::path& output,
           const TestOptions& o, size_t index, std::string& error) {
  // The replay reads its script before it changes to the game's folder, so
  // the script keeps the name the messages give it.
  std::vector<std::string> args = {replay, "--dir", game, "--keys", host_utf8(s.path)};
  if (!o.coverage.empty()) {
    args.push_back("--coverage");
    args.push_back(host_utf8(fs::absolute(host_path(o.coverage)) / host_path(s.record)));
  }
  // Each script's snapshots in a folder of their own, as every script ends
  // with a final.png.
  if (!o.snap_dir.empty()) {
    args.push_back("--snap-dir");
    args.push_back(host_utf8(fs::absolute(host_path(o.snap_dir)) / host_path(s.record).stem()));
  }
  return host_spawn(args, host_utf8(output / (std::to_string(index) + ".out")),
                    host_utf8(output / (std::to_string(index) + ".err")), s.child, error);
}

}  // namespace

std::string find_replay(const std::string& given) {
  if (!given.empty()) return host_is_program(host_path(given)) ? given : "";
  return host_utf8(host_find_program("veldrask-replay"));
}

int run_tests(const TestOptions& o, std::ostream& out, std::ostream& err) {
  auto fail = [&](const std::string& m) {
    err << "veldrask-kit test: " << m << "\n";
    return 1;
  };
  std::error_code ec;
  if (!fs::is_directory(host_path(o.dir), ec)) return fail(o.dir + ": no such game folder");
  std::vector<Script> scripts;
  std::string error;
  if (!find_scripts(o, scripts, error)) return fail(error);
  // A record is named by its script, and numbered when scripts of one name
  // in different folders would otherwise share one.
  std::map<std::string, unsigned> named;
  for (const Script& s : scripts) ++named[host_utf8(s.path.stem())];
  for (size_t i = 0; i < scripts.size(); ++i) {
    const std::string stem = host_utf8(scripts[i].path.stem());
    scripts[i].record = stem + (named[stem] > 1 ? "-" + std::to_string(i + 1) : "") + ".cov";
  }

  const std::string replay = find_replay(o.replay);
  if (replay.empty())
    return fail(o.replay.empty() ? "veldrask-replay is neither beside veldrask-kit nor on PATH"
                                 : o.replay + ": not a program that can be run");

  Scratch scratch;
  if (scratch.path().empty())
    return fail("cannot make a temporary folder: " + std::string(std::strerror(errno)));

  // The game: given, the folder itself when it holds a built one, or built
  // from the folder's source for this run only.
  std::string game = o.game;
  if (game.empty()) {
    if (fs::exists(host_path(file_names::find(
                       host_utf8(host_path(o.dir) / format::GAME_FILE_NAMES[format::GF_GAME_DAT]))),
                   ec)) {
      game = o.dir;
    } else {
      const std::string source = find_source(o.dir);
      if (source.empty())
        return fail(
            o.dir +
            ": neither a built game (GAME.DAT) nor one game source (game.vgs) to build; give --game DIR");
      Diagnostics diags;
      GameFiles files;
      const bool built = compile_file(source, diags, files);
      err << diags.text();
      if (!built) return fail(source + " does not build");
      game = host_utf8(scratch.path() / "game");
      try {
        write_game(game, files);
      } catch (Failure& f) {
        return fail(f.message);
      }
    }
  } else if (!fs::is_directory(host_path(game), ec)) {
    return fail(game + ": no such game folder");
  }
  game = host_utf8(fs::absolute(host_path(game)));
  if (!o.coverage.empty()) {
    fs::create_directories(host_path(o.coverage), ec);
    if (!fs::is_directory(host_path(o.coverage), ec))
      return fail(o.coverage + ": cannot make the coverage folder");
  }

  const unsigned jobs =
      std::min(HOST_MAX_PROCESSES, std::max(1u, o.jobs ? o.jobs : std::thread::hardware_concurrency()));
  std::vector<HostProcess> running;
  std::vector<size_t> running_script;
  size_t next = 0, done = 0, passed = 0;
  auto progress = [&](const Script* finished) {
    if (o.terminal) {
      out << "\r\033[K[" << done << "/" << scripts.size() << "] " << passed << " passed, " << done - passed
          << " failed" << std::flush;
    } else if (finished) {
      out << (finished->passed() ? "passed " : "failed ") << finished->shown << "\n";
    }
  };
  progress(nullptr);
  while (done < scripts.size()) {
    while (next < scripts.size() && running.size() < jobs) {
      Script& s = scripts[next];
      if (!start(s, replay, game, scratch.path(), o, next, error)) {
        s.status = 127;
        s.err = error;
        ++done;
        progress(&s);
      } else {
        running.push_back(s.child);
        running_script.push_back(next);
      }
      ++next;
    }
    if (running.empty()) continue;
    size_t which = 0;
    int status = 0, signal = 0;
    if (!host_wait(running, which, status, signal, error))
      return fail("cannot wait for the replays: " + error);
    const size_t index = running_script[which];
    running.erase(running.begin() + long(which));
    running_script.erase(running_script.begin() + long(which));
    Script& s = scripts[index];
    s.status = status;
    s.signal = signal;
    s.out = read_text(scratch.path() / (std::to_string(index) + ".out"));
    s.err = read_text(scratch.path() / (std::to_string(index) + ".err"));
    ++done;
    passed += s.passed();
    progress(&s);
  }
  if (o.terminal) out << "\n";
  // In the order of the scripts, whichever finished first.
  for (const Script& s : scripts)
    if (!s.passed()) out << failure(s);
  // What a replay that passed had to say (snapshots it could not keep
  // without --snap-dir) is not lost either.
  for (const Script& s : scripts) {
    if (!s.passed() || s.err.empty()) continue;
    out << "NOTE " << s.shown << ":\n";
    std::istringstream lines(s.err);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) out << "  " << line << "\n";
  }
  out << passed << " passed, " << scripts.size() - passed << " failed\n";
  return passed == scripts.size() ? 0 : 1;
}

}  // namespace kit
