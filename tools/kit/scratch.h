// A folder of the kit's own under the system's temporary folder, removed
// with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace kit {

class Scratch {
 public:
  // create_directory fails on a name that is taken, so a folder it makes is
  // this object's alone, as with mkdtemp (which Windows lacks).
  Scratch() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::random_device seed;
    std::mt19937_64 pick(seed());
    for (int tries = 0; tries < 100; ++tries) {
      const std::filesystem::path p = base / ("veldrask-kit-" + std::to_string(pick() % 1000000000000ull));
      if (std::filesystem::create_directory(p, ec)) {
        path_ = p;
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
