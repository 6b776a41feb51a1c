// A game's files as the kit's readers take them, from a game folder or from
// a game file (NAME.veldrask), so that check, dump, map, coverage and
// unpack read either alike and name a file the same way in every message.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "art.h"
#include "diag.h"
#include "format/package.h"

namespace kit {

class GameInput {
 public:
  // input: a game folder, a game's GAME.DAT (its folder holds the others),
  // or a game file, told by its extension. A game file is read whole and
  // held to every rule of the players' reader; false with the one finding
  // in diags when it breaks one, or when input is not there.
  bool open(const std::string& input, Diagnostics& diags);

  // A file of the game by the engine's name, found in any letter case: its
  // name in messages ("out/game.dat", "demo.veldrask/GAME.DAT").
  std::string name_of(const std::string& file) const;
  bool has(const std::string& file) const;
  // False with why when the game has no such file or it cannot be read.
  bool read(const std::string& file, Bytes& out, std::string& why) const;

  // The folder of a game folder, where its source map is looked for; empty
  // for a game file, which carries none.
  const std::string& folder() const { return folder_; }
  // The game file's contents; null for a folder.
  const format::Package* package() const { return package_ ? &*package_ : nullptr; }
  const std::string& input() const { return input_; }

 private:
  std::string input_, folder_;
  std::string dat_;  // the GAME.DAT given by name, which may be named otherwise
  std::optional<format::Package> package_;
};

// The fingerprint of the game's GAME.DAT, whatever the case of its name;
// empty when there is none to read, and then why says "PATH: reason".
std::string game_fingerprint(const GameInput& game, std::string* why = nullptr);

// Whether path names a game file rather than a folder or a GAME.DAT.
bool is_package_name(const std::string& path);

// Writes out, the game file of a game folder (or of any game input): the
// folder's files under the engine's names, GAME.TXT when there is one, the
// card and the cover, in that order, at fixed times, so that the same files
// always give the same bytes. Held to the players' reader before it is
// written, whole or not at all; false with the findings in diags.
bool write_game_file(const GameInput& game, const std::string& out, Diagnostics& diags);

}  // namespace kit
