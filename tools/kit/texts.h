// GAME.TXT in the kit: its contents as rows, the file that build writes,
// and the reading back that check and dump share (with the engine's own
// reader, so that the kit refuses exactly what the engine refuses).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "art.h"
#include "diag.h"
#include "format/game_texts.h"

namespace kit {

// One text: its rows as the file writes them ("{line}" where a reply quotes
// the typed line). loc: where the source gave it, for messages.
struct TextRows {
  Loc loc;
  std::vector<std::string> rows;
};

// from and to as the engine's normalisation leaves a typed line, without
// the trailing space; key: the name of the key instead of a line to.
struct TextAlias {
  Loc loc;
  std::string from, to, key;
};

struct Texts {
  std::optional<TextRows> text[format::TEXT_KINDS];
  std::vector<TextRows> replies[format::REPLY_KINDS];
  std::vector<std::pair<uint16_t, TextRows>> screens;          // entry texts by screen number
  std::optional<TextRows> ends[format::END_MESSAGE_PICTURES];  // the words of end1.gfx ..
  std::vector<TextAlias> aliases;
  bool drop_full_stop = false;
  Loc drop_full_stop_loc;

  bool empty() const;
};

// The file as build writes it: a first line that says so, then every text
// in a fixed order. where, when given, gets the loc of each line written.
std::string texts_file(const Texts& texts, std::vector<Loc>* where = nullptr);
// Whether a file's first line says that build wrote it.
bool written_by_build(const Bytes& file);

// Reads a game folder's GAME.TXT; every rule it breaks goes to diags, named
// name with its line. False when it broke one (out is then incomplete).
bool read_texts(const Bytes& file, uint16_t screens, const std::string& name, Diagnostics& diags, Texts& out);

// A line as the engine's normalisation leaves it: capitals, single spaces,
// none at either end (the engine's trailing space left out).
std::string normalised_line(const std::string& line);

}  // namespace kit
