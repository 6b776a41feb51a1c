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
//
// The page's shelf of games asks the same program what a game file's card
// and cover are, and where the game's saves are and whether it has an
// autosave: the engine's own answer, so that the shelf follows wherever
// the engine files a game's saves.
#include <emscripten.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "base/state.h"
#include "database/database.h"
#include "database/save_files.h"
#include "format/format.h"
#include "format/package.h"
#include "platform/whole_file.h"

namespace {

constexpr const char* GAME_FOLDER = "/game";
std::string card_title, card_author;
std::vector<uint8_t> cover;

// fn() asked of the game in GAME_FOLDER, opened only as far as the names of
// its saves need: its GAME.DAT and its card. The program is left as it was,
// with no game.
template <class Fn>
auto of_game_folder(Fn fn) {
  if (chdir(GAME_FOLDER) != 0) return fn(false);
  database.game_file = file_open(format::GAME_FILE_NAMES[format::GF_GAME_DAT]);
  database.game_id = 0;
  // A card the game would refuse leaves no IFID: the game cannot start, and
  // its saves are looked for where a game without a card keeps them.
  TextsError card_error;
  load_game_card(card_error);
  auto answer = fn(database.game_file != nullptr);
  file_close(database.game_file);
  database.game_file = nullptr;
  database.game_id = 0;
  database.ifid[0] = 0;
  database.release[0] = 0;
  return answer;
}

}  // namespace

extern "C" {

// Reads the game file of size bytes at bytes, named label for its messages,
// and writes the game's files and its card into GAME_FOLDER. Empty when it
// worked, else the one line that says why not ("LABEL: RULE").
EMSCRIPTEN_KEEPALIVE const char* vk_open_game_file(const uint8_t* bytes, size_t size, const char* label) {
  static std::string error;
  error.clear();
  card_title.clear();
  card_author.clear();
  cover.clear();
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
  card_author = package.card.author;
  if (const format::PackageFile* file = package.find(format::PACKAGE_COVER_NAME)) cover = file->bytes;
  return "";
}

// The title and author on the card of the game file last read, and its
// cover's PNG (none: size 0).
EMSCRIPTEN_KEEPALIVE const char* vk_game_file_title() { return card_title.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* vk_game_file_author() { return card_author.c_str(); }
EMSCRIPTEN_KEEPALIVE const uint8_t* vk_game_file_cover() { return cover.data(); }
EMSCRIPTEN_KEEPALIVE size_t vk_game_file_cover_size() { return cover.size(); }

// The folder of the player's saves (under the page's place for them) that
// holds the saves of the game whose files are in GAME_FOLDER; empty when it
// has no GAME.DAT.
EMSCRIPTEN_KEEPALIVE const char* vk_game_save_folder() {
  return of_game_folder([](bool open) { return open ? save_folder() : ""; });
}

// Whether that game has an autosave to go on from, in the saves the page
// has put in place.
EMSCRIPTEN_KEEPALIVE int vk_game_has_autosave() {
  return of_game_folder([](bool open) { return open && slot_info(AUTOSAVE_SLOT).present ? 1 : 0; });
}
}
