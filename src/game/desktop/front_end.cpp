// The desktop game's command line: with no options it plays as it always
// has; --transcript and --speak (or their environment variables) add
// listeners to the text stream.
#include "game/front_end.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/text_stream.h"
#include "game/desktop/speech.h"
#include "game/transcript.h"
#include "platform/hooks.h"
#include "platform/live.h"
#include "platform/platform.h"

namespace {

constexpr int GO_ON = -1;
constexpr int BAD_COMMAND_LINE = 2;

const char USAGE[] = "usage: veldrask [--transcript FILE] [--speak] [--live MARKER]\n";
const char HELP[] =
    "\n"
    "Plays the game whose files are in the current directory.\n"
    "\n"
    "  --transcript FILE  append everything the game prints to FILE, as text\n"
    "                     (also VELDRASK_TRANSCRIPT=FILE)\n"
    "  --speak            speak new text through speech-dispatcher, else\n"
    "                     espeak-ng; any key interrupts (also VELDRASK_SPEAK=1)\n"
    "  --live MARKER      take new builds while playing: MARKER names the folder\n"
    "                     of the newest (veldrask-kit play writes it)\n"
    "  -h, --help         show this help\n"
    "  --version          show the version\n";

struct Options {
  std::string transcript;
  std::string live_marker;
  bool speak = false;
  bool help = false;
  bool version = false;
};

bool parse(int argc, char** argv, Options& options, std::string& error) {
  if (const char* file = std::getenv("VELDRASK_TRANSCRIPT"); file != nullptr && *file != 0)
    options.transcript = file;
  if (const char* speak = std::getenv("VELDRASK_SPEAK"); speak != nullptr && std::strcmp(speak, "1") == 0)
    options.speak = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--speak") {
      options.speak = true;
    } else if (arg == "--transcript" || arg.rfind("--transcript=", 0) == 0) {
      const bool inline_value = arg.size() > std::strlen("--transcript");
      if (!inline_value && i + 1 >= argc) {
        error = "--transcript needs a file name";
        return false;
      }
      options.transcript = inline_value ? arg.substr(std::strlen("--transcript=")) : argv[++i];
      if (options.transcript.empty()) {
        error = "--transcript needs a file name";
        return false;
      }
    } else if (arg == "--live") {
      if (i + 1 >= argc || argv[i + 1][0] == 0) {
        error = "--live needs the marker file's name";
        return false;
      }
      options.live_marker = argv[++i];
    } else {
      error = (arg.rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") + arg + "'";
      return false;
    }
  }
  return true;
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
  std::string error;
  if (!parse(argc, argv, options, error)) {
    std::fprintf(stderr, "veldrask: %s\n%s", error.c_str(), USAGE);
    return BAD_COMMAND_LINE;
  }
  if (options.help) {
    std::fputs(USAGE, stdout);
    std::fputs(HELP, stdout);
    return 0;
  }
  if (options.version) {
    std::puts("veldrask " VELDRASK_VERSION);
    return 0;
  }
  if (!options.transcript.empty() && !start_transcript(options.transcript.c_str())) {
    std::fprintf(stderr, "veldrask: cannot write the transcript %s: %s\n", options.transcript.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (!options.live_marker.empty()) live::watch(options.live_marker);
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
  return GO_ON;
}
