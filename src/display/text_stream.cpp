/*
 * Gathers characters printed one at a time into lines and delivers each line to every listener.
 * observe collects letters in text_lines; a line feed ends the line, and a cursor jump or a change
 * of kind flushes what is waiting. Delivered lines are also remembered by screen row, so that
 * text_stream_mark can send one again under another kind.
 */
#include "display/text_stream.h"

#include <cstring>

#include "base/state.h"
#include "format/format.h"

namespace text_stream {
// The number of slots in use. The printing functions test it before calling observe, so it must
// change together with slots.
int listeners = 0;
}

namespace {

struct Slot {
  TextListener listener;
  void* context;
};

// Who listens is the program's business and outlives engine_reset; what has
// been printed is in text_lines (base/state.h).
Slot slots[MAX_TEXT_LISTENERS];

static_assert(TextKind{} == TextKind::STORY, "a fresh TextLines prints story");

TextLines& stream = text_lines;

// The text lies in a buffer that is used again later, so a listener must copy what it wants to
// keep. Removals can leave gaps, hence the walk over all slots.
void deliver(TextKind kind, const char* text, size_t length) {
  for (const Slot& slot : slots) {
    if (slot.listener != nullptr) slot.listener(slot.context, kind, text, length);
  }
}

// Keeps one entry per y: a line printed on a known row replaces its text, and a new row takes the
// next entry in turn, overwriting what was there once all are used.
void remember_row(int16_t y, const char* text, size_t length) {
  KnownRow* row = nullptr;
  for (KnownRow& known : stream.rows) {
    if (known.used && known.y == y) row = &known;
  }
  if (row == nullptr) {
    row = &stream.rows[stream.next_row];
    stream.next_row = (stream.next_row + 1) % KNOWN_ROWS;
  }
  if (length >= ROW_TEXT_BYTES) length = ROW_TEXT_BYTES - 1;
  row->y = y;
  row->used = true;
  std::memcpy(row->text, text, length);
  row->text[length] = 0;
}

// Delivers the line under way, even an empty one (a line feed on its own is a
// blank line of the story).
void end_line() {
  while (stream.length > 0 && stream.line[stream.length - 1] == ' ') --stream.length;
  stream.line[stream.length] = 0;
  if (stream.kind != TextKind::SILENT) {
    // A blank line is delivered but not remembered.
    if (stream.length > 0) remember_row(stream.line_y, stream.line, stream.length);
    deliver(stream.kind, stream.line, stream.length);
  }
  stream.length = 0;
  stream.returned = false;
}

// Unlike end_line it delivers nothing when no letters wait, so moving the cursor does not produce
// blank lines.
void flush() {
  if (stream.length > 0) end_line();
  stream.returned = false;
}

}  // namespace

// False when every slot is taken. The same pair added twice holds two slots, is called twice and
// needs two removals.
bool add_text_listener(TextListener listener, void* context) {
  for (Slot& slot : slots) {
    if (slot.listener != nullptr) continue;
    slot = Slot{listener, context};
    ++text_stream::listeners;
    return true;
  }
  return false;
}

void remove_text_listener(TextListener listener, void* context) {
  for (Slot& slot : slots) {
    if (slot.listener != listener || slot.context != context) continue;
    slot = Slot{};
    --text_stream::listeners;
    return;
  }
}

TextKind set_text_kind(TextKind kind) {
  const TextKind before = stream.kind;
  if (kind != before) {
    // Flushed before the kind changes, so that letters already gathered go out under the kind they
    // were printed with.
    flush();
    stream.kind = kind;
  }
  return before;
}

TextKind text_kind() { return stream.kind; }

void text_stream_flush() { flush(); }

void text_stream_line(TextKind kind, const char* text) {
  // The line under way goes out first, which keeps the listeners' order the same as the order of
  // the calls.
  flush();
  if (text_stream::listeners == 0) return;
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  if (length > TEXT_LINE_BYTES) length = TEXT_LINE_BYTES;
  char line[TEXT_LINE_BYTES + 1];
  std::memcpy(line, text, length);
  line[length] = 0;
  deliver(kind, line, length);
}

void text_stream_mark(int16_t y, TextKind kind) {
  flush();
  if (text_stream::listeners == 0) return;
  for (const KnownRow& row : stream.rows) {
    // The row must match exactly; a y with no remembered text delivers nothing.
    if (!row.used || row.y != y) continue;
    const char* text = row.text;
    while (*text == ' ') ++text;
    deliver(kind, text, std::strlen(text));
    return;
  }
}

void text_stream_reset() {
  // Listeners are dropped as well as the text, so whoever still wants lines has to be added again.
  for (Slot& slot : slots) slot = Slot{};
  text_stream::listeners = 0;
  text_lines = TextLines{};
}

void text_stream::observe(uint8_t c, int16_t x_before, int16_t y_before) {
  if (stream.kind == TextKind::SILENT) return;
  // A letter at x 312 leaves next_x at 320. The next letter reports 320 as its starting x, before
  // its wrap, so the wrapped text stays one line, while a move_text_cursor to another place ends
  // it.
  if (x_before != stream.next_x || y_before != stream.next_y) flush();
  stream.next_x = session.text_x;
  stream.next_y = session.text_y;
  if (c == '\n') {
    end_line();
  } else if (c == '\r') {
    // Only noted, so that a carriage return before or after a line feed gives a single line break:
    // after "\n\r" the line is empty and the later flush merely clears the mark.
    stream.returned = true;
  } else if (c >= format::FONT_FIRST_CHAR && c <= format::FONT_LAST_CHAR) {
    // Letters after a carriage return overwrite the row from its start.
    if (stream.returned) flush();
    // A line that fills the buffer is delivered in pieces, with no letter lost.
    if (stream.length == TEXT_LINE_BYTES) end_line();
    // The letter is drawn once any wrap and scroll are done: its row is the
    // cursor's row now.
    if (stream.length == 0) stream.line_y = session.text_y;
    stream.line[stream.length++] = char(c);
  }
}
