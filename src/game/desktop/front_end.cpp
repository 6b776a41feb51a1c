// The desktop game's command line: the game to play, a folder or a game
// file (else the current folder's, else the one beside the program, else the
// shelf of games); --add puts a game on the shelf;
// --transcript and --speak (or their environment variables) add listeners
// to the text stream.
#include "game/front_end.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/text_stream.h"
#include "game/desktop/shelf_loop.h"
#include "game/desktop/speech.h"
#include "game/transcript.h"
#include "platform/hooks.h"
#include "platform/host.h"
#include "platform/live.h"
#include "platform/open_game.h"
#include "platform/platform.h"
#include "platform/program_options.h"
#include "platform/shelf.h"

namespace {

struct Options {
  std::string game;
  std::string transcript;
  std::string live_marker;
  std::string add;
  bool speak = false;
};

int read_options(int argc, char** argv, Options& options) {
  // The command line has the last word over the environment.
  if (const char* file = std::getenv("VELDRASK_TRANSCRIPT"); file != nullptr && *file != 0)
    options.transcript = file;
  if (const char* speak = std::getenv("VELDRASK_SPEAK"); speak != nullptr && std::strcmp(speak, "1") == 0)
    options.speak = true;
  CLI::App app{
      "Plays GAME, a game folder or a game file (NAME.veldrask); without one,\n"
      "the game in the current directory, else the one beside the program,\n"
      "else opens the shelf of the player's games.",
      "veldrask"};
  CLI::Option* game =
      app.add_option("GAME", options.game, "the game folder or game file to play")->type_name("");
  app.add_option("--add", options.add, "copy a game file or game folder onto the shelf\nand play it")
      ->type_name("FILE")
      ->excludes(game);
  app.add_option("--transcript", options.transcript,
                 "append everything the game prints to FILE, as text\n(also VELDRASK_TRANSCRIPT=FILE)")
      ->type_name("FILE");
  app.add_flag("--speak", options.speak,
               "speak new text through speech-dispatcher, else\nespeak-ng; any key interrupts (also\n"
               "VELDRASK_SPEAK=1)");
  app.add_option("--live", options.live_marker,
                 "take new builds while playing: MARKER names the\nfolder of the newest (veldrask-kit play "
                 "writes it)")
      ->type_name("MARKER");
  return program_options::read(app, argc, argv, "veldrask " VELDRASK_VERSION);
}

// A player who asked for speech may not see the screen, nor the terminal the
// reason went to: the first time the game waits, the window's title says it
// and a falling pair of tones is heard.
bool speech_failed = false;

void tell_no_speech() {
  speech_failed = false;
  player_notice("speech is not available");
  tone_on(880);
  wait_ms(150);
  tone_on(440);
  wait_ms(250);
  tone_off();
}

}  // namespace

int start_front_end(int argc, char** argv) {
  Options options;
  if (const int status = read_options(argc, argv, options); status != program_options::GO_ON) return status;
  if (!options.transcript.empty() && !start_transcript(options.transcript.c_str())) {
    std::fprintf(stderr, "veldrask: cannot write the transcript %s: %s\n", options.transcript.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (!options.live_marker.empty()) live::watch(options.live_marker);
  std::string error, added;
  if (!options.add.empty()) {
    if (!shelf::add(host_shelf_folders()[0], options.add, added, error)) return open_game::refuse(error);
  } else if (options.game.empty() && !open_game::choose(options.game, error)) {
    return open_game::refuse(error);
  }
  // Nothing to play here: the shelf instead of the engine's message of a
  // missing GAME.DAT.
  const bool on_shelf = options.game.empty() && (!added.empty() || !open_game::holds_game(""));
  if (const int status = open_game::start("veldrask", options.game); status != program_options::GO_ON)
    return status;
  if (options.speak) {
    std::string reason;
    // The game is played all the same, silently.
    if (!start_speech(reason)) {
      std::fprintf(stderr, "veldrask: cannot speak: %s\n", reason.c_str());
      speech_failed = true;
    }
  }
  platform_hooks::waiting = [] {
    text_stream_flush();
    if (speech_failed) tell_no_speech();
    speak_pending();
  };
  platform_hooks::key_came = [](uint16_t) { interrupt_speech(); };
  if (on_shelf) run_shelf(added);
  return program_options::GO_ON;
}
