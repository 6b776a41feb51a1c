// The file functions of the backends whose files are all real ones: the
// desktop game's and the browser's, where the page has put the game's files
// into the program's virtual file system.
#include "platform/stdio/files.h"

#include "platform/platform.h"
#include "platform/stdio_files.h"

struct PlatformFile {
  FILE* file;
};

PlatformFile* adopt_file(FILE* file) { return file ? new PlatformFile{file} : nullptr; }

PlatformFile* file_open(const char* name, const char** refused) {
  const char* why = nullptr;
  PlatformFile* file = adopt_file(stdio_files::open(name, why));
  if (refused) *refused = why;
  return file;
}

size_t file_read(void* buffer, size_t size, size_t count, PlatformFile* file) {
  return stdio_files::read(buffer, size, count, file ? file->file : nullptr);
}

bool file_seek(PlatformFile* file, uint32_t offset) {
  return stdio_files::seek(file ? file->file : nullptr, offset);
}

void file_close(PlatformFile* file) {
  if (!file) return;
  stdio_files::close(file->file);
  delete file;
}
