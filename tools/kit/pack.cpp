// pack and unpack: a game folder to one game file and back.
#include <filesystem>

#include "compile.h"
#include "game_input.h"
#include "kit.h"
#include "platform/file_names.h"
#include "platform/host.h"
#include "platform/whole_file.h"
#include "scratch.h"

namespace kit {
namespace fs = std::filesystem;

int run_pack(const std::string& game_dir, const std::string& out, std::ostream& err) {
  if (!is_package_name(out)) {
    err << "veldrask-kit pack: " << out << ": a game file is named NAME" << format::PACKAGE_EXTENSION << "\n";
    return 2;
  }
  Diagnostics diags;
  GameInput game;
  const bool ok = game.open(game_dir, diags) && write_game_file(game, out, diags);
  err << diags.text();
  return ok ? 0 : 1;
}

int run_unpack(const std::string& file, const std::string& out_dir, bool overwrite, std::ostream& err) {
  Diagnostics diags;
  GameInput game;
  if (!is_package_name(file)) diags.error(file, {}, "is no game file (NAME.veldrask)");
  if (diags.has_errors() || !game.open(file, diags)) {
    err << diags.text();
    return 1;
  }
  // Every file is checked before the first is written, so that a refusal
  // leaves the folder as it was.
  std::error_code ec;
  if (fs::exists(host_path(out_dir), ec) && !fs::is_directory(host_path(out_dir), ec)) {
    err << out_dir << ": error: is there and is no folder\n";
    return 1;
  }
  std::vector<std::string> namesakes;
  for (const format::PackageFile& f : game.package()->files) {
    const std::string target = join_path(out_dir, f.name);
    // A namesake in another letter case would be the file a game folder's
    // reader takes.
    const std::string there = file_names::find(target);
    if (!fs::exists(fs::symlink_status(host_path(there), ec))) continue;
    if (!overwrite) {
      err << there << ": error: is there already; unpack into a new folder, or give --force to replace it\n";
      return 1;
    }
    if (there != target) namesakes.push_back(there);
  }
  for (const std::string& old : namesakes) fs::remove(host_path(old), ec);
  for (const format::PackageFile& f : game.package()->files) {
    const std::string target = join_path(out_dir, f.name);
    if (!whole_file::write(target, f.bytes.data(), f.bytes.size())) {
      err << target << ": error: cannot be written\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace kit
