#include "platform/memory_files.h"

#include <cstring>
#include <map>
#include <memory>

#include "platform/file_names.h"

namespace memory_files {

struct MemFile {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  size_t position = 0;
};

namespace {

std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files;
bool serving = false;

}  // namespace

void use(bool on) { serving = on; }

bool in_use() { return serving; }

void put(const std::string& name, std::vector<uint8_t> bytes) {
  files[name] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

void remove(const std::string& name) { files.erase(name); }

void clear() { files.clear(); }

// Like a folder on disk: the exact name first, else a namesake in another
// letter case.
MemFile* open(const char* name) {
  auto found = files.find(name);
  if (found == files.end()) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.first);
    const std::string* chosen = file_names::choose(names, name);
    if (!chosen) return nullptr;
    found = files.find(*chosen);
  }
  return new MemFile{found->second, 0};
}

size_t read(void* buffer, size_t size, size_t count, MemFile* file) {
  if (!file || size == 0 || count == 0) return 0;
  const std::vector<uint8_t>& bytes = *file->bytes;
  size_t left = file->position < bytes.size() ? bytes.size() - file->position : 0;
  // A request too large to count in bytes can only be cut by the file's end.
  size_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
  size_t n = wanted < left ? wanted : left;
  if (n != 0) std::memcpy(buffer, bytes.data() + file->position, n);
  file->position += n;
  return n / size;
}

bool seek(MemFile* file, uint32_t offset) {
  if (!file) return false;
  file->position = offset;
  return true;
}

void close(MemFile* file) { delete file; }

}  // namespace memory_files
