/*
 * Finds where saves live, builds their paths and replaces a save file through a temporary one. An
 * empty base, meaning no place was found, passes through path_in as an empty path, which
 * write_whole refuses before touching the disk.
 */
#include "platform/save_places.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/host.h"

namespace save_places {

std::string path_in(const std::string& base, const char* folder, const char* name) {
  if (base.empty()) return "";
  return host_utf8(host_path(base) / folder / name);
}

std::string desktop_place() {
  const char* own = std::getenv("VELDRASK_SAVE_DIR");
  // A variable set to nothing counts as unset.
  if (own && *own) return own;
  return host_user_folder(HostFolder::data);
}

bool write_whole(const std::string& path, const void* bytes, size_t size, bool to_disk) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(host_path(path).parent_path(), ec);
  if (ec) return false;
  // Another process saving the same game at the same moment gets a
  // temporary file of its own; the last rename wins, and each file is whole.
  const std::string temporary = path + ".tmp" + std::to_string(host_process_id());
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(bytes, 1, size, f) == size;
  // The flush and the close stand left of && so that both run even after a short write; the rename
  // happens only if all succeeded.
  written = (to_disk ? host_flush_to_disk(f) : std::fflush(f) == 0) && written;
  written = std::fclose(f) == 0 && written;
  written = written && host_replace_file(temporary, path);
  // Passing ec keeps a failed removal from throwing.
  if (!written) std::filesystem::remove(host_path(temporary), ec);
  return written;
}

WallClock local_clock() {
  const std::tm local = host_local_time(std::time(nullptr));
  return WallClock{uint16_t(local.tm_year + 1900), uint8_t(local.tm_mon + 1), uint8_t(local.tm_mday),
                   uint8_t(local.tm_hour), uint8_t(local.tm_min)};
}

}  // namespace save_places
