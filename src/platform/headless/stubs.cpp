// Placeholders until the headless backend lands; delete as it is implemented.
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

static uint8_t vram[65536];
void platform_init() {}
// Ends the process with status 3 instead of waiting, so no caller ever gets a key code back.
uint16_t read_key() { exit_process(3); }
void set_video_mode(int) {}
int current_video_mode() { return 3; }
uint8_t* video_memory() { return vram; }
void dac_write(const uint8_t*) {}
void dac_read(uint8_t* p) {
  for (int i = 0; i < 768; ++i) p[i] = 0;
}
uint8_t timer_read_byte() { return 0; }
void tone_on(unsigned) {}
void tone_off() {}
void wait_ms(unsigned) {}
void delay_units(unsigned) {}
// The FILE pointer itself travels as the PlatformFile pointer, and the three functions below cast
// it back, so they accept only handles that came from here.
PlatformFile* file_open(const char* name) { return reinterpret_cast<PlatformFile*>(std::fopen(name, "rb")); }
size_t file_read(void* b, size_t s, size_t c, PlatformFile* f) { return std::fread(b, s, c, reinterpret_cast<FILE*>(f)); }
bool file_seek(PlatformFile* f, uint32_t o) { return std::fseek(reinterpret_cast<FILE*>(f), long(o), SEEK_SET) == 0; }
void file_close(PlatformFile* f) { std::fclose(reinterpret_cast<FILE*>(f)); }
// Size 0 gives null every time, where malloc may return either null or a unique pointer.
void* mem_alloc(size_t n) { return n ? std::malloc(n) : nullptr; }
void mem_free(void* p) { std::free(p); }
void console_write(const char* t) {
  std::fputs(t, stdout);
  // Text without a line end would otherwise stay in the buffer.
  std::fflush(stdout);
}
void fatal_notice(const char*) {}
void exit_process(int code) { std::exit(code); }
