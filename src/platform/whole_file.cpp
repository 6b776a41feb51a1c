/*
 * Reads and writes whole files, reporting failure through the return value. Reading picks a source
 * (standard input, a pipe or a regular file), collects it in pieces under a size limit, and on
 * failure leaves no bytes and a reason. Writing fills a temporary file next to the target and
 * moves it into place only once each step before has succeeded.
 */
#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/host.h"

namespace whole_file {

std::string limit_text(size_t limit) {
  // The largest unit that divides the limit exactly is used, so 1572864 gives "1536 KB" and not a
  // rounded figure in MB.
  if (limit >= (size_t(1) << 20) && limit % (size_t(1) << 20) == 0)
    return std::to_string(limit >> 20) + " MB";
  if (limit >= 1024 && limit % 1024 == 0) return std::to_string(limit >> 10) + " KB";
  return std::to_string(limit) + " bytes";
}

bool read(const std::string& path, size_t limit, Pipe pipe, std::string& bytes, std::string& why) {
  bytes.clear();
  const char* refused = nullptr;
  std::FILE* file = nullptr;
  const bool standard_input = pipe == Pipe::read && path == "-";
  if (standard_input) {
    file = stdin;
  } else if (pipe == Pipe::read) {
    file = host_open_pipe(path, refused);
  }
  // A pipe that was refused has its reason already; only a null without one goes on to the regular
  // file.
  if (!file && !refused) file = host_open_regular(path, refused);
  if (!file) {
    why = refused ? refused : "no such file";
    return false;
  }
  // In pieces up to one byte past the limit: the size a file states may
  // change as it is read, and a pipe states none.
  char buffer[1 << 16];
  bool failed = false;
  for (;;) {
    // Never zero, as bytes holds at most limit here. With a limit of 100000 the pieces are 65536
    // and then 34465, whose last byte proves the file too large.
    const size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
    const size_t got = std::fread(buffer, 1, want, file);
    bytes.append(buffer, got);
    if (bytes.size() > limit) break;
    if (got < want) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  // Kept before fclose, which may change errno.
  const int error = errno;
  if (!standard_input) std::fclose(file);
  if (bytes.size() > limit) {
    why = "larger than " + limit_text(limit);
  } else if (failed) {
    why = std::strerror(error);
  } else {
    return true;
  }
  bytes.clear();
  return false;
}

bool write(const std::string& given, const void* bytes, size_t size, bool to_disk) {
  if (given.empty()) return false;
  std::error_code ec;
  std::string path = given;
  // Renaming over a link would replace the link itself, so the path becomes its target.
  if (std::filesystem::is_symlink(host_path(given), ec)) {
    const std::filesystem::path target = std::filesystem::canonical(host_path(given), ec);
    if (!ec && std::filesystem::is_regular_file(target, ec)) path = host_utf8(target);
  }
  // A bare name is a file of the current folder, which is there (and ec
  // still holds what the look for a link found).
  const std::filesystem::path folder = host_path(path).parent_path();
  // create_directories also returns false for a folder that already exists, so ec decides.
  if (!folder.empty() && (std::filesystem::create_directories(folder, ec), ec)) return false;
  const std::string temporary = path + TEMPORARY_MARK + std::to_string(host_process_id());
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(bytes, 1, size, f) == size;
  // The call stands left of && so that it runs even after a short write, as fclose does below.
  written = (to_disk ? host_flush_to_disk(f) : std::fflush(f) == 0) && written;
  written = std::fclose(f) == 0 && written;
  written = written && host_replace_file(temporary, path);
  if (!written) std::filesystem::remove(host_path(temporary), ec);
  return written;
}

}  // namespace whole_file
