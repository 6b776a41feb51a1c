// The subcommands: each turns its findings into lines on a stream and an
// exit status.
#include <filesystem>

#include "compile.h"
#include "kit.h"

namespace kit {

int run_build(const std::string& source, const std::string& out_dir, std::ostream& err, bool nearest) {
  Diagnostics diags;
  GameFiles files;
  bool ok = compile_file(source, diags, files, nearest);
  if (ok && files.ifid.empty())
    diags.warning(source, {1, 1},
                  "the game has no ifid; paste this line to give it one: ifid \"" + new_ifid() + "\"");
  err << diags.text();
  if (!ok) return 1;
  try {
    write_game(out_dir, files);
  } catch (Failure& f) {
    err << "veldrask-kit: error: " << f.message << "\n";
    return 1;
  }
  return 0;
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
