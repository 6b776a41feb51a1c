// The compiler: a parsed game source and its art to the nine files of a
// game folder.
#pragma once

#include <string>

#include "art.h"
#include "diag.h"
#include "format/builder.h"
#include "source.h"

namespace kit {

// The compiler adds this object after the author's ones when an if/else
// needs somewhere to remember the outcome of its test (docs/authoring.md).
constexpr uint16_t ELSE_MARK = 0x8000;

struct GameFiles {
  format::Bytes game_dat, char_dat;
  format::Bytes begin_gfx, end_gfx;
  format::Bytes endmsg_gfx[format::END_MESSAGE_PICTURES];
  std::string source_map;  // source_map.h; written beside the nine files when set
};

// Compiles; false when there were errors (all of them in diags).
bool compile_source(const Source& src, Diagnostics& diags, GameFiles& out);
// Reads, parses and compiles the file.
bool compile_file(const std::string& path, Diagnostics& diags, GameFiles& out);
// Compiles from text, with file names relative to dir (for tests and dump).
bool compile_text(const std::string& name, const std::string& text, const std::string& dir,
                  Diagnostics& diags, GameFiles& out);
// Writes the nine files (and the source map) into dir, created when
// missing; throws Failure.
void write_game(const std::string& dir, const GameFiles& files);

}  // namespace kit
