// A folder of this process's own for targets whose code under test reads and
// writes real files. Made on first use in /dev/shm when there is one (memory,
// not disk), removed when the process ends.
#pragma once

#include <string>

#include "support/folder.h"

namespace fuzz {

const std::string& scratch_dir();
// An empty folder name under scratch_dir(), made anew.
std::string fresh_dir(const std::string& name);
void write_bytes(const std::string& path, const uint8_t* data, size_t size);
// The folder's files as they stand; missing ones are left out.
void write_folder(const std::string& dir, const Folder& folder);

}  // namespace fuzz
