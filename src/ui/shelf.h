// The shelf of games on the screen: the list of the player's games over the
// chosen one's cover, its keys, its help and its question. The list's logic
// is a value and its keys (shelf_key) so that it is played without a window;
// the program around it (game/desktop) reads the shelf's folders, plays the
// game chosen and takes a game off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/shelf.h"

struct ShelfView {
  enum class Showing { LIST, HELP, ASKING };
  std::vector<shelf::Game> games;
  size_t chosen = 0;  // the chosen row, when there are games
  size_t top = 0;     // the first row shown
  Showing showing = Showing::LIST;
  std::string message;  // a line for the player below the list, until the next key
};

// What a key asks of the program: NEW_COVER and the others after it redraw
// too. PLAY plays games[chosen]; TAKE_OFF takes it off the player's shelf,
// the player having said yes.
enum class ShelfKey { NOTHING, REDRAW, NEW_COVER, PLAY, TAKE_OFF, LEAVE };
ShelfKey shelf_key(ShelfView& view, uint16_t code);

// The rows shown at once.
constexpr size_t SHELF_ROWS = 5;

// A new list in place of the old one, the same game chosen if it is still
// there (by path), else the row it stood at.
void shelf_replace_games(ShelfView& view, std::vector<shelf::Game> games);
// Chooses the game at path, scrolling the list to it; nothing when the list
// has no such game.
void shelf_choose(ShelfView& view, const std::string& path);

// The whole screen: the cover (rgb, null for none; see draw_cover), the list
// and whatever the view shows over it.
void draw_shelf(const ShelfView& view, const uint8_t* cover, int width, int height);

// What the screen now says, for those who listen rather than look (speech,
// the transcript): the chosen row as a MARK line ("TITLE, by AUTHOR,
// continue"), and the message, question or help as BOX lines.
void tell_shelf(const ShelfView& view);
