// The speaker: one square-wave voice through SDL's audio callback, and a
// stream of speech samples under it for spoken play without a speech server.
//
// The sound device is open only while the game makes sound: the first tone
// opens it, and it is closed again once the speaker has been silent for a
// moment. An open device keeps SDL's audio thread waking a hundred times a
// second even when paused, and the game spends nearly all its life silently
// waiting for a key.
#pragma once

#include <cstdint>

namespace sdl_audio {

// 0 = silence. Opens the output device when a tone starts and none is open;
// without a device the game stays silent, which is not an error.
void set_tone(unsigned hz);

// Loudness in per cent of the full level (0..100), and muting, which keeps
// the device closed altogether.
void set_volume(int percent);
void set_muted(bool muted);

// For the waits of the main loop: how many milliseconds until the device
// may be closed (-1 when none is open), and closing it once that time has
// come. Nothing else closes it before close().
int ms_until_release();
void release_if_idle();

// Speech: 16-bit mono samples at `rate`, played after those queued before
// and converted to the device's rate by SDL. The device opens for them as it
// does for a tone (muting, which is about the game's beeps, leaves speech
// alone). stop_speech drops what is still queued.
void queue_speech(const int16_t* samples, int count, int rate);
void stop_speech();

void close();

}  // namespace sdl_audio
