// The file functions of the desktop game and the browser: real files, or
// those of the in-memory store while it serves them (a game file's, or the
// page's).
#include "platform/stdio/files.h"

#include "platform/memory_files.h"
#include "platform/platform.h"
#include "platform/stdio_files.h"

struct PlatformFile {
  FILE* file;                   // a real file, or
  memory_files::MemFile* held;  // one of the in-memory store
};

PlatformFile* adopt_file(FILE* file) { return file ? new PlatformFile{file, nullptr} : nullptr; }

PlatformFile* file_open(const char* name, const char** refused) {
  if (refused) *refused = nullptr;
  if (memory_files::in_use()) {
    memory_files::MemFile* held = memory_files::open(name);
    return held ? new PlatformFile{nullptr, held} : nullptr;
  }
  const char* why = nullptr;
  PlatformFile* file = adopt_file(stdio_files::open(name, why));
  if (refused) *refused = why;
  return file;
}

size_t file_read(void* buffer, size_t size, size_t count, PlatformFile* file) {
  if (file && file->held) return memory_files::read(buffer, size, count, file->held);
  return stdio_files::read(buffer, size, count, file ? file->file : nullptr);
}

bool file_seek(PlatformFile* file, uint32_t offset) {
  if (file && file->held) return memory_files::seek(file->held, offset);
  return stdio_files::seek(file ? file->file : nullptr, offset);
}

void file_close(PlatformFile* file) {
  if (!file) return;
  if (file->held) {
    memory_files::close(file->held);
  } else {
    stdio_files::close(file->file);
  }
  delete file;
}
