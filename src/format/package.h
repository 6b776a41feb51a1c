// A game file (NAME.veldrask): one zip holding a game folder's files, its
// cover and its iFiction card, read whole from bytes in memory. Nothing is
// unpacked to disk: the reader hands back each file as a named buffer, so
// whoever plays or checks the game serves its files from those.
// docs/packages.md describes the format and every rule the reader keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/card.h"
#include "format/format.h"

namespace format {

constexpr const char* PACKAGE_EXTENSION = ".veldrask";
constexpr const char* PACKAGE_COVER_NAME = "cover.png";

// What a game file may hold. A game has a dozen files; the room left is for
// what later releases add beside them, not for thousands.
struct PackageLimits {
  size_t entries = 64;
  size_t entry_bytes = MAX_TOOL_INPUT_BYTES;
  size_t total_bytes = MAX_TOOL_INPUT_BYTES * 2;
  size_t card_bytes = MAX_CARD_BYTES;
};

struct PackageFile {
  std::string name;  // as the zip spells it
  std::vector<uint8_t> bytes;
};

struct Package {
  std::vector<PackageFile> files;  // in the zip's order, no folder entries
  PackageCard card;

  // The file of that name in any letter case, as in a folder; null when the
  // package has none. No two names differ only in case, so at most one fits.
  const PackageFile* find(std::string_view name) const;
};

// What read_package takes out of the zip: every entry, or the card alone (a
// list of games, which needs no more), every other entry then checked in the
// zip's directory only and handed back empty.
enum class PackageRead { ALL, CARD };

// Reads the game file `bytes`; label names it in the message (its path, or
// the name the player chose). On a refusal, returns false, leaves out empty
// and sets error to one line: "LABEL: RULE".
bool read_package(ByteView bytes, std::string_view label, Package& out, std::string& error,
                  const PackageLimits& limits = PackageLimits{}, PackageRead read = PackageRead::ALL);

// The game file of these files, each deflated, in this order, at a fixed
// time, so that the same files always make the same bytes; the names go in
// as given, unchecked, so that a test can make a bad one too. False with
// libzip's reason when it cannot.
bool write_package(const std::vector<PackageFile>& files, std::vector<uint8_t>& out, std::string& error);

}  // namespace format
