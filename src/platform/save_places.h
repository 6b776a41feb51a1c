// What the backends that keep saves as real files share: where the desktop
// keeps them, the write that replaces a file whole or not at all, and the
// local time.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace save_places {

// base/folder/name; empty when base is empty.
std::string path_in(const std::string& base, const char* folder, const char* name);

// The desktop's place for saves: $VELDRASK_SAVE_DIR, else the program's data
// folder (host_user_folder: $XDG_DATA_HOME/veldrask when that is an absolute
// path, else $HOME/.local/share/veldrask; on Windows the roaming AppData's
// Veldrask). Empty when there is none.
std::string desktop_place();

// Writes path through a temporary file beside it, which (to_disk) is flushed
// to the disk before it is renamed over path, and makes the folders on the
// way. On any failure the temporary file is removed and path is left as it
// was.
bool write_whole(const std::string& path, const void* bytes, size_t size, bool to_disk);

WallClock local_clock();

}  // namespace save_places
