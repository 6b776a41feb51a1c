#include "platform/live.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host.h"
#include "platform/memory_files.h"
#include "platform/whole_file.h"

namespace {

std::string marker_path;
std::string taken;
std::filesystem::path left;  // the folder the last reload left
bool left_memory = false;    // and whether the game's files were a game file's

// The marker names a folder, so a page of it is more than any holds; what
// is not a regular file (a pipe would keep the game waiting) names none.
bool read_marker(std::string& folder) {
  std::string why;
  if (!whole_file::read(marker_path, 4096, whole_file::Pipe::refused, folder, why)) {
    folder.clear();
    return false;
  }
  while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r')) folder.pop_back();
  return !folder.empty();
}

}  // namespace

namespace live {

void watch(const std::string& marker) {
  // The game changes its current folder with every build it takes.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(host_path(marker), ec);
  marker_path = ec ? marker : host_utf8(absolute);
  taken.clear();
  // What the marker says at the start counts as taken, so only a later change is reported.
  read_marker(taken);
}

bool watching() { return !marker_path.empty(); }

bool newer_folder(std::string& folder) {
  if (marker_path.empty() || !read_marker(folder) || folder == taken) return false;
  // Recorded before the folder is tried, so a failed build is not offered again until the marker's
  // text changes.
  taken = folder;
  return true;
}

bool enter_build(const std::string& folder) {
  std::error_code ec;
  left = std::filesystem::current_path(ec);
  if (ec) left.clear();
  if (!host_change_dir(folder)) return false;
  // A build is a folder, even for a game that was started from a game file.
  left_memory = memory_files::in_use();
  memory_files::use(false);
  return true;
}

void back_from_failed_build() {
  std::error_code ec;
  if (!left.empty()) std::filesystem::current_path(left, ec);
  memory_files::use(left_memory);
}

}  // namespace live
