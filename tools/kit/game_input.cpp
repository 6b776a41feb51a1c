#include "game_input.h"

#include <algorithm>
#include <filesystem>

#include "platform/file_names.h"
#include "platform/host.h"
#include "platform/whole_file.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

// The reader's refusal without the file's name in front, which a finding
// puts there itself.
std::string rule_of(const std::string& error, const std::string& label) {
  const std::string front = label + ": ";
  return error.compare(0, front.size(), front) == 0 ? error.substr(front.size()) : error;
}

}  // namespace

bool is_package_name(const std::string& path) {
  std::string ext = host_utf8(host_path(path).extension());
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == format::PACKAGE_EXTENSION;
}

bool GameInput::open(const std::string& input, Diagnostics& diags) {
  *this = GameInput{};
  input_ = input;
  const fs::path path = host_path(input);
  std::error_code ec;
  // A link to nothing is there, and reading it says so.
  if (!fs::exists(fs::symlink_status(path, ec))) {
    diags.error(input, {}, "no such game folder or file");
    return false;
  }
  if (path.extension() == ".vgs") {
    diags.error(
        input, {},
        "is a game source; build it first (veldrask-kit build " + input + " -o DIR) and give the folder DIR");
    return false;
  }
  if (is_package_name(input)) {
    // Whatever the entries come to, a zip of them is no larger, stored.
    const size_t limit = format::PackageLimits{}.total_bytes;
    std::string bytes, why;
    if (!whole_file::read(input, limit, whole_file::Pipe::refused, bytes, why)) {
      diags.error(input, {}, why);
      return false;
    }
    format::Package package;
    std::string error;
    if (!format::read_package({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, input, package,
                              error)) {
      diags.error(input, {}, rule_of(error, input));
      return false;
    }
    package_ = std::move(package);
    return true;
  }
  if (fs::is_directory(path, ec)) {
    folder_ = input;
  } else {
    // Without its folder the other files would be looked for in the current
    // one, and their findings would name files the author never meant.
    folder_ = host_utf8(path.parent_path());
    dat_ = input;
  }
  return true;
}

std::string GameInput::name_of(const std::string& file) const {
  if (package_) {
    const format::PackageFile* f = package_->find(file);
    return join_path(input_, f ? f->name : file);
  }
  if (!dat_.empty() && file == format::GAME_FILE_NAMES[format::GF_GAME_DAT]) return dat_;
  return file_names::find(join_path(folder_, file));
}

bool GameInput::has(const std::string& file) const {
  if (package_) return package_->find(file) != nullptr;
  std::error_code ec;
  return fs::exists(fs::symlink_status(host_path(name_of(file)), ec));
}

bool GameInput::read(const std::string& file, Bytes& out, std::string& why) const {
  if (!package_) return read_input(name_of(file), out, why);
  out.clear();
  const format::PackageFile* f = package_->find(file);
  if (!f) {
    why = "not in the game file";
    return false;
  }
  out = f->bytes;
  return true;
}

bool write_game_file(const GameInput& game, const std::string& out, Diagnostics& diags) {
  const int errors = diags.errors();
  std::vector<std::string> names;
  for (unsigned i = 0; i < format::GAME_FOLDER_FILES; ++i) names.push_back(format::GAME_FILE_NAMES[i]);
  names.push_back(format::PACKAGE_CARD_NAME);
  names.push_back(format::PACKAGE_COVER_NAME);
  std::vector<format::PackageFile> files;
  for (size_t i = 0; i < names.size(); ++i) {
    const bool needed = i < format::GAME_FILE_COUNT || names[i] == format::PACKAGE_CARD_NAME;
    if (!needed && !game.has(names[i])) continue;
    Bytes bytes;
    std::string why;
    if (!game.read(names[i], bytes, why)) {
      if (names[i] == format::PACKAGE_CARD_NAME && !game.has(names[i]))
        why += "; build the game again with this kit, which writes its card";
      diags.error(game.name_of(names[i]), {}, why);
      continue;
    }
    files.push_back({names[i], std::move(bytes)});
  }
  if (diags.errors() > errors) return false;
  // The card of a game without an IFID is the one thing a build writes that
  // a game file may not hold; it is the source that wants mending.
  format::PackageCard fields;
  std::string error;
  const std::vector<uint8_t>& card =
      std::find_if(files.begin(), files.end(), [](const format::PackageFile& f) {
        return f.name == format::PACKAGE_CARD_NAME;
      })->bytes;
  if (format::read_game_card({card.data(), card.size()}, fields, error) && fields.ifid.empty()) {
    diags.error(out, {},
                "a game file needs the game's IFID, and its card has none: give the source an ifid "
                "statement and build it again");
    return false;
  }
  Bytes bytes;
  if (!format::write_package(files, bytes, error)) {
    diags.error(out, {}, "cannot be packed: " + error);
    return false;
  }
  // What a player would refuse, the kit refuses to make.
  format::Package check;
  if (!format::read_package({bytes.data(), bytes.size()}, out, check, error)) {
    diags.error(out, {}, "would be refused by players: " + rule_of(error, out));
    return false;
  }
  if (!whole_file::write(out, bytes.data(), bytes.size())) {
    diags.error(out, {}, "cannot be written");
    return false;
  }
  return true;
}

std::string game_fingerprint(const GameInput& game, std::string* why) {
  const char* name = format::GAME_FILE_NAMES[format::GF_GAME_DAT];
  Bytes dat;
  std::string reason;
  if (!game.read(name, dat, reason)) {
    if (why) *why = game.name_of(name) + ": " + reason;
    return "";
  }
  return format::fingerprint_text(format::fingerprint({dat.data(), dat.size()}));
}

}  // namespace kit
