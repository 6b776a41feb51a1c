// What the backends that keep saves as real files share: where the desktop
// keeps them, the leftovers of writes cut short, and the local time. The
// saves themselves are written with whole_file::write.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace save_places {

// base/folder/name; empty when base is empty.
std::string path_in(const std::string& base, const char* folder, const char* name);

// The desktop's place for saves: $VELDRASK_SAVE_DIR, else the program's data
// folder (host_user_folder: $XDG_DATA_HOME/veldrask when that is an absolute
// path, else $HOME/.local/share/veldrask; on Windows the roaming AppData's
// Veldrask), made absolute from the current folder. Empty when there is
// none. The programs ask once, at the start: a live reload changes the
// current folder, and a relative place would move with it.
std::string desktop_place();

// The save at path, opened as file_open opens a file (platform.h); null for
// an empty path.
std::FILE* open_save(const std::string& path, const char** refused);

// Removes from folder the temporary files of saves that a process
// killed while saving left behind: those of a process no longer running (or
// of this one, which is saving nothing while it looks), and any older than
// LEFTOVER_MINUTES, whose number another program may have been given since.
constexpr int LEFTOVER_MINUTES = 10;
void clear_leftovers(const std::string& folder);

WallClock local_clock();

}  // namespace save_places
