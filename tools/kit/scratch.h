// A folder of the kit's own under the system's temporary folder, removed
// with everything in it when the object goes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace kit {

class Scratch {
 public:
  Scratch() {
    // Making the folder is what claims the name, so two kits at once never
    // share one.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !ec; ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, "veldrask-kit-%08x", unsigned(random()));
      if (std::filesystem::create_directory(base / name, ec)) {
        path_ = base / name;
        return;
      }
    }
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // Empty when no folder could be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kit
