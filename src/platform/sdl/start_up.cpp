#include "platform/sdl/start_up.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/whole_file.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace sdl_start_up {

namespace {

// Xlib reads the locale's whole compose table (some 6,000 sequences for a
// UTF-8 locale) before the first window, a third of SDL's start under X11.
// The game takes ASCII only, and of those sequences only the dead keys
// followed by a space give ASCII: the apostrophe, quote, backquote, caret
// and tilde of layouts that type them as dead keys.
constexpr const char* ASCII_COMPOSE =
    "# The compose sequences that give ASCII, for the veldrask desktop player.\n"
    "<dead_acute> <space> : \"'\" apostrophe\n"
    "<dead_diaeresis> <space> : \"\\\"\" quotedbl\n"
    "<dead_grave> <space> : \"`\" grave\n"
    "<dead_circumflex> <space> : \"^\" asciicircum\n"
    "<dead_tilde> <space> : \"~\" asciitilde\n";

// The session and system buses: SDL connects to both at start for input
// methods and for keeping the screen saver off. The game types ASCII only
// and lets the screen saver start as any program that waits for typing
// does; without a session bus (as under Xvfb) the library even starts a
// helper process to look for one.
constexpr const char* BUS_VARIABLES[] = {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"};

struct Saved {
  std::optional<std::string> value;
};
Saved saved_bus[2];
bool compose_set = false;

// The table in the user's runtime folder (a memory file system), written
// when it is not there yet.
std::string compose_file() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path dir;
  if (runtime && runtime[0] == '/') {
    dir = runtime;
  } else {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && cache[0] == '/') {
      dir = std::filesystem::path(cache) / "veldrask";
    } else if (home && *home) {
      dir = std::filesystem::path(home) / ".cache" / "veldrask";
    } else {
      return "";
    }
  }
  std::filesystem::path file = dir / "veldrask-compose";
  std::ifstream in(file, std::ios::binary);
  std::stringstream have;
  have << in.rdbuf();
  if (have.str() == ASCII_COMPOSE) return file.string();
  return whole_file::write(file.string(), ASCII_COMPOSE, std::strlen(ASCII_COMPOSE)) ? file.string() : "";
}

}  // namespace

void before_video() {
  // A table the player chose stays.
  if (!std::getenv("XCOMPOSEFILE") && std::getenv("DISPLAY")) {
    std::string file = compose_file();
    if (!file.empty()) compose_set = setenv("XCOMPOSEFILE", file.c_str(), 1) == 0;
  }
  for (int i = 0; i < 2; ++i) {
    const char* v = std::getenv(BUS_VARIABLES[i]);
    saved_bus[i].value = v ? std::optional<std::string>(v) : std::nullopt;
    setenv(BUS_VARIABLES[i], "disabled:", 1);
  }
}

void after_video() {
  if (compose_set) unsetenv("XCOMPOSEFILE");
  compose_set = false;
  for (int i = 0; i < 2; ++i) {
    if (saved_bus[i].value) {
      setenv(BUS_VARIABLES[i], saved_bus[i].value->c_str(), 1);
    } else {
      unsetenv(BUS_VARIABLES[i]);
    }
  }
}

void prefault(void* pixels, size_t bytes) {
  long page = sysconf(_SC_PAGESIZE);
  if (!pixels || bytes == 0 || page <= 0) return;
  uintptr_t start = reinterpret_cast<uintptr_t>(pixels) & ~uintptr_t(page - 1);
  uintptr_t end = reinterpret_cast<uintptr_t>(pixels) + bytes;
  madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

}  // namespace sdl_start_up
