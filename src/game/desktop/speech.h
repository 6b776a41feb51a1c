// Story text spoken as the game prints it, cut short by the next key as a
// screen reader does: through speech-dispatcher, else by espeak-ng in this
// process through the game's own sound device. Builds with neither can only
// say that they cannot speak.
#pragma once

#include <string>

// Connects to the speech server (SPEECHD_ADDRESS, else the user's own, which
// is started when it is not running), else starts the synthesiser, and
// begins to listen to the text stream. False with a one-line reason when
// there will be no speech.
bool start_speech(std::string& reason);

// The game is about to wait: what it printed since the last wait is said.
void speak_pending();
// A key came: whatever is being said stops.
void interrupt_speech();
