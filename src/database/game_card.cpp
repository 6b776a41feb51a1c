// The game's card, read for the names its saves carry: the IFID, which
// stays the same in every release of the game and names the folder of its
// saves, and the release's own name, which the load list shows beside a
// save of another release.
#include <cstdio>
#include <string>

#include "database/database.h"
#include "format/card.h"

namespace {

CardLoad broken(TextsError& error, const std::string& why) {
  error.line = 0;
  std::snprintf(error.message, sizeof error.message, "%s", why.c_str());
  return CardLoad::BROKEN;
}

}  // namespace

CardLoad load_game_card(TextsError& error) {
  database.ifid[0] = 0;
  database.release[0] = 0;
  uint8_t* raw = nullptr;
  size_t size = 0;
  const char* refused = nullptr;
  switch (read_optional_file(format::PACKAGE_CARD_NAME, format::MAX_CARD_BYTES, raw, size, refused)) {
    case OptionalFile::ABSENT:
      return CardLoad::OK;
    case OptionalFile::REFUSED:
      error.line = 0;
      std::snprintf(error.message, sizeof error.message, "%s", refused);
      return CardLoad::REFUSED;
    case OptionalFile::NO_MEMORY:
      return CardLoad::NO_MEMORY;
    case OptionalFile::READ:
      break;
  }
  const bool too_large = size > format::MAX_CARD_BYTES;
  format::PackageCard card;
  std::string reason;
  const bool read = !too_large && format::read_game_card({raw, size}, card, reason);
  mem_free(raw);
  if (too_large)
    return broken(error,
                  "more than the " + std::to_string(format::MAX_CARD_BYTES) + " bytes a card may hold");
  if (!read) return broken(error, reason);
  // The header of a save keeps the IFID whole: a longer one could not tell
  // two games apart there.
  if (card.ifid.size() > format::SAVE_IFID_BYTES)
    return broken(error, "the IFID '" + card.ifid + "' is longer than the " +
                             std::to_string(format::SAVE_IFID_BYTES) + " letters a save keeps");
  if (!card.release.empty() && !format::release_name_well_formed(card.release))
    return broken(error, "the release '" + card.release + "' is not 1 to " +
                             std::to_string(format::SAVE_RELEASE_BYTES) +
                             " letters, digits, dots and hyphens");
  // IFIDs are compared without regard to case, so one spelling names the folder.
  for (size_t i = 0; i < card.ifid.size(); ++i)
    database.ifid[i] =
        char(card.ifid[i] >= 'a' && card.ifid[i] <= 'z' ? card.ifid[i] - 'a' + 'A' : card.ifid[i]);
  database.ifid[card.ifid.size()] = 0;
  std::snprintf(database.release, sizeof database.release, "%s", card.release.c_str());
  return CardLoad::OK;
}
