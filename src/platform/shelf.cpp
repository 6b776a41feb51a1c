#include "platform/shelf.h"

#include <spng.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

#include "format/card.h"
#include "format/format.h"
#include "format/package.h"
#include "format/save.h"
#include "platform/file_names.h"
#include "platform/host.h"
#include "platform/open_game.h"
#include "platform/whole_file.h"

namespace shelf {

namespace {

std::string file_name(const std::string& path) { return host_utf8(host_path(path).filename()); }

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(host_path(path), ec);
}

// What a game file's card says, for a game on the list: a file that would
// not open says why instead.
Game read_game(const std::string& path, bool own, const std::string& save_place) {
  Game game;
  game.path = path;
  game.own = own;
  format::Package package;
  if (!open_game::read(path, package, game.damaged, format::PackageRead::CARD)) return game;
  game.ifid = package.card.ifid;
  game.title = package.card.title.empty() ? file_name(path) : package.card.title;
  game.author = package.card.author;
  game.autosave =
      !save_place.empty() && exists(save_place + "/" + game.ifid + "/" + format::AUTOSAVE_FILE_NAME);
  return game;
}

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

std::vector<Game> list(const std::vector<std::string>& folders, const std::string& save_place) {
  std::vector<Game> games;
  for (size_t f = 0; f < folders.size(); ++f) {
    std::vector<std::string> names;
    if (folders[f].empty() || !host_list_folder(folders[f], names)) continue;
    // The same folder named twice in $XDG_DATA_DIRS shows its games once.
    if (std::find(folders.begin(), folders.begin() + long(f), folders[f]) != folders.begin() + long(f))
      continue;
    for (const std::string& name : names) {
      // A write of the shelf cut short leaves NAME.veldrask.tmpPID, which
      // the extension test already passes by.
      if (!open_game::has_package_extension(name)) continue;
      games.push_back(read_game(folders[f] + "/" + name, f == 0, save_place));
    }
  }
  auto key = [](const Game& g) {
    std::string title = g.damaged.empty() ? g.title : file_name(g.path);
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::make_tuple(title, !g.own, g.path);
  };
  std::sort(games.begin(), games.end(), [&](const Game& a, const Game& b) { return key(a) < key(b); });
  return games;
}

bool read_cover(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height) {
  format::Package package;
  std::string error;
  if (!open_game::read(path, package, error)) return false;
  const format::PackageFile* cover = package.find(format::PACKAGE_COVER_NAME);
  if (!cover || cover->bytes.empty()) return false;
  std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
  if (!ctx) return false;
  // A cover is a few hundred pixels a side; a larger one is no cover of ours.
  constexpr uint32_t MOST = 4096;
  spng_ihdr ihdr{};
  size_t size = 0;
  if (spng_set_image_limits(ctx.get(), MOST, MOST) != 0 ||
      spng_set_png_buffer(ctx.get(), cover->bytes.data(), cover->bytes.size()) != 0 ||
      spng_get_ihdr(ctx.get(), &ihdr) != 0 || spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &size) != 0)
    return false;
  rgb.assign(size, 0);
  if (spng_decode_image(ctx.get(), rgb.data(), size, SPNG_FMT_RGB8, 0) != 0) return false;
  width = int(ihdr.width);
  height = int(ihdr.height);
  return true;
}

namespace {

// A game folder's files as a game file: those the game needs, its texts,
// card and cover, under the names the folder gives them.
bool pack_folder(const std::string& folder, std::vector<uint8_t>& out, std::string& error) {
  std::vector<format::PackageFile> files;
  std::vector<std::string> wanted(format::GAME_FILE_NAMES,
                                  format::GAME_FILE_NAMES + format::GAME_FOLDER_FILES);
  wanted.push_back(format::PACKAGE_CARD_NAME);
  wanted.push_back(format::PACKAGE_COVER_NAME);
  for (const std::string& name : wanted) {
    const std::string path = file_names::find(folder + "/" + name);
    if (!exists(path)) continue;
    std::string bytes, why;
    if (!whole_file::read(path, format::MAX_TOOL_INPUT_BYTES, whole_file::Pipe::refused, bytes, why)) {
      error = path + ": " + why;
      return false;
    }
    files.push_back(format::PackageFile{file_name(path), std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  if (!format::write_package(files, out, error)) {
    error = folder + ": " + error;
    return false;
  }
  return true;
}

}  // namespace

bool add(const std::string& own_folder, const std::string& source, std::string& path, std::string& error) {
  if (own_folder.empty()) {
    error = source + ": no folder for the shelf (no home folder)";
    return false;
  }
  std::error_code ec;
  const bool folder = std::filesystem::is_directory(host_path(source), ec);
  std::vector<uint8_t> bytes;
  if (folder) {
    if (!pack_folder(source, bytes, error)) return false;
  } else {
    std::string read, why;
    const format::PackageLimits limits;
    if (!whole_file::read(source, limits.total_bytes + limits.entries * 1024, whole_file::Pipe::refused, read,
                          why)) {
      error = source + ": " + why;
      return false;
    }
    bytes.assign(read.begin(), read.end());
  }
  // Checked as opening it would, so that nothing on the shelf was taken in
  // damaged: a folder's game file is named after the folder.
  format::Package package;
  if (!format::read_package(format::ByteView{bytes.data(), bytes.size()}, source, package, error))
    return false;
  std::string stem = host_utf8(host_path(source).lexically_normal().filename());
  if (stem.empty()) stem = host_utf8(host_path(source).lexically_normal().parent_path().filename());
  if (!folder) stem = stem.substr(0, stem.size() - std::string(format::PACKAGE_EXTENSION).size());
  if (stem.empty()) stem = "game";
  std::filesystem::create_directories(host_path(own_folder), ec);
  for (int n = 1;; ++n) {
    path = own_folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + format::PACKAGE_EXTENSION;
    if (!exists(path)) break;
    format::Package there;
    std::string ignored;
    // The same game again (this release or another) takes its place; a
    // damaged file or another game's is left as it is.
    if (open_game::read(path, there, ignored, format::PackageRead::CARD) &&
        there.card.ifid == package.card.ifid)
      break;
  }
  if (!whole_file::write(path, bytes.data(), bytes.size(), true)) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

bool remove(const Game& game, std::string& error) {
  std::error_code ec;
  if (!game.own) {
    error = game.path + ": not on the player's own shelf";
    return false;
  }
  if (!std::filesystem::remove(host_path(game.path), ec)) {
    error = game.path + ": " + (ec ? ec.message() : "not there");
    return false;
  }
  return true;
}

}  // namespace shelf
