// Read-only files through the C library, as every backend reads the real
// ones: the contract of file_open, file_read, file_seek and file_close in
// platform.h, on FILE*.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace stdio_files {

// Opens name for reading; when no file has that exact name, the one of its
// folder whose name differs only in letter case (file_names::choose). Null
// when there is none or it cannot be opened, and then, when something that
// is no regular file is there, refused says why (platform.h, file_open).
FILE* open(const char* name, const char*& refused);

// Null files read nothing and do not seek; zero-sized requests read nothing.
size_t read(void* buffer, size_t size, size_t count, FILE* file);
bool seek(FILE* file, uint32_t offset);
void close(FILE* file);  // null is ignored

}  // namespace stdio_files
