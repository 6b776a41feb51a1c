// veldrask-kit release: everything a player downloads, made from one game
// file and the players' files. make_release works on bytes alone, so that
// whatever can hand it those (the desktop kit reading folders, a page
// fetching them) makes the same files.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "format/package.h"

namespace kit {

// A player's files by their paths inside its folder ("index.html",
// "veldrask.exe"); an empty list is a player that was not found.
using PlayerFiles = std::vector<format::PackageFile>;

struct ReleaseInput {
  std::vector<uint8_t> game_file;  // NAME.veldrask, as write_game_file makes it
  PlayerFiles web, windows;
};

// The files of the release, each name without a folder, in the order the
// README lists them. missing names each player that was not given and the
// files left out for want of it. False with why when the game file or a
// player's files cannot make a release (a page without its markers, say).
struct MissingPlayer {
  std::string player;  // "web", "windows": its folder among the players
  std::string files;   // what was left out for want of it
};
struct Release {
  std::vector<format::PackageFile> files;
  std::vector<MissingPlayer> missing;
};
bool make_release(const ReleaseInput& input, Release& out, std::string& why);

// The name every file of the release starts with: the title's words in
// small letters joined by '-', then the release when the card has one.
std::string release_name(const format::PackageCard& card);

struct ReleaseOptions {
  std::string source;   // the game source (.vgs)
  std::string dist;     // the folder to write to; empty: release/ beside the source
  bool check = false;   // check the game and run its tests first, and refuse on an error
  std::string players;  // the players' folder; empty: the one installed with the kit, or the build's own
};
int run_release(const ReleaseOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kit
