// The subcommands of veldrask-kit, callable from main and from tests. Each
// prints its findings to err and returns the process exit status.
#pragma once

#include <ostream>
#include <string>

namespace kit {

int run_build(const std::string& source, const std::string& out_dir, std::ostream& err, bool nearest = false);
int run_check(const std::string& dir, std::ostream& out);
int run_dump(const std::string& input, const std::string& out_dir, std::ostream& err);
// A game folder (or a game file) to one game file, out, named NAME.veldrask.
int run_pack(const std::string& game_dir, const std::string& out, std::ostream& err);
// A game file's files into out_dir; refuses to replace a file that is there
// unless overwrite.
int run_unpack(const std::string& file, const std::string& out_dir, bool overwrite, std::ostream& err);

struct GfxOptions {
  std::string palette;  // .gpl or PNG; empty: the built-in palette
  bool have_at = false;
  int x = 0, y = 0;
  std::string size;      // "title", "endmsg", "picture" or empty: from OUT's name
  bool nearest = false;  // colours outside the palette take its nearest one
};
int run_gfx(const std::string& in, const std::string& out, const GfxOptions& opt, std::ostream& err);

struct FontOptions {
  int ink = 15, paper = 0;
  std::string palette;  // for the PNG sheet
};
int run_font(const std::string& in, const std::string& out, const FontOptions& opt, std::ostream& err);

}  // namespace kit
