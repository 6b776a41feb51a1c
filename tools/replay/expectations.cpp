#include "expectations.h"

#include <cstdio>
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
  std::string printed;
  bool death = false, victory = false;
  uint64_t keys_at_check = ~uint64_t(0);
  // What came after the last check opened its window: it belongs to the next.
  std::string printed_after;
  bool death_after = false, victory_after = false;
};

Window window;

bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// A message shows at most this much of what was printed: the end of it,
// which is what the player last read.
constexpr size_t SHOWN_CHARACTERS = 600;

std::string quoted(const std::string& text) {
  std::string out = "\"";
  size_t from = text.size() > SHOWN_CHARACTERS ? text.size() - SHOWN_CHARACTERS : 0;
  if (from) out += "...";
  for (size_t i = from; i < text.size(); ++i) {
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
  std::fprintf(stderr, "%s:%u:%u: %s; printed since the last check: %s\n", window.script.c_str(), item.line,
               item.column, what.c_str(), quoted(window.printed).c_str());
  return false;
}

}  // namespace

void start(const std::string& script) {
  window = Window{};
  window.script = script;
}

void printed(const char* text, size_t length) { window.printed_after.append(text, length); }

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
        return fail(item, "expect-screen " + std::to_string(item.number) + " failed: the game is on screen " +
                              std::to_string(session.current_screen));
      return true;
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
