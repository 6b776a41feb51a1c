#include "platform/stdio_files.h"

#include <climits>
#include <string>

#include "platform/file_names.h"
#include "platform/host.h"

namespace stdio_files {

FILE* open(const char* name, const char*& refused) {
  // The folder is read only when the name as given finds nothing; not when
  // something of that exact name is there but cannot be opened: a namesake
  // in another case is not the file that was asked for.
  if (FILE* f = host_open_regular(name, refused); f || refused) return f;
  std::string found = file_names::find(name);
  if (found == name) return nullptr;
  return host_open_regular(found, refused);
}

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
