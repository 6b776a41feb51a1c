/*
 * Finds the game to play and makes its files reachable by name: a folder becomes the current one,
 * while a game file is read, checked and put into the store of memory_files. When no game was
 * named, choose looks for one; start passes a name to open and turns the outcome into a status.
 * The current folder and the store belong to the whole process, so opening another game affects
 * every later file lookup.
 */
#include "platform/open_game.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "format/format.h"
#include "format/package.h"
#include "platform/file_names.h"
#include "platform/host.h"
#include "platform/memory_files.h"
#include "platform/platform.h"
#include "platform/program_options.h"
#include "platform/whole_file.h"

namespace open_game {

bool has_package_extension(const std::string& name) {
  const std::string extension = format::PACKAGE_EXTENSION;
  // Strictly longer, so a bare extension is no game file, and the subtraction below cannot wrap
  // around.
  return name.size() > extension.size() &&
         file_names::same_but_case(std::string_view(name).substr(name.size() - extension.size()), extension);
}

bool read(const std::string& path, format::Package& package, std::string& error, format::PackageRead what) {
  const format::PackageLimits limits;
  // No entry is stored larger than it is, so a game file within the limit of
  // its entries together is within that limit itself, but for the zip's own
  // headers: a few hundred bytes an entry.
  const size_t limit = limits.total_bytes + limits.entries * 1024;
  std::string bytes, why;
  if (!whole_file::read(path, limit, whole_file::Pipe::read, bytes, why)) {
    error = path + ": " + why;
    return false;
  }
  const format::ByteView view{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  return format::read_package(view, path, package, error, limits, what);
}

namespace {

Opened open_package(const std::string& path, std::string& error) {
  format::Package package;
  if (!read(path, package, error)) return Opened::REFUSED;
  // Reached only once the whole game file was accepted, so a refused one leaves the store as it
  // was.
  memory_files::clear();
  for (format::PackageFile& file : package.files) memory_files::put(file.name, std::move(file.bytes));
  memory_files::use(true);
  return Opened::OK;
}

bool holds_game(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(host_path(file_names::find(host_utf8(folder / "GAME.DAT"))), ec);
}

}  // namespace

bool holds_game(const std::string& folder) { return holds_game(host_path(folder)); }

Opened open(const std::string& game, std::string& error) {
  std::error_code ec;
  const std::filesystem::path path = host_path(game);
  const bool folder = std::filesystem::is_directory(path, ec);
  // A missing x.veldrask counts as a file and is refused with a message; a missing x is tried as a
  // folder and gives NO_FOLDER.
  const bool file = !folder && (std::filesystem::exists(path, ec) || has_package_extension(game));
  if (file) return open_package(game, error);
  memory_files::use(false);
  // Comes last because start reads the errno it leaves. The store is already switched off, even
  // when the folder cannot be entered.
  return host_change_dir(game) ? Opened::OK : Opened::NO_FOLDER;
}

bool choose(std::string& game, std::string& error) {
  game.clear();
  std::error_code ec;
  // ec is tested second because current_path sets it while the first operand is evaluated.
  if (holds_game(std::filesystem::current_path(ec)) && !ec) return true;
  const std::filesystem::path beside = host_program_folder();
  if (beside.empty()) return true;
  if (holds_game(beside)) {
    game = host_utf8(beside);
    return true;
  }
  std::vector<std::string> names, packages;
  // A folder that cannot be listed is no error: game stays empty and the engine reports what is
  // missing.
  if (!host_list_folder(host_utf8(beside), names)) return true;
  for (const std::string& name : names)
    if (has_package_extension(name) && std::filesystem::is_regular_file(beside / host_path(name), ec))
      packages.push_back(name);
  if (packages.empty()) return true;
  // Sorted so that the message names the same two whatever order the listing came in; three files
  // give "3 game files (a, b, ...)".
  std::sort(packages.begin(), packages.end());
  if (packages.size() > 1) {
    error = host_utf8(beside) + ": " + std::to_string(packages.size()) + " game files (" + packages[0] +
            ", " + packages[1] + (packages.size() > 2 ? ", ..." : "") +
            ") and no way to tell which to play: name one";
    return false;
  }
  game = host_utf8(beside / host_path(packages[0]));
  return true;
}

int refuse(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  fatal_notice((line + "\n").c_str());
  return REFUSED;
}

int start(const char* program, const std::string& game) {
  if (game.empty()) return program_options::GO_ON;
  std::string error;
  switch (open(game, error)) {
    case Opened::OK:
      return program_options::GO_ON;
    case Opened::NO_FOLDER:
      std::fprintf(stderr, "%s: cannot change to directory %s: %s\n", program, game.c_str(),
                   std::strerror(errno));
      return program_options::BAD_COMMAND_LINE;
    case Opened::REFUSED:
      return refuse(error);
  }
  return REFUSED;
}

}  // namespace open_game
