// The things other than a regular file that can stand where the game looks
// for one of its files, each with the reason the game gives for refusing
// it. Opening any of them the ordinary way waits for good (a pipe with no
// writer), reads without end (/dev/zero) or finds nothing to read.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct OddFile {
  const char* what;
  const char* reason;  // as the game says it
};

inline const std::vector<OddFile>& odd_files() {
  static const std::vector<OddFile> kinds = {
      {"a folder", "a folder"},
      {"a pipe", "not a regular file"},
      {"a link to /dev/zero", "not a regular file"},
      {"a link to nothing", "a link to nothing"},
  };
  return kinds;
}

// Puts the odd file `kind` (one of odd_files()) at path, after
// removing what was there; false when it could not be made.
inline bool make_odd_file(const std::filesystem::path& path, const OddFile& kind) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  const std::string what = kind.what;
  if (what == "a folder") return std::filesystem::create_directory(path, ec);
  if (what == "a pipe") return mkfifo(path.c_str(), 0644) == 0;
  if (what == "a link to /dev/zero") {
    std::filesystem::create_symlink("/dev/zero", path, ec);
  } else {
    std::filesystem::create_symlink(path.string() + ".gone", path, ec);
  }
  return !ec;
}

}  // namespace test_support
