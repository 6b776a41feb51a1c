// veldrask-replay: the game on the headless backend, driven by a key script.
// Standard output carries only what the game writes; everything the replay
// itself has to say goes to standard error.
#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "base/state.h"
#include "coverage.h"
#include "display/text_stream.h"
#include "expectations.h"
#include "game/game.h"
#include "game/transcript.h"
#include "game_names.h"
#include "key_script.h"
#include "options.h"
#include "platform/headless/headless.h"
#include "platform/hooks.h"
#include "platform/host.h"
#include "platform/open_game.h"
#include "platform/platform.h"
#include "platform/program_options.h"
#include "platform/whole_file.h"
#include "script_player.h"
#include "story_events.h"

namespace {

constexpr int BAD_INPUT = 2;

int fail(const std::string& message) {
  std::fprintf(stderr, "veldrask-replay: %s\n", message.c_str());
  return BAD_INPUT;
}

// Saves made without --save-dir live as long as the replay, so that a replay
// never touches the player's own; std::exit, which every ending of the game
// goes through, runs this, and so does an interrupt or a request to end.
std::filesystem::path temporary_saves;

void remove_temporary_saves() {
  std::error_code ec;
  if (!temporary_saves.empty()) std::filesystem::remove_all(temporary_saves, ec);
}

#ifdef _WIN32
// Windows runs a console's interrupt handler on a thread of its own.
void end_on_signal(int signal) {
  remove_temporary_saves();
  std::_Exit(128 + signal);
}

void hold_ending_signals() {}

void end_on_signals() {
  std::signal(SIGINT, end_on_signal);
  std::signal(SIGTERM, end_on_signal);
}
#else
sigset_t ending_signals() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  return ending;
}

// From before the folder is made, so that no signal comes in between.
void hold_ending_signals() {
  const sigset_t ending = ending_signals();
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

// Removing a folder takes more than a signal handler may do (the signal
// may come in the middle of an allocation), so the signals, held in every
// thread, wait for a thread of their own, which then ends the process as
// the signal would have.
void end_on_signals() {
  std::thread([] {
    const sigset_t ending = ending_signals();
    int signal = 0;
    if (sigwait(&ending, &signal) != 0) return;
    remove_temporary_saves();
    std::signal(signal, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
    raise(signal);
  }).detach();
}
#endif

bool make_temporary_saves() {
  std::error_code ec;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
  if (ec) return false;
  // Absolute, as a reload changes the current folder.
  const std::filesystem::path base = std::filesystem::absolute(temporary, ec);
  if (ec) return false;
  hold_ending_signals();
  // A name of its own: the folder is made only where none was, so two
  // replays at once never share one.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        base / ("veldrask-saves-" + std::to_string(stamp) + "-" + std::to_string(attempt));
    if (std::filesystem::create_directory(candidate, ec) && !ec) {
      temporary_saves = candidate;
      std::atexit(remove_temporary_saves);
      end_on_signals();
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // What the game writes to standard output is passed on byte for byte.
  host_console_program(true);
  replay::Options options;
  if (const int status = replay::read_options(argc, argv, "veldrask-replay " VELDRASK_VERSION, options);
      status >= 0)
    return status;
  std::string error;

  std::vector<key_script::Item> script;
  const std::string script_name = options.keys == "-" ? "<stdin>" : options.keys;
  if (!options.keys.empty()) {
    std::string text, why;
    if (!whole_file::read(options.keys, key_script::MAX_SCRIPT_BYTES, whole_file::Pipe::read, text, why))
      return fail("cannot read key script " + options.keys + ": " + why);
    if (!key_script::parse(text, script_name, script, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return BAD_INPUT;
    }
  }

  // The snapshot folder and the trace are named from where the replay was
  // started, not from the game's folder.
  std::error_code ec;
  std::filesystem::path snap_dir, trace, transcript, coverage_file;
  if (!options.snap_dir.empty()) snap_dir = std::filesystem::absolute(host_path(options.snap_dir), ec);
  if (!options.trace.empty()) trace = std::filesystem::absolute(host_path(options.trace), ec);
  if (!options.transcript.empty()) transcript = std::filesystem::absolute(host_path(options.transcript), ec);
  if (!options.coverage.empty()) coverage_file = std::filesystem::absolute(host_path(options.coverage), ec);
  std::filesystem::path save_dir;
  if (!options.save_dir.empty()) save_dir = std::filesystem::absolute(host_path(options.save_dir), ec);
  if (ec) return fail("cannot resolve a path: " + ec.message());

  // So are the folders of the reloads.
  for (key_script::Item& item : script)
    if (item.kind == key_script::Item::RELOAD)
      item.name = host_utf8(std::filesystem::absolute(host_path(item.name), ec));
  if (save_dir.empty() && !make_temporary_saves())
    return fail("cannot make a temporary folder for the saves");
  if (const int status = open_game::start("veldrask-replay", options.dir); status != program_options::GO_ON)
    return status;
  if (!snap_dir.empty()) {
    std::filesystem::create_directories(snap_dir, ec);
    if (ec || !std::filesystem::is_directory(snap_dir))
      return fail("cannot use snapshot folder " + options.snap_dir + (ec ? ": " + ec.message() : ""));
  }
  if (!save_dir.empty()) {
    std::filesystem::create_directories(save_dir, ec);
    if (ec || !std::filesystem::is_directory(save_dir))
      return fail("cannot use save folder " + options.save_dir + (ec ? ": " + ec.message() : ""));
  }
  if (!trace.empty() && !headless::set_trace_file(host_utf8(trace)))
    return fail("cannot write trace file " + options.trace + ": " + std::strerror(errno));
  if (!coverage_file.empty()) {
    if (!coverage::start(coverage_file.string(), error)) return fail(error + ": " + std::strerror(errno));
    // The game only ever ends through exit_process, which ends in exit().
    std::atexit(coverage::write);
  }
  if (!transcript.empty() && !start_transcript(host_utf8(transcript).c_str()))
    return fail("cannot write transcript " + options.transcript + ": " + std::strerror(errno));
  // A line the game leaves open reaches the transcript before the next key,
  // and so before a script that ends there ends the process.
  platform_hooks::waiting = [] { text_stream_flush(); };

  if (snap_dir.empty())
    for (const key_script::Item& item : script)
      if (item.kind == key_script::Item::SNAP) {
        std::fprintf(
            stderr, "veldrask-replay: the key script takes snapshots; without --snap-dir none are written\n");
        break;
      }

  bool expects = false;
  for (const key_script::Item& item : script) expects = expects || item.kind == key_script::Item::EXPECT;
  if (expects) {
    // The names of screens and objects are the game's, so they are checked
    // once its folder is known, before any key.
    const game_names::Names names = game_names::of_current_game();
    if (!game_names::resolve(script, names, script_name, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return BAD_INPUT;
    }
    expectations::start(script_name, names);
  }
  story_events::listen({!trace.empty(), !coverage_file.empty(), expects});

  script_player::start(std::move(script), host_utf8(snap_dir), expects ? expectations::holds : nullptr);
  if (save_dir.empty()) {
    headless::set_save_dir(host_utf8(temporary_saves), false);
  } else {
    headless::set_save_dir(host_utf8(save_dir), true);
  }
  headless::set_random_words(options.random);
  headless::set_fail_alloc(options.fail_alloc);
  headless::set_key_ms(options.key_ms);

  platform_init();
  engine_reset();
  game_loop();
}
