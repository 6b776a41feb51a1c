// Reading an input file whole, whatever stands at its name: a folder, a
// device, a pipe with no writer or a file of gigabytes is refused with a
// reason, never waited on or read to its end. And writing a file whole, so
// that whoever reads it finds the old bytes or the new, never a part.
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

// What stands between a file's name and the writer's process number in the
// name of write's temporary file ("slot1.sav.tmp4242"), by which the
// leftovers of a writer killed midway are found.
constexpr char TEMPORARY_MARK[] = ".tmp";

// Replaces path with bytes through a temporary file beside it, which
// (to_disk) is flushed to the disk before it is renamed over path, and
// makes the folders on the way. On any failure the temporary file is
// removed and path is left as it was. A link to a regular file stays: the
// file it leads to is replaced. Another process writing the same file at
// the same moment has a temporary file of its own; the last rename wins.
bool write(const std::string& path, const void* bytes, size_t size, bool to_disk = false);

}  // namespace whole_file
