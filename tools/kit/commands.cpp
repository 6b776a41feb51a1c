// The subcommands: each turns its findings into lines on a stream and an
// exit status.
#include <filesystem>
#include <optional>

#include "compile.h"
#include "game_input.h"
#include "kit.h"
#include "scratch.h"

namespace kit {

int run_build(const std::string& source, const std::string& out_dir, std::ostream& err, bool nearest) {
  Diagnostics diags;
  GameFiles files;
  bool ok = compile_file(source, diags, files, nearest);
  if (ok && files.ifid.empty())
    diags.warning(source, {1, 1},
                  "the game has no ifid; paste this line to give it one: ifid \"" + new_ifid() + "\"");
  if (!ok) {
    err << diags.text();
    return 1;
  }
  // A game file is packed from a folder as pack packs one, so that building
  // it directly gives the same bytes as a build and a pack.
  const bool packed = is_package_name(out_dir);
  std::optional<Scratch> scratch;
  if (packed) scratch.emplace();
  const std::string dir = packed ? (scratch->path() / "game").string() : out_dir;
  try {
    if (packed && scratch->path().empty()) throw Failure{"cannot make a temporary folder"};
    write_game(dir, files);
  } catch (Failure& f) {
    err << diags.text() << "veldrask-kit: error: " << f.message << "\n";
    return 1;
  }
  if (packed) {
    GameInput game;
    ok = game.open(dir, diags) && write_game_file(game, out_dir, diags);
  }
  err << diags.text();
  return ok ? 0 : 1;
}

}  // namespace kit

#include "gamefile.h"

namespace kit {

int run_check(const std::string& dir, std::ostream& out) {
  Diagnostics diags;
  const DGame game = read_game(dir, diags);
  if (game.ok) play_findings(game, diags);
  out << diags.text();
  return diags.has_errors() ? 1 : 0;
}

}  // namespace kit
