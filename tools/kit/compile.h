// The compiler: a parsed game source and its art to the nine files of a
// game folder.
#pragma once

#include <optional>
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
  std::string source_map;                  // source_map.h; written beside the nine files when set
  std::optional<format::Bytes> game_txt;   // only when the source sets a text of its own
  std::string ifiction;                    // game.iFiction, the game's card
  std::string ifid;                        // as the card writes it; empty when the source has none
  std::optional<format::Bytes> cover_png;  // the author's cover, else the title picture; none without either
};

// A fresh version 4 UUID from the system's random source, in capitals.
std::string new_ifid();

// The most an author's cover may be: shelves and thumbnailers draw it
// small, and a player's list holds many.
constexpr uint32_t MAX_COVER_SIDE = 4096;
constexpr size_t MAX_COVER_BYTES = size_t(4) << 20;
// The default cover: the title picture as the title screen shows it, 320 by
// 200 in the game's palette; none when the game has no title picture.
std::optional<format::Bytes> title_cover(const format::Bytes& begin_gfx, const Palette& palette);
// What the card says the default cover shows, for who cannot see it.
std::string title_cover_description(const std::string& title);

// Compiles; false when there were errors (all of them in diags).
bool compile_source(const Source& src, Diagnostics& diags, GameFiles& out);
// Reads, parses and compiles the file. nearest: every picture takes the
// palette's nearest colour for one that the palette lacks.
bool compile_file(const std::string& path, Diagnostics& diags, GameFiles& out, bool nearest = false);
// Compiles from text, with file names relative to dir (for tests and dump).
bool compile_text(const std::string& name, const std::string& text, const std::string& dir,
                  Diagnostics& diags, GameFiles& out, bool nearest = false);
// Writes the nine files into dir (created when missing), the source map,
// the card, the cover when there is one, and GAME.TXT when the game has one; a GAME.TXT that an
// earlier build wrote is removed when this game has none, and so is a
// cover.png, which the card would not describe. Throws Failure.
void write_game(const std::string& dir, const GameFiles& files);

}  // namespace kit
