/*
 * Gives the process one temporary folder and writes fuzz inputs into it as real files. The path is
 * kept in made, which is filled on first use and tells later calls that the folder exists. An exit
 * handler reads the same string to delete the tree.
 */
#include "support/scratch.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

namespace fuzz {
namespace fs = std::filesystem;

namespace {
std::string made;
void remove_scratch() {
  std::error_code ec;
  if (!made.empty()) fs::remove_all(made, ec);
}
}  // namespace

const std::string& scratch_dir() {
  if (made.empty()) {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "veldrask-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("fuzz: cannot make a scratch folder");
      std::abort();
    }
    made = pattern;
    // Exit handlers run in reverse order of registration, so this one runs before made,
    // constructed earlier, is destroyed.
    std::atexit(remove_scratch);
  }
  return made;
}

std::string fresh_dir(const std::string& name) {
  fs::path dir = fs::path(scratch_dir()) / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir.string();
}

void write_bytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::abort();
  }
  // An empty vector's data() may be null, so nothing is written for size 0; the file is still
  // created.
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void write_folder(const std::string& dir, const Folder& folder) {
  for (int i = 0; i < FILE_COUNT; ++i) {
    const auto& file = folder.files[size_t(i)];
    if (file) write_bytes((fs::path(dir) / FILE_NAMES[i]).string(), file->data(), file->size());
  }
}

}  // namespace fuzz
