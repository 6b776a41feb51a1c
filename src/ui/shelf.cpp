/*
 * Turns key codes into changes of a ShelfView and paints or tells that view, keeping no state of
 * its own. A key goes through shelf_key, which answers an open help or question first and
 * otherwise hands over to list_key; the ShelfKey returned says what is left to the caller, since
 * playing and taking off happen outside. Row changes go through move_to, which keeps the chosen
 * row among those shown. draw_shelf and tell_shelf only read the view, so they are called after
 * the key has been handled.
 */
#include "ui/shelf.h"

#include <algorithm>

#include "display/shelf_screen.h"
#include "display/text_stream.h"
#include "format/builtin_letters.h"
#include "platform/keys.h"

namespace {

constexpr int CELL_W = format::BUILTIN_CELL_WIDTH, CELL_H = format::BUILTIN_CELL_ROWS;
// Two text lines and one pixel above and below them, as the text starts at y + 1.
constexpr int LIST_X = 8, LIST_Y = 22, LIST_W = 304, ROW_H = 2 * CELL_H + 2;
constexpr int FOOT_Y = 170;
constexpr size_t LINE_CHARS = size_t(LIST_W / CELL_W) - 1;

// At most chars characters, the last of a cut text an ellipsis's dot trio
// does not fit in: a "~"-free cut, marked with "..".
std::string fit(const std::string& text, size_t chars) {
  if (text.size() <= chars) return text;
  // The two dots count towards chars: 12 characters cut to 10 keep the first 8. chars must be at
  // least 2, or the unsigned subtraction wraps and nothing is cut.
  return text.substr(0, chars - 2) + "..";
}

// A refusal's rule, without the path that starts it ("PATH: RULE").
std::string rule_of(const shelf::Game& game) {
  const std::string& d = game.damaged;
  // The ": " is compared along with the path, so a text that merely begins like the path stays
  // whole.
  return d.compare(0, game.path.size() + 2, game.path + ": ") == 0 ? d.substr(game.path.size() + 2) : d;
}

std::string file_of(const shelf::Game& game) {
  const size_t slash = game.path.find_last_of("/\\");
  return slash == std::string::npos ? game.path : game.path.substr(slash + 1);
}

// Scrolls no further than needed: with five rows shown from top 0, choosing row 7 makes top 3, and
// row 7 stands last. The list must not be empty, as size() - 1 would wrap; callers check that
// first.
void move_to(ShelfView& view, size_t row) {
  view.chosen = std::min(row, view.games.size() - 1);
  if (view.chosen < view.top) view.top = view.chosen;
  if (view.chosen >= view.top + SHELF_ROWS) view.top = view.chosen + 1 - SHELF_ROWS;
}

ShelfKey list_key(ShelfView& view, uint16_t code) {
  if (code == key::F10) return ShelfKey::LEAVE;
  if (code == key::F1) {
    view.showing = ShelfView::Showing::HELP;
    return ShelfKey::REDRAW;
  }
  // Leaving and help work on an empty list; everything below needs a game, and last would wrap
  // without one.
  if (view.games.empty()) return ShelfKey::NOTHING;
  const size_t was = view.chosen, last = view.games.size() - 1;
  switch (code) {
    case key::UP:
      move_to(view, was == 0 ? 0 : was - 1);
      break;
    case key::DOWN:
      move_to(view, std::min(was + 1, last));
      break;
    case key::PGUP:
      // Tested before subtracting because the rows are unsigned: from row 3 a page up goes to 0,
      // from row 7 to 2.
      move_to(view, was < SHELF_ROWS ? 0 : was - SHELF_ROWS);
      break;
    case key::PGDN:
      move_to(view, std::min(was + SHELF_ROWS, last));
      break;
    case key::HOME:
      move_to(view, 0);
      break;
    case key::END:
      move_to(view, last);
      break;
    case key::ENTER: {
      const shelf::Game& game = view.games[was];
      if (game.damaged.empty()) return ShelfKey::PLAY;
      view.message = "Damaged: " + rule_of(game);
      return ShelfKey::REDRAW;
    }
    case key::DEL:
      if (!view.games[was].own) {
        view.message = "A game of this computer's: not yours to take off.";
        return ShelfKey::REDRAW;
      }
      // Set only past the empty check above, so the question can name games[chosen] in draw_shelf
      // and tell_shelf.
      view.showing = ShelfView::Showing::ASKING;
      return ShelfKey::REDRAW;
    default:
      return ShelfKey::NOTHING;
  }
  // A different row means a different cover; at either end of the list the row stays and no cover
  // is asked for.
  return view.chosen == was ? ShelfKey::NOTHING : ShelfKey::NEW_COVER;
}

// Shared by the drawn and the told help. Rows are drawn uncut, so each must fit the box of 34
// cells less the one on its left.
const char* const HELP_ROWS[] = {
    "The shelf of games",
    "",
    "Up, Down  choose a game",
    "Enter     play it; leaving it",
    "          comes back here",
    "Del       take it off your shelf",
    "F1        this help",
    "F10       leave",
    "",
    "Add a game: drop its file or",
    "folder on this window, or give",
    "it to veldrask --add FILE.",
};

void draw_help() {
  const int rows = int(std::size(HELP_ROWS));
  const int w = 34 * CELL_W, h = rows * CELL_H + 8;
  const int x = (320 - w) / 2, y = (200 - h) / 2;
  fill_rect(x - 2, y - 2, w + 4, h + 4, SHELF_MARK);
  fill_rect(x, y, w, h, SHELF_PAPER);
  for (int r = 0; r < rows; ++r)
    draw_builtin_text(x + CELL_W, y + 4 + r * CELL_H, HELP_ROWS[r], r == 0 ? SHELF_ALERT : SHELF_INK);
}

}  // namespace

ShelfKey shelf_key(ShelfView& view, uint16_t code) {
  // Cleared before the key is handled, so a message list_key sets now survives this call.
  view.message.clear();
  switch (view.showing) {
    case ShelfView::Showing::HELP:
      // Whatever the key, it only closes the help: F10 here does not leave.
      view.showing = ShelfView::Showing::LIST;
      return ShelfKey::REDRAW;
    case ShelfView::Showing::ASKING:
      view.showing = ShelfView::Showing::LIST;
      // Any key but Y counts as no. The game is still in view.games when TAKE_OFF is returned.
      return key::chr(code) == 'y' || key::chr(code) == 'Y' ? ShelfKey::TAKE_OFF : ShelfKey::REDRAW;
    case ShelfView::Showing::LIST:
      break;
  }
  return list_key(view, code);
}

void shelf_replace_games(ShelfView& view, std::vector<shelf::Game> games) {
  // A copy, since the old list is gone by the time the row is used.
  const std::string path = view.chosen < view.games.size() ? view.games[view.chosen].path : "";
  size_t row = view.chosen;
  for (size_t i = 0; i < games.size(); ++i)
    if (games[i].path == path) row = i;
  view.games = std::move(games);
  view.top = 0;
  view.chosen = 0;
  // move_to clamps the old row: with the last of five games gone, row 4 becomes 3. An empty list
  // keeps chosen at 0.
  if (!view.games.empty()) move_to(view, row);
}

void shelf_choose(ShelfView& view, const std::string& path) {
  for (size_t i = 0; i < view.games.size(); ++i)
    if (view.games[i].path == path) move_to(view, i);
}

void draw_shelf(const ShelfView& view, const uint8_t* cover, int width, int height) {
  draw_cover(cover, width, height);
  fill_rect(0, 0, 320, CELL_H + 4, SHELF_PAPER);
  draw_builtin_text(LIST_X, 2, "Your games", SHELF_INK);
  draw_builtin_text(320 - 8 - 7 * CELL_W, 2, "F1 help", SHELF_FAINT);
  if (view.games.empty()) {
    fill_rect(LIST_X, LIST_Y, LIST_W, 4 * CELL_H + 8, SHELF_PAPER);
    const char* rows[] = {"No games on your shelf yet.", "", "Drop a game file on this window,",
                          "or give it to veldrask --add FILE."};
    for (int r = 0; r < 4; ++r) draw_builtin_text(LIST_X + 4, LIST_Y + 4 + r * CELL_H, rows[r], SHELF_INK);
  }
  const size_t end = std::min(view.games.size(), view.top + SHELF_ROWS);
  for (size_t i = view.top; i < end; ++i) {
    const shelf::Game& game = view.games[i];
    const int y = LIST_Y + int(i - view.top) * ROW_H;
    fill_rect(LIST_X, y, LIST_W, ROW_H, i == view.chosen ? SHELF_MARK : SHELF_PAPER);
    const int x = LIST_X + 4;
    if (!game.damaged.empty()) {
      draw_builtin_text(x, y + 1, fit(file_of(game), LINE_CHARS), SHELF_INK);
      draw_builtin_text(x, y + 1 + CELL_H, fit("damaged: " + rule_of(game), LINE_CHARS), SHELF_ALERT);
      continue;
    }
    draw_builtin_text(x, y + 1, fit(game.title, LINE_CHARS), SHELF_INK);
    const std::string by = game.author.empty() ? "" : "by " + game.author;
    // "continue" takes the last 8 columns of the line, and a ninth stays blank between it and the
    // author.
    draw_builtin_text(x, y + 1 + CELL_H, fit(by, game.autosave ? LINE_CHARS - 9 : LINE_CHARS), SHELF_FAINT);
    if (game.autosave)
      draw_builtin_text(x + int(LINE_CHARS - 8) * CELL_W, y + 1 + CELL_H, "continue", SHELF_ALERT);
  }
  if (view.games.size() > SHELF_ROWS)
    draw_builtin_text(LIST_X, LIST_Y + int(SHELF_ROWS) * ROW_H + 2,
                      std::to_string(view.chosen + 1) + " of " + std::to_string(view.games.size()),
                      SHELF_INK);
  fill_rect(0, FOOT_Y, 320, 200 - FOOT_Y, SHELF_PAPER);
  std::string foot = view.message, second;
  uint8_t colour = view.message.empty() ? SHELF_FAINT : SHELF_ALERT;
  if (view.showing == ShelfView::Showing::ASKING) {
    foot = "Take " + view.games[view.chosen].title + " off";
    second = "your shelf? (Y/N)";
    colour = SHELF_ALERT;
  } else if (foot.empty()) {
    foot = view.games.empty() ? "F10 leave" : "Enter play  Del take off  F10 leave";
  }
  // One cell is left free at each side.
  const size_t chars = size_t(320 / CELL_W) - 2;
  // A long message runs on into the second line, split at the column and not at a word; what
  // exceeds that line too is cut by fit. The question already fills both lines, so a long title is
  // cut in the first.
  if (second.empty() && foot.size() > chars) {
    second = foot.substr(chars);
    foot = foot.substr(0, chars);
  }
  draw_builtin_text(CELL_W, FOOT_Y + 3, fit(foot, chars), colour);
  draw_builtin_text(CELL_W, FOOT_Y + 3 + CELL_H, fit(second, chars), colour);
  // Drawn last, to lie over the list and the foot.
  if (view.showing == ShelfView::Showing::HELP) draw_help();
}

void tell_shelf(const ShelfView& view) {
  switch (view.showing) {
    case ShelfView::Showing::HELP:
      for (const char* row : HELP_ROWS)
        if (*row) text_stream_line(TextKind::BOX, row);
      // Help and question are told alone, without the row beneath them.
      return;
    case ShelfView::Showing::ASKING:
      text_stream_line(TextKind::BOX,
                       ("Take " + view.games[view.chosen].title + " off your shelf? (Y/N)").c_str());
      return;
    case ShelfView::Showing::LIST:
      break;
  }
  if (!view.message.empty()) text_stream_line(TextKind::BOX, view.message.c_str());
  if (view.games.empty()) {
    text_stream_line(TextKind::BOX, "No games on your shelf yet.");
    return;
  }
  const shelf::Game& game = view.games[view.chosen];
  std::string words = game.damaged.empty() ? game.title : file_of(game) + ", damaged: " + rule_of(game);
  if (game.damaged.empty() && !game.author.empty()) words += ", by " + game.author;
  if (game.autosave) words += ", continue";
  text_stream_line(TextKind::MARK, words.c_str());
}
