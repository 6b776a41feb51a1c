// The part of the XDG conventions that the POSIX host layer reads from a
// file rather than the environment, apart so that it can be tested on text.
#pragma once

#include <string>

namespace host_xdg {

// The value of XDG_PICTURES_DIR in the text of a user-dirs.dirs, with $HOME
// expanded; empty when it is not set or names the home folder itself (the
// way that file turns a folder off).
std::string pictures_dir_from(const std::string& user_dirs, const std::string& home);

}  // namespace host_xdg
