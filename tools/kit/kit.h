// The subcommands of veldrask-kit, callable from main and from tests. Each
// prints its findings to err and returns the process exit status.
#pragma once

#include <ostream>
#include <string>

namespace kit {

int run_build(const std::string& source, const std::string& out_dir, std::ostream& err, bool nearest = false);
int run_check(const std::string& dir, std::ostream& out);
int run_dump(const std::string& input, const std::string& out_dir, std::ostream& err);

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
