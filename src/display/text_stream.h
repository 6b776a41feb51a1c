// What the game prints, as lines of text, for whoever wants the words rather
// than the pixels: a transcript, a screen reader, speech, a terminal, a trace.
//
// print_text and print_char hand every character to the stream after drawing
// it. The stream follows the text cursor: a line ends at a line feed, when
// the cursor jumps elsewhere before the next letter, when the kind of text
// changes, and on text_stream_flush. Wrapping at the right edge and scrolling
// the window do not end a line, so a long sentence stays one line. A carriage
// return followed by letters overwrites the row: what was there is a line of
// its own. Trailing blanks are dropped; characters without a letter are not
// text. The caret, the menu marker and the command line's redraws are not
// text either; the typed line arrives once, as a COMMAND line, when it is
// entered, and a menu says which item is marked each time the marker moves.
//
// When nobody listens, printing pays one test of a counter per character.
#pragma once

#include <cstddef>
#include <cstdint>

enum class TextKind : uint8_t {
  STORY,    // the text window: replies, descriptions, conversations, the victory text
  COMMAND,  // the line the player entered, or the digit that answered in a conversation
  BOX,      // pop-up boxes, the title screen, the end box, the SAVE/LOAD labels
  MARK,     // the menu item the marker now points at
  GAME,     // a game begins (its title screen is next); the text is empty
  SILENT,   // printed but not text (never delivered)
};

// What the replay's trace and the page's transcript call each kind; null for
// SILENT, which no listener is handed.
constexpr const char* text_kind_name(TextKind kind) {
  switch (kind) {
    case TextKind::STORY:
      return "story";
    case TextKind::COMMAND:
      return "command";
    case TextKind::BOX:
      return "box";
    case TextKind::MARK:
      return "mark";
    case TextKind::GAME:
      return "game";
    case TextKind::SILENT:
      break;
  }
  return nullptr;
}

// Called once for each finished line; text is NUL-terminated and holds no
// line break, and it is valid only during the call.
using TextListener = void (*)(void* context, TextKind kind, const char* text, size_t length);

constexpr int MAX_TEXT_LISTENERS = 4;
// False when every slot is taken. Adding the same pair twice delivers twice.
bool add_text_listener(TextListener listener, void* context);
void remove_text_listener(TextListener listener, void* context);

// The kind of what is printed from now on; returns the kind it replaces. A
// change ends the line under way.
TextKind set_text_kind(TextKind kind);
TextKind text_kind();

// Ends the line under way, if it has any letters. Whoever waits for a key
// after printing something without a line break calls it, so that a
// listener hears the text before the player has to answer it.
void text_stream_flush();

// A whole line of the given kind that was not printed letter by letter (the
// entered command); ends the line under way first.
void text_stream_line(TextKind kind, const char* text);

// The menu marker now stands on row y: the line whose first letter was
// printed on that row, most recently, is delivered as a MARK line with its
// leading blanks dropped. Nothing is delivered when no such line is known.
void text_stream_mark(int16_t y);

// No listeners, nothing under way, STORY: as at the start of the process.
// engine_reset does the same but keeps the listeners.
void text_stream_reset();

namespace text_stream {
extern int listeners;
void observe(uint8_t c, int16_t x_before, int16_t y_before);

// Asked on every printed character. The benchmarks build the engine once
// with VELDRASK_UNOBSERVED_TEXT, where printing never asks, to measure what
// the question costs.
inline bool listening() {
#ifdef VELDRASK_UNOBSERVED_TEXT
  return false;
#else
  return listeners != 0;
#endif
}
}  // namespace text_stream
