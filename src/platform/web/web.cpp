// The browser backend (Emscripten). The engine runs on the page's one thread;
// every wait (a key, a tone's length, the next frame) suspends the program
// through Asyncify and hands control back to the browser, so the page stays
// responsive and the engine keeps its blocking calls. The page's glue
// (library.js, page.js) owns the canvas, the key queue and the sound.
#include <emscripten.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/hooks.h"
#include "platform/keys.h"
#include "platform/live.h"
#include "platform/machine.h"
#include "platform/outside_keys.h"
#include "platform/platform.h"
#include "platform/save_places.h"
#include "platform/stdio/files.h"
#include "platform/web/web_keys.h"
#include "platform/whole_file.h"

// ---- the glue's side (library.js) ---------------------------------------------
extern "C" {
// Suspends until the page has a key event, writes its KeyboardEvent.code and
// .key (UTF-8, cut to size) and returns its modifier bits (web_keys.h).
int vk_wait_key(char* code, char* key, int size);
// Suspends for about ms milliseconds.
void vk_sleep(double ms);
// Shows the frame: the 64,000 pixels through the 768-byte DAC in mode 0x13,
// the DAC's entry 0 over the whole screen in the text modes.
void vk_present(const uint8_t* pixels, const uint8_t* dac, int mode);
void vk_tone(double hz);  // 0 stops the tone
// A key of the page's own (outside_keys.h): the sound and screenshots.
void vk_outside_key(int action);
void vk_console(const char* text);
void vk_fatal(const char* text);
void vk_exit(int code);
void vk_title(const char* text);   // the page's title
void vk_notice(const char* text);  // the page's notice line
// A save has been written under SAVE_PLACE: the page copies the folder to
// IndexedDB.
void vk_saves_written();
// What became of the reload the page asked for (ReloadOutcome's number).
void vk_reload_done(int outcome);
}

namespace {

// The page mounts IndexedDB here and fills it before the program starts.
constexpr const char* SAVE_PLACE = "/saves";

struct {
  uint8_t vram[65536];
  uint8_t dac[768];
  int mode = 3;
  // When the last sleep was due to end. Waits add up from here, so a run of
  // short ones keeps its total length although the browser wakes the page a
  // little late each time (and chained timers no sooner than after 4 ms).
  double wake_at = 0;
  machine::TimerPort timer;
  bool reloads_taken = false;
  // The page's request for new files, held until the game can take it.
  bool reload_pending = false;
  char reload_folder[32] = {};
} web;

// The page asks for a reload as a key event of this code, with the folder
// of the new files as its key.
constexpr const char* RELOAD_EVENT = "VeldraskReload";

void present() { vk_present(web.vram, web.dac, web.mode); }

void sleep_ms(double ms) {
  double now = emscripten_get_now();
  // After a long pause (a key read, a hidden tab) there is nothing to catch up.
  if (web.wake_at < now - 50) web.wake_at = now;
  web.wake_at += ms;
  present();
  double left = web.wake_at - now;
  if (left >= 1) vk_sleep(left);
}

}  // namespace

void platform_init() {}

void set_window_title(const char* title) { vk_title(title); }

void player_notice(const char* text) { vk_notice(text); }

// The page queues raw key events; they become BIOS codes here, and events
// that are no key for the game (Shift alone, a dead key) are passed over.
uint16_t read_key() {
  platform_hooks::before_waiting();
  present();
  for (;;) {
    if (web.reload_pending && web.reloads_taken) {
      web.reload_pending = false;
      if (live::enter_build(web.reload_folder)) return key::RELOAD;
      vk_reload_done(int(ReloadOutcome::FAILED));
    }
    // Static: the page writes them while the program is suspended.
    static char code[32], key[32];
    int modifiers = vk_wait_key(code, key, sizeof code);
    if (std::strcmp(code, RELOAD_EVENT) == 0) {
      web.reload_pending = true;
      std::memcpy(web.reload_folder, key, sizeof web.reload_folder);
      continue;
    }
    if (uint16_t bios = web_keys::translate(code, key, unsigned(modifiers))) {
      // The page has no scaling of its own to switch; that key stays the game's.
      outside_keys::Action action = outside_keys::action_for(bios);
      if (action != outside_keys::NONE && action != outside_keys::SCALING) {
        vk_outside_key(int(action));
        continue;
      }
      web.wake_at = 0;
      platform_hooks::after_key(bios);
      return bios;
    }
  }
}

void take_reloads(bool ready) { web.reloads_taken = ready; }

// Nothing can be dropped where there is no window to drop it on.
void take_drops(bool) {}
const char* dropped_path() { return ""; }
void reload_done(ReloadOutcome outcome, const char* why) {
  if (outcome == ReloadOutcome::FAILED) {
    live::back_from_failed_build();
    // The author reads it in the page's console, beside the studio's word
    // that the build did not take.
    if (why && *why) {
      std::string line = std::string("The new build cannot be read: ") + why + "\n";
      vk_console(line.c_str());
    }
  } else if (why && *why) {
    vk_console((std::string("The new build starts over: ") + why + "\n").c_str());
  }
  vk_reload_done(int(outcome));
}

void set_video_mode(int mode) {
  web.mode = mode;
  present();
}

int current_video_mode() { return web.mode; }

uint8_t* video_memory() { return web.vram; }

void dac_write(const uint8_t palette[768]) {
  machine::dac_load(web.dac, palette);
  // Lands at the next frame boundary of the 70 Hz display; a canvas update is
  // always shown whole, so that is all the retrace wait has to provide.
  double now = emscripten_get_now();
  double next = machine::ms_of_units(machine::next_frame(machine::units_of_ms(now)));
  web.wake_at = now;
  sleep_ms(next - now);
}

void dac_read(uint8_t palette[768]) { std::memcpy(palette, web.dac, 768); }

// The page's clock starts with the page, a moment before the program.
uint8_t timer_read_byte() {
  return machine::timer_read(web.timer, machine::timer_counter(machine::units_of_ms(emscripten_get_now())));
}

void tone_on(unsigned hz) { vk_tone(double(hz)); }
void tone_off() { vk_tone(0); }
void wait_ms(unsigned ms) { sleep_ms(ms); }
void delay_units(unsigned units) { sleep_ms(units); }

// The files (platform/stdio) come from the virtual file system that the page
// fills with the game's nine files before the program starts.

// IndexedDB keeps whatever the page copies there; the copy is the page's.
bool save_write(const char* folder, const char* name, const void* bytes, size_t size, bool) {
  if (!whole_file::write(save_places::path_in(SAVE_PLACE, folder, name), bytes, size)) return false;
  vk_saves_written();
  return true;
}

PlatformFile* save_open(const char* folder, const char* name, const char** refused) {
  return adopt_file(save_places::open_save(save_places::path_in(SAVE_PLACE, folder, name), refused));
}

void save_clear_leftovers(const char* folder) {
  save_places::clear_leftovers(save_places::path_in(SAVE_PLACE, folder, ""));
}

bool autosave_wanted() { return true; }

WallClock wall_clock() { return save_places::local_clock(); }

// The heap grows on demand up to the browser's limit; a request past it gets
// null (the build turns malloc's abort off).
void* mem_alloc(size_t bytes) { return bytes ? std::malloc(bytes) : nullptr; }
void mem_free(void* block) { std::free(block); }

void console_write(const char* text) { vk_console(text); }
void fatal_notice(const char* text) { vk_fatal(text); }

void exit_process(int code) {
  vk_tone(0);
  present();
  vk_exit(code);
  emscripten_force_exit(code);
  // emscripten_force_exit unwinds the program and does not come back.
  std::abort();
}
