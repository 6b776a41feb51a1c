// Files held in memory, served by every backend's file_open in place of real
// ones: the files of a game file (platform/open_game), and the fuzz
// harness's and the tests' bytes that never touch the disk. The C library's
// reading rules, so that the engine cannot tell them from files on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace memory_files {

// While on, file_open looks names up only here (a name not put is a file
// that does not exist); off, the default, opens real files and leaves the
// store's files alone. A handle keeps its bytes alive, so putting or
// removing a file while it is open changes nothing for that handle.
void use(bool on);
bool in_use();

struct MemFile;

void put(const std::string& name, std::vector<uint8_t> bytes);
void remove(const std::string& name);
void clear();  // every file; open handles stay valid until closed

// The same contract as file_open, file_read, file_seek and file_close: names
// found regardless of letter case as on disk, whole items counted, partial
// items still copied, seeks past the end allowed (reads there return 0 items).
MemFile* open(const char* name);  // null when there is no such file
size_t read(void* buffer, size_t size, size_t count, MemFile* file);
bool seek(MemFile* file, uint32_t offset);
void close(MemFile* file);  // null is ignored

}  // namespace memory_files
