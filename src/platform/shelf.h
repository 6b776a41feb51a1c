// The player's shelf of games: the game files (NAME.veldrask) of the shelf's
// folders (host_shelf_folders), what the list shows of each, and adding a
// game to the player's own folder or taking one off it. Nothing here draws:
// ui/shelf.h is the list on the screen, game/desktop the program around it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shelf {

struct Game {
  std::string path;  // the game file
  std::string title, author, ifid;
  // Why the game cannot be played, in one line ("FILE: RULE"), as opening
  // it would refuse it; empty when it can.
  std::string damaged;
  bool own = false;       // on the player's own shelf, which a game can be taken off
  bool autosave = false;  // the player can continue where the game was left
};

// The game files of folders, the player's own first as host_shelf_folders
// gives them, sorted by title (a damaged one by its file's name) and then by
// path. Reads only each game's card; a folder that is missing or cannot be
// read holds no games. save_place is where saves are kept
// (save_places::desktop_place): a game has an autosave under its IFID there.
std::vector<Game> list(const std::vector<std::string>& folders, const std::string& save_place);

// The cover of the game file as 8-bit RGB, width * height * 3 bytes; false
// when it has none, or none that can be read.
bool read_cover(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height);

// Copies a game file, or a game folder (made into a game file of its files),
// onto the player's own shelf, written whole or not at all. A game file of
// the same name that holds the same game (the same IFID) is replaced, being
// an older or the same release of it; one of another game is never
// overwritten: the new one takes the first free name NAME-2, NAME-3, ...
// path is then the game file on the shelf; false with one line for the
// player when the game is refused or cannot be written.
bool add(const std::string& own_folder, const std::string& source, std::string& path, std::string& error);

// Takes the game file off the player's shelf; false with the system's reason.
// Only for a game with own set.
bool remove(const Game& game, std::string& error);

}  // namespace shelf
