// A small program that drives every platform function of the browser backend
// and reports on the console, for the browser test to read. It needs no game:
// the page loads its one file, GAME.DAT, with a known text in it.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/keys.h"
#include "platform/platform.h"

namespace {

void say(const char* text) { console_write(text); }

void sayf(const char* format, unsigned value) {
  char line[80];
  std::snprintf(line, sizeof line, format, value);
  console_write(line);
}

void check_memory() {
  void* small = mem_alloc(100);
  bool ok = mem_alloc(0) == nullptr && small != nullptr && mem_alloc(size_t(3) << 30) == nullptr;
  mem_free(small);
  mem_free(nullptr);
  say(ok ? "memory: ok\n" : "memory: FAILED\n");
}

void check_files() {
  char text[16] = {};
  PlatformFile* f = file_open("GAME.DAT");
  bool ok = f != nullptr && file_read(text, 5, 1, f) == 1 && std::memcmp(text, "hello", 5) == 0 &&
            file_seek(f, 6) && file_read(text, 1, 16, f) == 5 && std::memcmp(text, "world", 5) == 0 &&
            !file_seek(f, 0x80000000u) && file_seek(f, 100) && file_read(text, 1, 1, f) == 0;
  if (f) file_close(f);
  ok = ok && file_open("CHAR.DAT") == nullptr;
  // A failed open's null is no file to read or seek, as on the desktop.
  ok = ok && file_read(text, 1, 1, nullptr) == 0 && !file_seek(nullptr, 0);
  file_close(nullptr);
  // Names in another letter case find the file, as in a folder on disk.
  PlatformFile* lower = file_open("game.dat");
  ok = ok && lower != nullptr && file_read(text, 5, 1, lower) == 1 && std::memcmp(text, "hello", 5) == 0;
  if (lower) file_close(lower);
  say(ok ? "files: ok\n" : "files: FAILED\n");
}

void check_video() {
  set_video_mode(0x13);
  uint8_t* vram = video_memory();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) vram[y * 320 + x] = uint8_t(x / 20 + 16 * (y / 25));
  uint8_t dac[768], back[768];
  for (int i = 0; i < 768; ++i) dac[i] = uint8_t((i * 7) | 0xC0);  // top bits must be dropped
  dac_write(dac);
  dac_read(back);
  bool ok = current_video_mode() == 0x13;
  for (int i = 0; i < 768; ++i) ok = ok && back[i] == (dac[i] & 0x3F);
  say(ok ? "video: ok\n" : "video: FAILED\n");
}

uint16_t timer_word() {
  uint8_t low = timer_read_byte();
  return uint16_t(low | timer_read_byte() << 8);
}

void check_time() {
  uint16_t before = timer_word();
  double start = emscripten_get_now();
  wait_ms(100);
  double waited = emscripten_get_now() - start;
  uint16_t after = timer_word();
  sayf("time: waited %u ms\n", unsigned(waited));
  say(before != after ? "timer: runs\n" : "timer: FAILED\n");
}

}  // namespace

int main() {
  platform_init();
  say("check: start\n");
  check_time();  // first: no earlier wait that it could make up for
  check_memory();
  check_files();
  check_video();
  set_window_title("check: title");
  say("check: ready\n");
  for (;;) {
    uint16_t code = read_key();
    sayf("key %04X\n", code);
    if (code == 0x1454) {  // T: a short tone
      tone_on(440);
      wait_ms(150);
      tone_off();
    }
    if (code == 0x254B) __builtin_trap();  // K: the program breaks
    if (code == key::ESC) {
      fatal_notice("check: notice");
      exit_process(5);
    }
  }
}
