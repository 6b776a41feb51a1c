#include "platform/stdio_files.h"

#include <climits>

namespace stdio_files {

FILE* open(const char* name) { return std::fopen(name, "rb"); }

size_t read(void* buffer, size_t size, size_t count, FILE* file) {
  if (!file || size == 0 || count == 0) return 0;
  return std::fread(buffer, size, count, file);
}

bool seek(FILE* file, uint32_t offset) {
  // Where long has 32 bits (the browser build), an offset past its range is
  // no place in any file this program could hold.
  if (!file || offset > uint32_t(LONG_MAX)) return false;
  return std::fseek(file, long(offset), SEEK_SET) == 0;
}

void close(FILE* file) {
  if (file) std::fclose(file);
}

}  // namespace stdio_files
