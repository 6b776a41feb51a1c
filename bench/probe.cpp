// veldrask-probe: the desktop game exactly as shipped, linked with thin
// wrappers that write down when things happen, for the latency and start-up
// measurements. The linker routes the backend's calls of SDL_RenderPresent
// and SDL_WaitEvent and the engine's calls of dac_write through the
// functions below (--wrap), so not one line of the game differs.
//
// With VELDRASK_PROBE_LOG=FILE set, one line per event, times in
// nanoseconds of CLOCK_MONOTONIC:
//   start T                   the probe's first code in the process
//   present T0 T1             SDL_RenderPresent entered at T0, returned at T1
//   dac T0 T1                 a palette write (its retrace wait and present)
//   wait T                    the game waits for input
//   key T TS SYM              SDL queued a key press (TS: its SDL timestamp, ms)
//   renderer NAME             the SDL renderer the window got
// Without the variable nothing is written.
#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" {
int __real_SDL_WaitEvent(SDL_Event* event);
void __real_SDL_RenderPresent(SDL_Renderer* renderer);
int __wrap_SDL_WaitEvent(SDL_Event* event);
void __wrap_SDL_RenderPresent(SDL_Renderer* renderer);
}
// dac_write(const uint8_t*) of the platform boundary, by its linker name.
extern "C" void __real__Z9dac_writePKh(const uint8_t* palette);
extern "C" void __wrap__Z9dac_writePKh(const uint8_t* palette);

namespace {

FILE* probe_log = nullptr;
bool watching = false;

uint64_t now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

void note(const char* format, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  if (!probe_log) return;
  std::fprintf(probe_log, format, (unsigned long long)a, (unsigned long long)b, (unsigned long long)c);
  std::fflush(probe_log);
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

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  // The first present comes at the end of the window's set-up, when SDL's
  // event queue exists.
  if (!watching && probe_log) {
    SDL_AddEventWatch(on_event, nullptr);
    watching = true;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
      std::fprintf(probe_log, "renderer %s\n", info.name);
      std::fflush(probe_log);
    }
  }
  uint64_t t0 = now_ns();
  __real_SDL_RenderPresent(renderer);
  note("present %llu %llu\n", t0, now_ns());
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
