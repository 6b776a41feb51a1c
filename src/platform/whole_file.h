// Reading an input file whole, whatever stands at its name: a folder, a
// device, a pipe with no writer or a file of gigabytes is refused with a
// reason, never waited on or read to its end.
#pragma once

#include <cstddef>
#include <string>

namespace whole_file {

// Where a pipe will do: only for a file that the user named and that is
// read once from its start to its end. A file looked up by its name in a
// folder (a game's files, a picture, a slot) is a regular file or nothing.
enum class Pipe { refused, read };

// Reads path into bytes when it is a regular file of at most limit bytes,
// or, where pipe is read, "-" (standard input) or a pipe that something
// writes to, as long as what comes stays within limit. False otherwise,
// with why saying why in a few words ("no such file", "a folder", "larger
// than 16 MB", ...); a file over the limit is refused after limit bytes.
bool read(const std::string& path, size_t limit, Pipe pipe, std::string& bytes, std::string& why);

// A limit as the messages give it: "16 MB", "64 KB".
std::string limit_text(size_t limit);

}  // namespace whole_file
