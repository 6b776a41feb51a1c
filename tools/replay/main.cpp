// veldrask-replay: the game on the headless backend, driven by a key script.
// Standard output carries only what the game writes; everything the replay
// itself has to say goes to standard error.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "base/state.h"
#include "game/game.h"
#include "key_script.h"
#include "options.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

constexpr int BAD_INPUT = 2;

int fail(const std::string& message) {
  std::fprintf(stderr, "veldrask-replay: %s\n", message.c_str());
  return BAD_INPUT;
}

bool read_all(const std::string& name, std::string& text) {
  if (name == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Saves made without --save-dir live as long as the replay, so that a replay
// never touches the player's own; std::exit, which every ending of the game
// goes through, runs this.
std::filesystem::path temporary_saves;

void remove_temporary_saves() {
  std::error_code ec;
  if (!temporary_saves.empty()) std::filesystem::remove_all(temporary_saves, ec);
}

bool make_temporary_saves() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "veldrask-saves-XXXXXX").string();
  if (ec || !mkdtemp(pattern.data())) return false;
  temporary_saves = pattern;
  std::atexit(remove_temporary_saves);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  replay::Options options;
  std::string error;
  if (!replay::parse_options(argc - 1, argv + 1, options, error)) {
    std::fprintf(stderr, "veldrask-replay: %s\n%s", error.c_str(), replay::USAGE);
    return BAD_INPUT;
  }
  if (options.help) {
    std::fputs(replay::USAGE, stdout);
    std::fputs(replay::HELP, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("veldrask-replay " VELDRASK_VERSION);
    return 0;
  }

  std::vector<headless::ScriptItem> script;
  if (!options.keys.empty()) {
    std::string text;
    if (!read_all(options.keys, text))
      return fail("cannot read key script " + options.keys + ": " + std::strerror(errno));
    if (!key_script::parse(text, options.keys == "-" ? "<stdin>" : options.keys, script, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return BAD_INPUT;
    }
  }

  // The snapshot folder and the trace are named from where the replay was
  // started, not from the game's folder.
  std::error_code ec;
  std::filesystem::path snap_dir, trace;
  if (!options.snap_dir.empty()) snap_dir = std::filesystem::absolute(options.snap_dir, ec);
  if (!options.trace.empty()) trace = std::filesystem::absolute(options.trace, ec);
  std::filesystem::path save_dir;
  if (!options.save_dir.empty()) save_dir = std::filesystem::absolute(options.save_dir, ec);
  if (ec) return fail("cannot resolve a path: " + ec.message());

  if (!options.dir.empty() && chdir(options.dir.c_str()) != 0)
    return fail("cannot change to directory " + options.dir + ": " + std::strerror(errno));
  if (!snap_dir.empty()) {
    std::filesystem::create_directories(snap_dir, ec);
    if (ec || !std::filesystem::is_directory(snap_dir))
      return fail("cannot use snapshot folder " + options.snap_dir + (ec ? ": " + ec.message() : ""));
  }
  if (!save_dir.empty()) {
    std::filesystem::create_directories(save_dir, ec);
    if (ec || !std::filesystem::is_directory(save_dir))
      return fail("cannot use save folder " + options.save_dir + (ec ? ": " + ec.message() : ""));
  } else if (!make_temporary_saves()) {
    return fail(std::string("cannot make a temporary folder for the saves: ") + std::strerror(errno));
  }
  if (!trace.empty() && !headless::set_trace_file(trace.string()))
    return fail("cannot write trace file " + options.trace + ": " + std::strerror(errno));

  if (snap_dir.empty())
    for (const headless::ScriptItem& item : script)
      if (item.kind == headless::ScriptItem::SNAP) {
        std::fprintf(
            stderr, "veldrask-replay: the key script takes snapshots; without --snap-dir none are written\n");
        break;
      }

  headless::set_script(std::move(script));
  headless::set_snap_dir(snap_dir.string());
  if (save_dir.empty()) {
    headless::set_save_dir(temporary_saves.string(), false);
  } else {
    headless::set_save_dir(save_dir.string(), true);
  }
  headless::set_random_words(options.random);
  headless::set_fail_alloc(options.fail_alloc);
  headless::set_key_ms(options.key_ms);

  platform_init();
  engine_reset();
  game_loop();
}
