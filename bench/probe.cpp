// veldrask-probe: the desktop game exactly as shipped, linked with thin
// wrappers that write down when things happen, for the latency and start-up
// measurements. The linker routes the backend's calls of SDL_LockTexture,
// SDL_RenderPresent, SDL_GetWindowSurface, SDL_UpdateWindowSurface,
// SDL_WaitEvent and of the set-up's SDL functions and the engine's calls of dac_write through the
// functions below (--wrap), so not one line of the game differs.
//
// With VELDRASK_PROBE_LOG=FILE set, one line per event, times in
// nanoseconds of CLOCK_MONOTONIC:
//   start T                   the probe's first code in the process
//   present T0 T1             a present: begun at T0 (the texture locked or the
//                             window's surface fetched; then the picture is
//                             converted, scaled, copied), ended at T1 (the
//                             return of SDL_RenderPresent or SDL_UpdateWindowSurface)
//   dac T0 T1                 a palette write (its retrace wait and present)
//   wait T                    the game waits for input
//   key T TS SYM              SDL queued a key press (TS: its SDL timestamp, ms)
//   renderer NAME             the SDL renderer the window got
//   step NAME T0 T1           one step of the set-up (SDL_Init, the window,
//                             the renderer, the sound device)
//   tone T HZ                 the game starts (HZ > 0) or stops a tone
//   sound T PEAK              the first audio buffer after a tone started that
//                             carries sound, when it was asked for; PEAK: the
//                             largest sample among its first 48 (per million
//                             of full scale), which a ramp keeps small
// Without the variable nothing is written.
#include <SDL.h>
#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
int __real_SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch);
int __wrap_SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch);
int __real_SDL_WaitEvent(SDL_Event* event);
SDL_Surface* __real_SDL_GetWindowSurface(SDL_Window* window);
SDL_Surface* __wrap_SDL_GetWindowSurface(SDL_Window* window);
int __real_SDL_UpdateWindowSurface(SDL_Window* window);
int __wrap_SDL_UpdateWindowSurface(SDL_Window* window);
void __real_SDL_RenderPresent(SDL_Renderer* renderer);
int __wrap_SDL_WaitEvent(SDL_Event* event);
void __wrap_SDL_RenderPresent(SDL_Renderer* renderer);
}
// The steps of the window's set-up, each timed.
extern "C" {
int __real_SDL_Init(Uint32 flags);
int __wrap_SDL_Init(Uint32 flags);
SDL_Window* __real_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
SDL_Window* __wrap_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
SDL_Renderer* __real_SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags);
SDL_Renderer* __wrap_SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags);
int __real_SDL_InitSubSystem(Uint32 flags);
int __wrap_SDL_InitSubSystem(Uint32 flags);
SDL_AudioDeviceID __real_SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                             SDL_AudioSpec* obtained, int allowed_changes);
SDL_AudioDeviceID __wrap_SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                             SDL_AudioSpec* obtained, int allowed_changes);
}
// dac_write(const uint8_t*) and tone_on(unsigned) of the platform boundary,
// by their linker names.
extern "C" void __real__Z9dac_writePKh(const uint8_t* palette);
extern "C" void __wrap__Z9dac_writePKh(const uint8_t* palette);
extern "C" void __real__Z7tone_onj(unsigned hz);
extern "C" void __wrap__Z7tone_onj(unsigned hz);

namespace {

FILE* probe_log = nullptr;
bool watching = false;
uint64_t present_began = 0;

uint64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

void note_pending_open();

void note(const char* format, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  if (!probe_log) return;
  note_pending_open();
  std::fprintf(probe_log, format, (unsigned long long)a, (unsigned long long)b, (unsigned long long)c);
  std::fflush(probe_log);
}

void note_step(const char* name, uint64_t t0) {
  if (!probe_log) return;
  std::fprintf(probe_log, "step %s %llu %llu\n", name, (unsigned long long)t0, (unsigned long long)now_ns());
  std::fflush(probe_log);
}

// The opening of the sound device is written down after the game has
// unpaused it: writing takes a system call, and the game's next step after
// the open is a race with the audio thread's first buffer.
std::atomic<uint64_t> open_began{0}, open_ended{0};
void note_pending_open() {
  uint64_t ended = open_ended.exchange(0);
  if (!ended || !probe_log) return;
  std::fprintf(probe_log, "step SDL_OpenAudioDevice %llu %llu\n", (unsigned long long)open_began.load(),
               (unsigned long long)ended);
}

// Called by SDL while it queues an event, the moment it stamps it.
int on_event(void*, SDL_Event* event) {
  if (event->type == SDL_KEYDOWN && !event->key.repeat) {
    note("key %llu %llu %llu\n", now_ns(), event->key.timestamp, uint64_t(uint32_t(event->key.keysym.sym)));
  }
  return 1;
}

struct Start {
  Start() {
    const char* path = std::getenv("VELDRASK_PROBE_LOG");
    if (path && *path) probe_log = std::fopen(path, "w");
    note("start %llu\n", now_ns());
  }
} start;

}  // namespace

namespace {
// The first present comes at the end of the window's set-up, when SDL's
// event queue exists.
void first_present(const char* renderer) {
  if (watching || !probe_log) return;
  SDL_AddEventWatch(on_event, nullptr);
  watching = true;
  std::fprintf(probe_log, "renderer %s\n", renderer);
  std::fflush(probe_log);
}

void presented() {
  uint64_t t0 = present_began ? present_began : now_ns();
  present_began = 0;
  note("present %llu %llu\n", t0, now_ns());
}
}  // namespace

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  first_present(SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "unknown");
  __real_SDL_RenderPresent(renderer);
  presented();
}

// A present begins with filling the texture from video memory and the DAC;
// the scaling and the copy to the window follow.
int __wrap_SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
  present_began = now_ns();
  return __real_SDL_LockTexture(texture, rect, pixels, pitch);
}

// Without a renderer the game draws into the window's surface: a present
// fetches the surface, scales the picture into it and sends it to the screen.
SDL_Surface* __wrap_SDL_GetWindowSurface(SDL_Window* window) {
  present_began = now_ns();
  return __real_SDL_GetWindowSurface(window);
}

int __wrap_SDL_UpdateWindowSurface(SDL_Window* window) {
  first_present("window-surface");
  int r = __real_SDL_UpdateWindowSurface(window);
  presented();
  return r;
}

int __wrap_SDL_WaitEvent(SDL_Event* event) {
  note("wait %llu\n", now_ns());
  return __real_SDL_WaitEvent(event);
}

void __wrap__Z9dac_writePKh(const uint8_t* palette) {
  uint64_t t0 = now_ns();
  __real__Z9dac_writePKh(palette);
  note("dac %llu %llu\n", t0, now_ns());
}

int __wrap_SDL_Init(Uint32 flags) {
  uint64_t t0 = now_ns();
  int r = __real_SDL_Init(flags);
  note_step("SDL_Init", t0);
  return r;
}

SDL_Window* __wrap_SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  uint64_t t0 = now_ns();
  SDL_Window* r = __real_SDL_CreateWindow(title, x, y, w, h, flags);
  note_step("SDL_CreateWindow", t0);
  return r;
}

SDL_Renderer* __wrap_SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  uint64_t t0 = now_ns();
  SDL_Renderer* r = __real_SDL_CreateRenderer(window, index, flags);
  note_step("SDL_CreateRenderer", t0);
  return r;
}

int __wrap_SDL_InitSubSystem(Uint32 flags) {
  uint64_t t0 = now_ns();
  int r = __real_SDL_InitSubSystem(flags);
  note_step("SDL_InitSubSystem", t0);
  return r;
}

namespace {
// The game's audio callback, and whether a tone waits for its first sound.
SDL_AudioCallback game_callback = nullptr;
std::atomic<bool> tone_waiting{false};

void listening_callback(void* data, Uint8* stream, int len) {
  game_callback(data, stream, len);
  if (!tone_waiting.load()) return;
  const float* samples = reinterpret_cast<const float*>(stream);
  int n = len / int(sizeof(float));
  float peak = 0;
  bool sound = false;
  for (int i = 0; i < n; ++i) {
    if (samples[i] != 0) sound = true;
    if (i < 48) peak = std::fmax(peak, std::fabs(samples[i]));
  }
  if (sound && tone_waiting.exchange(false)) note("sound %llu %llu\n", now_ns(), uint64_t(peak * 1e6f));
}
}  // namespace

void __wrap__Z7tone_onj(unsigned hz) {
  note("tone %llu %llu\n", now_ns(), hz);
  if (hz) tone_waiting = true;
  __real__Z7tone_onj(hz);
}

SDL_AudioDeviceID __wrap_SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                             SDL_AudioSpec* obtained, int allowed_changes) {
  uint64_t t0 = now_ns();
  SDL_AudioSpec listened = *desired;
  // The game's float samples are looked at on their way to the device.
  if (desired->callback && desired->format == AUDIO_F32SYS) {
    game_callback = desired->callback;
    listened.callback = listening_callback;
  }
  SDL_AudioDeviceID r = __real_SDL_OpenAudioDevice(device, iscapture, &listened, obtained, allowed_changes);
  open_began = t0;
  open_ended = now_ns();
  return r;
}
