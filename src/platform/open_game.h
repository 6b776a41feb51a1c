// Where the programs that play find the game they were given: a game
// folder, or a game file (NAME.veldrask, format/package.h) read whole and
// checked, whose files file_open then serves from memory, nothing unpacked
// to disk. The engine goes on opening its files by name either way.
#pragma once

#include <string>

#include "format/package.h"

namespace open_game {

// The status of a start whose game file was refused: that of a start
// without GAME.DAT, so that whoever starts a game tells the two apart from
// a bad command line (2) alike on every front end.
constexpr int REFUSED = 1;

enum class Opened {
  OK,
  NO_FOLDER,  // the folder cannot be made the current one (errno says why)
  REFUSED,    // the game file: error is the line for the player
};

// Treats game as a game file when it is something other than a folder, or
// names a .veldrask file that is not there, and as a folder otherwise. A
// folder is made the current one; a game file's files replace whatever the
// store of files in memory held, and file_open serves only those.
Opened open(const std::string& game, std::string& error);

// Reads the game file at path whole and checks it, as open() does before it
// serves its files; false with the line for the player.
bool read(const std::string& path, format::Package& package, std::string& error,
          format::PackageRead what = format::PackageRead::ALL);

// Whether name ends in the game files' extension, in any letter case.
bool has_package_extension(const std::string& name);

// Whether the folder holds a game: a GAME.DAT in some letter case, as the
// engine will look for it.
bool holds_game(const std::string& folder);

// The game the desktop player plays when none is given: the current
// folder's, when it holds a GAME.DAT; else the game files of the program's
// own folder, or the one game file there. Sets game (empty: stay in the
// current folder, whose missing GAME.DAT the engine then reports) and
// returns true, or false with the line for the player when the program's
// folder holds several game files and none of them is the obvious one.
bool choose(std::string& game, std::string& error);

// Tells the player a game could not be opened: the line on standard error
// and, where no terminal shows it, as the backend shows a fatal error.
// Returns REFUSED.
int refuse(const std::string& line);

// open() as the programs do it, saying what went wrong after the program's
// name: program_options::GO_ON once the game is open (an empty game stays in
// the current folder), else the status to end with: REFUSED, or a bad
// command line's for a folder that cannot be entered.
int start(const char* program, const std::string& game);

}  // namespace open_game
