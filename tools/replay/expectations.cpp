#include "expectations.h"

#include <cstdio>
#include <deque>
#include <vector>

#include "base/state.h"
#include "display/text_stream.h"
#include "platform/headless/headless.h"

namespace expectations {

namespace {

// Only what the last check has not yet seen is kept: the text printed since,
// and the ends since. A check that comes after a key opens a new window and
// forgets what the one before it saw.
struct Window {
  std::string script;
  game_names::Names names;
  std::string printed;
  bool death = false, victory = false;
  uint64_t keys_at_check = ~uint64_t(0);
  // What came after the last check opened its window: it belongs to the next.
  std::string printed_after;
  bool death_after = false, victory_after = false;
};

Window window;

// What the player last saw: the text window's rows (a line wrapped over
// several rows counts as one here), and the lines of the box printed last,
// while it stands over the picture.
constexpr size_t TEXT_WINDOW_ROWS = 7;
struct Seen {
  std::deque<std::string> story;
  std::vector<std::string> box;
  uint64_t box_keys = ~uint64_t(0);
};
Seen seen;

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      continue;
    else if (c == '"' || c == '\\')
      out += std::string("\\") + char(c);
    else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else
      out += char(c);
  }
  return out + "\"";
}

// The checks between two keys share one window; the first check after a key
// moves what came since into it.
void open_window() {
  if (window.keys_at_check == headless::keys_read()) return;
  window.keys_at_check = headless::keys_read();
  window.printed = std::move(window.printed_after);
  window.printed_after.clear();
  window.death = window.death_after;
  window.victory = window.victory_after;
  window.death_after = window.victory_after = false;
}

bool fail(const key_script::Item& item, const std::string& what) {
  std::string text = window.script + ":" + std::to_string(item.line) + ":" + std::to_string(item.column) +
                     ": " + what + "\n";
  // A box stands while the game waits for its key, and the key that
  // answered it may have ended the game.
  const bool box = headless::keys_read() - seen.box_keys <= 1 && !seen.box.empty();
  if (seen.story.empty() && !box) {
    text += "  the text window is empty\n";
  } else {
    if (!seen.story.empty()) text += "  the text window's last lines:\n";
    for (const std::string& line : seen.story) text += "    " + quoted(line) + "\n";
    if (box) text += "  a box:\n";
    for (size_t i = 0; box && i < seen.box.size(); ++i) text += "    " + quoted(seen.box[i]) + "\n";
  }
  std::fputs(text.c_str(), stderr);
  return false;
}

std::string carried_or_where(const ObjectState& state) {
  if (state.FLG & format::FLG_CARRIED) return "is carried";
  return "is not carried" + (state.SCR >= 0
                                 ? ": it is on screen " + game_names::screen(window.names, state.SCR)
                                 : std::string(": it is on no screen"));
}

}  // namespace

void start(const std::string& script, const game_names::Names& names) {
  window = Window{};
  window.script = script;
  window.names = names;
  seen = Seen{};
}

void printed(TextKind kind, const char* text, size_t length) {
  window.printed_after.append(text, length);
  window.printed_after += '\n';
  if (kind == TextKind::BOX) {
    if (seen.box_keys != headless::keys_read()) seen.box.clear();
    seen.box_keys = headless::keys_read();
    seen.box.emplace_back(text, length);
    return;
  }
  seen.story.emplace_back(text, length);
  if (seen.story.size() > TEXT_WINDOW_ROWS) seen.story.pop_front();
}

void ended(StoryEnd end) {
  if (end == StoryEnd::DEATH) window.death_after = true;
  if (end == StoryEnd::VICTORY) window.victory_after = true;
}

std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (is_blank(c)) {
      if (out.empty() || out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

bool holds(const key_script::Item& item) {
  // A text the game left without a line break is part of what it printed.
  text_stream_flush();
  open_window();
  using Item = key_script::Item;
  switch (item.expect) {
    case Item::TEXT:
    case Item::NO_TEXT: {
      const bool found = squeezed(window.printed).find(squeezed(item.name)) != std::string::npos;
      if (item.expect == Item::TEXT && !found)
        return fail(item, "expect " + quoted(item.name) + " failed: not printed");
      if (item.expect == Item::NO_TEXT && found)
        return fail(item, "expect-not " + quoted(item.name) + " failed: it was printed");
      return true;
    }
    case Item::SCREEN:
      if (session.current_screen != item.number)
        return fail(item, "expect-screen " + item.name + " failed: the game is on screen " +
                              game_names::screen(window.names, session.current_screen) + ", not " +
                              game_names::screen(window.names, item.number));
      return true;
    case Item::CARRIED:
    case Item::NOT_CARRIED:
    case Item::FLAG: {
      const std::string object = game_names::object(window.names, item.number);
      const std::string failed = (item.expect == Item::FLAG ? "expect-flag " + item.name + " " + item.flag
                                  : item.expect == Item::CARRIED ? "expect-carried " + item.name
                                                                 : "expect-not-carried " + item.name) +
                                 " failed: ";
      // Numbers the replay could not check against GAME.DAT beforehand.
      if (!database.object_states || item.number > database.game_header.OBJ_NO)
        return fail(item, failed + "the game has no " + object);
      const ObjectState& state = database.object_states[item.number - 1];
      if (item.expect == Item::CARRIED && !(state.FLG & format::FLG_CARRIED))
        return fail(item, failed + object + " " + carried_or_where(state));
      if (item.expect == Item::NOT_CARRIED && (state.FLG & format::FLG_CARRIED))
        return fail(item, failed + object + " is carried");
      if (item.expect == Item::FLAG && (state.FLG & item.bits) != item.bits)
        return fail(item,
                    failed + "the flags of " + object + " are " + game_names::flags(window.names, state.FLG));
      return true;
    }
    case Item::END: {
      const bool death = item.name == "death";
      if (death ? window.death : window.victory) return true;
      return fail(item, "expect-end " + item.name + " failed: " +
                            (death ? "the end-message box did not open" : "the game was not won"));
    }
  }
  return true;
}

}  // namespace expectations
