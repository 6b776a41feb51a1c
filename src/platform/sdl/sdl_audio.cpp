#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include "platform/host.h"

namespace sdl_audio {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SAMPLE_RATE = 48000;
constexpr float FULL_LEVEL = 0.2f;
// Beeps come in runs while a player types; the device stays open for a
// moment after each, and closes once the run is over.
constexpr auto SILENCE_BEFORE_CLOSE = std::chrono::milliseconds(1000);
constexpr auto RETRY_AFTER = std::chrono::seconds(5);
// Starting or stopping at full level clicks; two milliseconds of ramp are
// too short to hear as a fade.
constexpr float RAMP_SECONDS = 0.002f;

SDL_AudioDeviceID device = 0;
bool subsystem_up = false;
bool muted = false;
Clock::time_point last_sound;                // the last start or end of a tone
std::optional<Clock::time_point> failed_at;  // when no device could be opened
std::atomic<unsigned> tone_hz{0};
// Speech to play, at SAMPLE_RATE once SDL has converted it; written under
// SDL_LockAudioDevice, read by the callback. speech_rate is its input rate.
SDL_AudioStream* speech = nullptr;
int speech_rate = 0;
std::atomic<float> level{FULL_LEVEL};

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
  float volume = level.load(std::memory_order_relaxed);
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
    out[i] = float(value) * volume * voice.gain;
    voice.phase += dt;
    if (voice.phase >= 1) voice.phase -= 1;
  }
  if (speech == nullptr) return;
  float said[1024];
  for (int done = 0; done < samples;) {
    const int want = std::min(samples - done, int(std::size(said)));
    const int got = SDL_AudioStreamGet(speech, said, want * int(sizeof(float))) / int(sizeof(float));
    if (got <= 0) break;
    for (int i = 0; i < got; ++i) out[done + i] += said[i];
    done += got;
  }
}

bool speech_queued() {
  if (device == 0 || speech == nullptr) return false;
  SDL_LockAudioDevice(device);
  const bool queued = SDL_AudioStreamAvailable(speech) > 0;
  SDL_UnlockAudioDevice(device);
  return queued;
}

// The sound libraries below SDL complain on standard error when the machine
// has no sound card. Silence is the answer to that, not a screenful of noise,
// so their standard error goes nowhere while the device is looked for.
struct QuietStderr {
  int saved = host_silence_stderr();
  ~QuietStderr() { host_restore_stderr(saved); }
};

// SDL's audio subsystem alone, without a device, sleeps with some drivers
// and polls with others (ALSA's device watcher wakes ten times a second).
// Where it sleeps it stays up, which saves starting it again for each tone.
bool subsystem_sleeps(const char* driver) {
  return driver && (std::strcmp(driver, "pulseaudio") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool open_device() {
  QuietStderr quiet;
  if (!subsystem_up) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_up = true;
  }
  SDL_AudioSpec want = {}, have = {};
  want.freq = SAMPLE_RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 10 ms: a 50 ms beep starts without a noticeable delay
  want.callback = callback;
  // No audio thread runs yet, so the voice is set from here. It starts at
  // zero gain and ramps up: a device opened for a tone does not click. SDL
  // converts to the device's rate, so the voice's rate is known already.
  voice = Voice{};
  voice.rate = SAMPLE_RATE;
  voice.ramp_step = 1.0f / (RAMP_SECONDS * float(SAMPLE_RATE));
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  // At once: the audio thread, started by the open, fills its first buffer
  // with silence while the device is paused, and the next one may be a
  // while in coming.
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_up = false;
    return false;
  }
  return true;
}

void close_device() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  if (speech != nullptr) SDL_FreeAudioStream(speech);
  speech = nullptr;
  if (!subsystem_sleeps(SDL_GetCurrentAudioDriver())) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_up = false;
  }
}

}  // namespace

void set_tone(unsigned hz) {
  if (muted || level.load(std::memory_order_relaxed) <= 0) hz = 0;
  last_sound = Clock::now();
  if (hz && device == 0) {
    // A machine without a sound device is not asked again for every beep:
    // looking for one costs a few milliseconds each time.
    if (failed_at && last_sound - *failed_at < RETRY_AFTER) return;
    // The tone is in place before the audio thread starts, so its first
    // buffer already carries it.
    tone_hz.store(hz, std::memory_order_relaxed);
    if (!open_device()) {
      failed_at = last_sound;
      tone_hz.store(0, std::memory_order_relaxed);
      return;
    }
    failed_at.reset();
  }
  tone_hz.store(hz, std::memory_order_relaxed);
}

void set_volume(int percent) {
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  level.store(FULL_LEVEL * float(percent) / 100.0f, std::memory_order_relaxed);
}

void set_muted(bool on) {
  muted = on;
  if (on) tone_hz.store(0, std::memory_order_relaxed);
}

int ms_until_release() {
  if (device == 0) return -1;
  if (tone_hz.load(std::memory_order_relaxed) || speech_queued()) {
    last_sound = Clock::now();
    return int(SILENCE_BEFORE_CLOSE.count());
  }
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(last_sound + SILENCE_BEFORE_CLOSE - Clock::now());
  return left.count() > 0 ? int(left.count()) + 1 : 0;
}

void release_if_idle() {
  if (ms_until_release() == 0) close_device();
}

void queue_speech(const int16_t* samples, int count, int rate) {
  if (count <= 0 || rate <= 0) return;
  last_sound = Clock::now();
  if (device == 0) {
    if (failed_at && last_sound - *failed_at < RETRY_AFTER) return;
    if (!open_device()) {
      failed_at = last_sound;
      return;
    }
    failed_at.reset();
  }
  SDL_LockAudioDevice(device);
  if (speech != nullptr && speech_rate != rate) {
    SDL_FreeAudioStream(speech);
    speech = nullptr;
  }
  if (speech == nullptr) {
    speech = SDL_NewAudioStream(AUDIO_S16SYS, 1, rate, AUDIO_F32SYS, 1, SAMPLE_RATE);
    speech_rate = rate;
  }
  if (speech != nullptr) SDL_AudioStreamPut(speech, samples, count * int(sizeof(int16_t)));
  SDL_UnlockAudioDevice(device);
}

void stop_speech() {
  if (device == 0 || speech == nullptr) return;
  SDL_LockAudioDevice(device);
  SDL_AudioStreamClear(speech);
  SDL_UnlockAudioDevice(device);
}

void close() {
  if (device != 0 && tone_hz.exchange(0)) SDL_Delay(20);  // one buffer and the ramp: no click at the end
  close_device();
  if (subsystem_up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_up = false;
}

}  // namespace sdl_audio
