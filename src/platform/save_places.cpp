#include "platform/save_places.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace save_places {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool flush_to_disk(FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

int process_id() {
#ifdef _WIN32
  return _getpid();
#else
  return int(getpid());
#endif
}

}  // namespace

std::string path_in(const std::string& base, const char* folder, const char* name) {
  if (base.empty()) return "";
  return (std::filesystem::path(base) / folder / name).string();
}

std::string desktop_place() {
  if (std::string own = env("VELDRASK_SAVE_DIR"); !own.empty()) return own;
#ifdef _WIN32
  if (std::string appdata = env("APPDATA"); !appdata.empty()) return appdata + "\\veldrask";
  return "";
#else
  if (std::string data = env("XDG_DATA_HOME"); !data.empty() && data[0] == '/') return data + "/veldrask";
  if (std::string home = env("HOME"); !home.empty()) return home + "/.local/share/veldrask";
  return "";
#endif
}

bool write_whole(const std::string& path, const void* bytes, size_t size, bool to_disk) {
  if (path.empty()) return false;
  const std::filesystem::path target(path);
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) return false;
  // Another process saving the same game at the same moment gets a
  // temporary file of its own; the last rename wins, and each file is whole.
  const std::filesystem::path temporary = path + ".tmp" + std::to_string(process_id());
  FILE* f = std::fopen(temporary.string().c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(bytes, 1, size, f) == size;
  written = (to_disk ? flush_to_disk(f) : std::fflush(f) == 0) && written;
  written = std::fclose(f) == 0 && written;
  if (written) {
    std::filesystem::rename(temporary, target, ec);
    written = !ec;
  }
  if (!written) std::filesystem::remove(temporary, ec);
  return written;
}

WallClock local_clock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return WallClock{uint16_t(local.tm_year + 1900), uint8_t(local.tm_mon + 1), uint8_t(local.tm_mday),
                   uint8_t(local.tm_hour), uint8_t(local.tm_min)};
}

}  // namespace save_places
