// A game file (NAME.veldrask) for the page (page.js): read by the same
// reader as every other front end's, so that the page refuses what they
// refuse, with the same line. The page runs this in a program of its own
// that never starts the game, before it leaves the game being played: a
// refused file costs the player nothing.
//
// The files the engine opens are written, under the names it asks for, into
// the game's folder of the program's virtual file system (memory, as every
// file of the page is), where file_open would find them; the page takes
// them from there for the run that plays them, as it takes chosen files.
#include <emscripten.h>

#include <iterator>
#include <string>
#include <vector>

#include "format/format.h"
#include "format/package.h"
#include "platform/whole_file.h"

namespace {

constexpr const char* GAME_FOLDER = "/game";
std::string card_title;

}  // namespace

extern "C" {

// Reads the game file of size bytes at bytes, named label for its messages,
// and writes the game's files and its card into GAME_FOLDER. Empty when it
// worked, else the one line that says why not ("LABEL: RULE").
EMSCRIPTEN_KEEPALIVE const char* vk_open_game_file(const uint8_t* bytes, size_t size, const char* label) {
  static std::string error;
  error.clear();
  card_title.clear();
  format::Package package;
  if (!format::read_package({bytes, size}, label, package, error)) return error.c_str();
  // By the names the engine asks for: the page then knows the files as it
  // knows a folder's, whatever case the zip spells them in.
  std::vector<const char*> names(std::begin(format::GAME_FILE_NAMES), std::end(format::GAME_FILE_NAMES));
  names.push_back(format::PACKAGE_CARD_NAME);
  for (const char* name : names) {
    const format::PackageFile* file = package.find(name);
    if (file &&
        !whole_file::write(std::string(GAME_FOLDER) + "/" + name, file->bytes.data(), file->bytes.size())) {
      error = std::string(label) + ": " + name + " could not be put in the page's memory";
      return error.c_str();
    }
  }
  card_title = package.card.title;
  return "";
}

// The title on the card of the game file last read.
EMSCRIPTEN_KEEPALIVE const char* vk_game_file_title() { return card_title.c_str(); }
}
