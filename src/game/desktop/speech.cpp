#include "game/desktop/speech.h"

#ifdef VELDRASK_SPEECH

#include <libspeechd.h>
#include <signal.h>

#include <cstdlib>

#include "display/text_stream.h"

namespace {

SPDConnection* connection = nullptr;
// Lines wait here until the game waits, so that a sentence the game prints
// in pieces is spoken as one and the synthesiser sees whole sentences.
std::string pending;
bool speaking = false;  // something was said since the last interruption

void collect(void*, TextKind kind, const char* text, size_t length) {
  // The player's own command is not read back, nor is an empty line.
  if (length == 0 || kind == TextKind::COMMAND || kind == TextKind::GAME) return;
  if (!pending.empty()) pending += '\n';
  pending.append(text, length);
}

}  // namespace

bool start_speech(std::string& reason) {
  // A server that goes away must not end the game with a broken pipe.
  signal(SIGPIPE, SIG_IGN);
  char* error = nullptr;
  connection = spd_open2("veldrask", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (connection == nullptr) {
    reason = error != nullptr ? error : "no connection to speech-dispatcher";
    std::free(error);
    return false;
  }
  add_text_listener(collect, nullptr);
  return true;
}

void speak_pending() {
  if (connection == nullptr || pending.empty()) return;
  if (spd_say(connection, SPD_TEXT, pending.c_str()) >= 0) speaking = true;
  pending.clear();
}

void interrupt_speech() {
  if (connection == nullptr) return;
  pending.clear();
  if (!speaking) return;
  spd_cancel(connection);
  speaking = false;
}

#else

bool start_speech(std::string& reason) {
  reason = "this build has no speech (speech-dispatcher's libspeechd was not found when it was built)";
  return false;
}

void speak_pending() {}
void interrupt_speech() {}

#endif
