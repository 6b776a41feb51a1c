// A game's card, game.iFiction: the iFiction record beside its files, read
// by the engine (to file its saves), by the game file's reader and by the
// kit. Kept apart from the game file's reader so that reading a card needs
// no zip library.
#pragma once

#include <cstddef>
#include <string>

#include "format/format.h"

namespace format {

constexpr const char* PACKAGE_CARD_NAME = "game.iFiction";
// A card is a few hundred bytes; this leaves room for a long description.
constexpr size_t MAX_CARD_BYTES = size_t(64) << 10;

// What the programs take from the card: the fields they need to file saves
// and name the game. Empty when the card leaves one out. The release is the
// version of the record's attached release (<releases><attached><release>
// <version>), the author's name for this build of the game.
struct PackageCard {
  std::string ifid, title, author, release;
  // The rest of what the kit's card statements write, for dump. A <br/> of
  // the description is a line break here.
  std::string headline, first_published, description, language, cover_description;
};

// Checks an iFiction record on its own and takes its fields; false with the
// reason (no label) when it is not one. A game file's card must name its
// IFID.
bool read_package_card(ByteView bytes, PackageCard& out, std::string& reason);
// The same for the card of a game folder, where a game without an IFID has
// a card without one.
bool read_game_card(ByteView bytes, PackageCard& out, std::string& reason);

}  // namespace format
