#include "game/desktop/shelf_loop.h"

#include <string>
#include <vector>

#include "base/state.h"
#include "display/shelf_screen.h"
#include "display/text_stream.h"
#include "game/game.h"
#include "platform/hooks.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/memory_files.h"
#include "platform/open_game.h"
#include "platform/platform.h"
#include "platform/save_places.h"
#include "platform/shelf.h"
#include "ui/shelf.h"

namespace {

// Thrown by the leaving hook while a game from the shelf is played: the
// game's own way out (F10 Y, or a fault it cannot go on after) ends the game,
// not the shelf.
struct LeftGame {
  int code;
};

[[noreturn]] void leave_game(int code) { throw LeftGame{code}; }

struct Shelf {
  ShelfView view;
  std::vector<std::string> folders = host_shelf_folders();
  std::string save_place = save_places::desktop_place();
  std::string cover_of;  // the game whose cover is in cover
  std::vector<uint8_t> cover;
  int width = 0, height = 0;
  bool display_lost = true;  // a game has had the screen and its palette

  void read_list() { shelf_replace_games(view, shelf::list(folders, save_place)); }

  void draw() {
    if (display_lost) shelf_display();
    display_lost = false;
    const std::string path = view.games.empty() ? "" : view.games[view.chosen].path;
    if (path != cover_of) {
      cover_of = path;
      if (path.empty() || !shelf::read_cover(path, cover, width, height)) cover.clear();
    }
    draw_shelf(view, cover.empty() ? nullptr : cover.data(), width, height);
    tell_shelf(view);
  }

  void play() {
    const shelf::Game& game = view.games[view.chosen];
    std::string error;
    if (open_game::open(game.path, error) != open_game::Opened::OK) {
      view.message = error;
      return;
    }
    take_drops(false);
    display_lost = true;
    platform_hooks::leaving = leave_game;
    int code = 0;
    try {
      game_loop();
    } catch (const LeftGame& left) {
      code = left.code;
    }
    platform_hooks::leaving = nullptr;
    // A game left by the player is at its key loop or its title, with every
    // box closed, and ends as after its ending; one ended by a fault may be
    // half loaded, and what it held is forgotten rather than given back.
    if (code == 0) end_game();
    engine_reset();
    memory_files::use(false);
    memory_files::clear();
    set_window_title("Veldrask");
    if (code != 0) view.message = game.title + " stopped: " + "its message said why.";
  }

  void add(const std::string& dropped) {
    std::string path, error;
    if (!shelf::add(folders[0], dropped, path, error)) {
      view.message = error;
      return;
    }
    read_list();
    shelf_choose(view, path);
    play();
  }
};

}  // namespace

void run_shelf(const std::string& added) {
  platform_init();
  Shelf shelf;
  shelf.read_list();
  if (!added.empty()) {
    shelf_choose(shelf.view, added);
    shelf.play();
    shelf.read_list();
  }
  for (bool redraw = true;;) {
    if (redraw) shelf.draw();
    redraw = true;
    take_drops(true);
    const uint16_t code = read_key();
    if (code == key::DROP) {
      shelf.add(dropped_path());
      shelf.read_list();
      continue;
    }
    switch (shelf_key(shelf.view, code)) {
      case ShelfKey::NOTHING:
        redraw = false;
        break;
      case ShelfKey::REDRAW:
      case ShelfKey::NEW_COVER:
        break;
      case ShelfKey::PLAY:
        shelf.play();
        shelf.read_list();
        break;
      case ShelfKey::TAKE_OFF: {
        std::string error;
        if (!shelf::remove(shelf.view.games[shelf.view.chosen], error)) shelf.view.message = error;
        shelf.read_list();
        break;
      }
      case ShelfKey::LEAVE:
        exit_process(0);
    }
  }
}
