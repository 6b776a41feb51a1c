#include "game/desktop/speech.h"

#if defined(VELDRASK_SPEECH) || defined(VELDRASK_ESPEAK)

#include <signal.h>

#include <clocale>
#include <cstdlib>

#include "display/text_stream.h"

#ifdef VELDRASK_SPEECH
#include <libspeechd.h>
#endif
#ifdef VELDRASK_ESPEAK
#include <espeak-ng/speak_lib.h>

#include "platform/sdl/sdl_audio.h"
#endif

namespace {

// The speech server when one answers, else the synthesiser in this process,
// whose samples the game's own audio device plays.
enum class Voice { NONE, SERVER, SYNTHESISER };
Voice voice = Voice::NONE;
// Lines wait here until the game waits, so that a sentence the game prints
// in pieces is spoken as one and the synthesiser sees whole sentences.
std::string pending;
bool speaking = false;  // something was said since the last interruption

void collect(void*, TextKind kind, const char* text, size_t length) {
  // The player's own command is not read back, nor is an empty line; the
  // item a menu's Enter chose was said as the marker reached it.
  if (length == 0 || kind == TextKind::COMMAND || kind == TextKind::GAME || kind == TextKind::CHOSEN ||
      kind == TextKind::RESUMED)
    return;
  if (!pending.empty()) pending += '\n';
  pending.append(text, length);
}

#ifdef VELDRASK_SPEECH
SPDConnection* connection = nullptr;

bool open_server(std::string& reason) {
  // A server that goes away must not end the game with a broken pipe.
  signal(SIGPIPE, SIG_IGN);
  char* error = nullptr;
  connection = spd_open2("veldrask", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (connection == nullptr) {
    reason = error != nullptr ? error : "no connection to speech-dispatcher";
    std::free(error);
    return false;
  }
  return true;
}
#else
bool open_server(std::string& reason) {
  reason = "this build has no speech-dispatcher client";
  return false;
}
#endif

#ifdef VELDRASK_ESPEAK
int synthesiser_rate = 0;

// The synthesiser hands its samples over as it makes them, so the first
// words sound while the rest is still being made.
int take_samples(short* samples, int count, espeak_EVENT*) {
  if (samples != nullptr && count > 0) sdl_audio::queue_speech(samples, count, synthesiser_rate);
  return 0;
}

bool open_synthesiser(std::string& reason) {
  // The synthesiser sets a locale of its own, under which Xlib writes the
  // window's title in an encoding that window managers and tools do not
  // read; the game's texts are plain ASCII and need none.
  const std::string locale = std::setlocale(LC_CTYPE, nullptr);
  synthesiser_rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
  std::setlocale(LC_CTYPE, locale.c_str());
  if (synthesiser_rate <= 0) {
    reason = "espeak-ng could not start (is espeak-ng-data installed?)";
    return false;
  }
  espeak_SetSynthCallback(take_samples);
  return true;
}
#else
bool open_synthesiser(std::string& reason) {
  reason = "this build has no espeak-ng";
  return false;
}
#endif

}  // namespace

bool start_speech(std::string& reason) {
  std::string server_reason, synthesiser_reason;
  if (open_server(server_reason)) {
    voice = Voice::SERVER;
  } else if (open_synthesiser(synthesiser_reason)) {
    voice = Voice::SYNTHESISER;
  } else {
    reason = server_reason + "; " + synthesiser_reason;
    return false;
  }
  add_text_listener(collect, nullptr);
  return true;
}

void speak_pending() {
  if (voice == Voice::NONE || pending.empty()) return;
#ifdef VELDRASK_SPEECH
  if (voice == Voice::SERVER && spd_say(connection, SPD_TEXT, pending.c_str()) >= 0) speaking = true;
#endif
#ifdef VELDRASK_ESPEAK
  // Synchronous: a text window's worth takes a few tens of milliseconds to
  // make, and the samples play from the audio thread as they come.
  if (voice == Voice::SYNTHESISER && espeak_Synth(pending.c_str(), pending.size() + 1, 0, POS_CHARACTER, 0,
                                                  espeakCHARS_AUTO, nullptr, nullptr) == EE_OK)
    speaking = true;
#endif
  pending.clear();
}

void interrupt_speech() {
  if (voice == Voice::NONE) return;
  pending.clear();
  if (!speaking) return;
#ifdef VELDRASK_SPEECH
  if (voice == Voice::SERVER) spd_cancel(connection);
#endif
#ifdef VELDRASK_ESPEAK
  if (voice == Voice::SYNTHESISER) sdl_audio::stop_speech();
#endif
  speaking = false;
}

#else

bool start_speech(std::string& reason) {
  reason =
      "this build has no speech (neither speech-dispatcher's libspeechd nor espeak-ng was found when it was "
      "built)";
  return false;
}

void speak_pending() {}
void interrupt_speech() {}

#endif
