/*
 * Settles where saves lie, opens them and sweeps out temporary files that no running process will
 * finish. An empty string stands for "no place" throughout: desktop_place may return it, path_in
 * passes it on, open_save answers it with null and clear_leftovers ignores it. Nothing is
 * remembered between calls.
 */
#include "platform/save_places.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/host.h"
#include "platform/whole_file.h"

namespace save_places {

std::string path_in(const std::string& base, const char* folder, const char* name) {
  if (base.empty()) return "";
  return host_utf8(host_path(base) / folder / name);
}

namespace {

// The process number of a save's temporary file, as whole_file::write
// names them (a save's name, the mark, the number); 0 for any other name.
int writer_of(const std::string& name) {
  const size_t mark = name.rfind(whole_file::TEMPORARY_MARK);
  // The mark must follow at least one character and ".sav": in "a.sav" plus the mark it stands at
  // 5, the least allowed.
  if (mark == std::string::npos || mark < 5 || name.compare(mark - 4, 4, ".sav") != 0) return 0;
  const std::string digits = name.substr(mark + sizeof whole_file::TEMPORARY_MARK - 1);
  // Nine digits at most keep the number within an int, so std::stoi cannot throw.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stoi(digits);
}

}  // namespace

std::string desktop_place() {
  const char* own = std::getenv("VELDRASK_SAVE_DIR");
  // A variable that is set but empty counts as unset.
  const std::string place = own && *own ? own : host_user_folder(HostFolder::data);
  if (place.empty()) return "";
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(host_path(place), ec);
  return ec ? place : host_utf8(absolute);
}

std::FILE* open_save(const std::string& path, const char** refused) {
  const char* why = nullptr;
  std::FILE* file = path.empty() ? nullptr : host_open_regular(path, why);
  if (refused) *refused = why;
  return file;
}

void clear_leftovers(const std::string& folder) {
  std::vector<std::string> names;
  if (folder.empty() || !host_list_folder(folder, names)) return;
  const auto too_old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(LEFTOVER_MINUTES);
  for (const std::string& name : names) {
    const int writer = writer_of(name);
    if (writer == 0) continue;
    const std::filesystem::path file = host_path(folder) / host_path(name);
    std::error_code ec;
    // symlink_status does not follow links, so a link with a fitting name is left alone.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) continue;
    const bool gone = writer == host_process_id() || !host_process_alive(writer);
    const auto written = std::filesystem::last_write_time(file, ec);
    // On an error last_write_time gives the earliest possible time, which would pass for too old,
    // so the age counts only without one.
    if (gone || (!ec && written < too_old)) std::filesystem::remove(file, ec);
  }
}

WallClock local_clock() {
  const std::tm local = host_local_time(std::time(nullptr));
  return WallClock{uint16_t(local.tm_year + 1900), uint8_t(local.tm_mon + 1), uint8_t(local.tm_mday),
                   uint8_t(local.tm_hour), uint8_t(local.tm_min)};
}

}  // namespace save_places
