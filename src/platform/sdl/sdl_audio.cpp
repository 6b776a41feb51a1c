#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/host.h"

namespace sdl_audio {

namespace {

constexpr int SAMPLE_RATE = 48000;
constexpr float VOLUME = 0.2f;
// Starting or stopping at full level clicks; two milliseconds of ramp are
// too short to hear as a fade.
constexpr float RAMP_SECONDS = 0.002f;

SDL_AudioDeviceID device = 0;
bool unused = false;  // the subsystem is up, but found no device
std::atomic<unsigned> tone_hz{0};

// Owned by the audio thread.
struct Voice {
  double phase = 0;  // 0..1 within one period
  float gain = 0;
  float ramp_step = 0;
  int rate = SAMPLE_RATE;
  unsigned hz = 0;  // the last frequency asked for; it sounds on while the ramp takes it down
} voice;

// Removes the aliasing of the square's jumps by rounding each jump over one
// sample on either side (the polynomial band-limited step).
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

void callback(void*, Uint8* stream, int len) {
  float* out = reinterpret_cast<float*>(stream);
  int samples = len / int(sizeof(float));
  unsigned hz = tone_hz.load(std::memory_order_relaxed);
  if (hz) voice.hz = hz;
  float target = hz ? 1.0f : 0.0f;
  double dt = double(voice.hz) / voice.rate;
  for (int i = 0; i < samples; ++i) {
    if (voice.gain < target) voice.gain = std::fmin(target, voice.gain + voice.ramp_step);
    if (voice.gain > target) voice.gain = std::fmax(target, voice.gain - voice.ramp_step);
    if (voice.gain == 0 || dt <= 0 || dt >= 0.5) {
      out[i] = 0;
      continue;
    }
    double value = voice.phase < 0.5 ? 1.0 : -1.0;
    value += blep(voice.phase, dt);
    value -= blep(std::fmod(voice.phase + 0.5, 1.0), dt);
    out[i] = float(value) * VOLUME * voice.gain;
    voice.phase += dt;
    if (voice.phase >= 1) voice.phase -= 1;
  }
}

// The sound libraries below SDL complain on standard error when the machine
// has no sound card. Silence is the answer to that, not a screenful of noise,
// so their standard error goes nowhere while the device is looked for.
struct QuietStderr {
  int saved = host_silence_stderr();
  ~QuietStderr() { host_restore_stderr(saved); }
};

}  // namespace

void open() {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want = {}, have = {};
  want.freq = SAMPLE_RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 10 ms: a 50 ms beep starts without a noticeable delay
  want.callback = callback;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  // Without a device the subsystem is shut down later (release_unused): that
  // waits for SDL's device watcher to wake, which held up the first frame by
  // as much as 100 ms.
  if (device == 0) {
    unused = true;
    return;
  }
  voice.rate = have.freq;
  voice.ramp_step = 1.0f / (RAMP_SECONDS * float(have.freq));
  SDL_PauseAudioDevice(device, 0);
}

void release_unused() {
  if (!unused) return;
  unused = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void close() {
  release_unused();
  if (device == 0) return;
  if (tone_hz.exchange(0)) SDL_Delay(20);  // one buffer and the ramp: no click at the end
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void set_tone(unsigned hz) { tone_hz.store(hz, std::memory_order_relaxed); }

}  // namespace sdl_audio
