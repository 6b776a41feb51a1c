// The search for a program that both systems make, each with its own
// separator of the PATH's folders and its own name of a program's file.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/host.h"

namespace host_detail {

inline std::filesystem::path find_program(const std::filesystem::path& own_folder, const std::string& file,
                                          char separator) {
  if (!own_folder.empty() && host_is_program(own_folder / file)) return own_folder / file;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, separator))
    if (!dir.empty() && host_is_program(host_path(dir) / file)) return host_path(dir) / file;
  return {};
}

}  // namespace host_detail
