// The speaker: one square-wave voice through SDL's audio callback.
#pragma once

namespace sdl_audio {

// Opens the default output device. Without one the game stays silent; that
// is not an error.
void open();
// Without a device, shuts the audio subsystem down, which can take up to a
// tenth of a second; for a moment when the game waits anyway. Once is enough.
void release_unused();
void close();
void set_tone(unsigned hz);  // 0 = silence

}  // namespace sdl_audio
