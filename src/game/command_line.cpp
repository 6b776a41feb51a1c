#include "game/command_line.h"

#include <cstring>

#include "base/strings.h"
#include "display/beep.h"
#include "display/text.h"
#include "display/text_stream.h"
#include "language/language.h"

namespace {

CommandLine& cl = session.command_line;

void raise_high_water() {
  if (cl.line_length > cl.high_water) cl.high_water = cl.line_length;
}

// Both recalls copy into the slot being edited. A stored line is at most 40
// characters (39 typed and the parser's space); anything longer is cut to
// the row, so a recalled line can never be redrawn past it.
size_t copy_into_line(int16_t slot) {
  char* line = current_line();
  if (line != cl.history[slot]) std::memcpy(line, cl.history[slot], SLOT_BYTES);
  line[ROW_COLUMNS] = 0;
  return std::strlen(line);
}

int16_t previous_slot(int16_t slot) { return slot == 0 ? HISTORY_SLOTS - 1 : int16_t(slot - 1); }
int16_t next_slot(int16_t slot) { return int16_t((slot + 1) % HISTORY_SLOTS); }

}  // namespace

// The row is redrawn after every key; the stream hears the line once, when it
// is entered.
void redraw_command_line(const char* line, int16_t blanks) {
  const TextKind kind = set_text_kind(TextKind::SILENT);
  print_char('\r');
  print_text(line);
  for (int16_t i = 0; i < blanks; ++i) print_char(' ');
  set_text_kind(kind);
}

int16_t redraw_blanks() {
  // high_water - line_length is one too many after an Up recall, whose
  // trailing space is printed but not counted; after a 40-character line that
  // extra blank would wrap onto the next row, so the count stops at the row's end.
  const int16_t printed = int16_t(std::strlen(current_line()));
  int16_t blanks = int16_t(cl.high_water - cl.line_length);
  if (blanks > ROW_COLUMNS - printed) blanks = int16_t(ROW_COLUMNS - printed);
  return blanks;
}

void start_game_command_line() {
  current_line()[0] = 0;
  cl.cursor_column = 0;
  cl.line_length = 0;
  cl.high_water = 0;
  cl.recall_slot = -1;
}

void type_char(char c) {
  char* line = current_line();
  cl.recall_slot = -1;
  // The column is never negative; saying so lets the compiler see that every
  // write below stays inside the slot.
  if (cl.cursor_column > LAST_TYPING_COLUMN || cl.cursor_column < 0) {
    beep_edit_limit();
    return;
  }
  if (cl.insert_mode) {
    if (cl.line_length >= INSERT_LINE_LIMIT) {
      beep_edit_limit();
      return;
    }
    insert_char_at(line + cl.cursor_column, c);
    ++cl.cursor_column;
    ++cl.line_length;
    line[cl.line_length] = 0;
  } else {
    // The character at column 38 may still extend the line, to 39.
    if (cl.cursor_column >= cl.line_length) ++cl.line_length;
    line[cl.line_length] = 0;
    line[cl.cursor_column] = c;
    ++cl.cursor_column;
  }
  raise_high_water();
}

void edit_backspace() {
  cl.recall_slot = -1;
  if (cl.cursor_column == 0) {
    beep_edit_limit();
    return;
  }
  char* line = current_line();
  --cl.cursor_column;
  delete_char_at(line + cl.cursor_column);
  --cl.line_length;
  line[cl.line_length] = 0;
}

void edit_delete() {
  cl.recall_slot = -1;
  if (cl.cursor_column == cl.line_length) {
    beep_edit_limit();
    return;
  }
  char* line = current_line();
  delete_char_at(line + cl.cursor_column);
  --cl.line_length;
  line[cl.line_length] = 0;
}

void toggle_insert() { cl.insert_mode = !cl.insert_mode; }

void cursor_home() { cl.cursor_column = 0; }

void cursor_end() { cl.cursor_column = cl.line_length; }

void cursor_left() {
  if (cl.cursor_column != 0) {
    --cl.cursor_column;
  } else {
    beep_edit_limit();
  }
}

void cursor_right() {
  if (cl.cursor_column < cl.line_length) {
    ++cl.cursor_column;
  } else {
    beep_edit_limit();
  }
}

CommandEnd finish_line() {
  cl.recall_slot = -1;
  text_stream_line(TextKind::COMMAND, current_line());
  const TextKind kind = set_text_kind(TextKind::SILENT);
  print_text("\n\r");
  set_text_kind(kind);
  const CommandEnd result = dispatch_command(current_line());
  // The line may have been rewritten in place; whatever it is now is what
  // the history keeps.
  current_line()[SLOT_BYTES - 1] = 0;
  if (result == CommandEnd::GAME_OVER) return result;
  cl.high_water = 0;
  cl.line_length = 0;
  cl.cursor_column = 0;
  if (cl.current_slot == HISTORY_SLOTS - 1) cl.history_wrapped = true;
  cl.current_slot = next_slot(cl.current_slot);
  current_line()[0] = 0;
  return result;
}

void history_up() {
  const int16_t from = cl.recall_slot == -1 ? cl.current_slot : cl.recall_slot;
  if (from == 0 && !cl.history_wrapped) {
    beep_edit_limit();  // nothing older yet
    return;
  }
  if (from == next_slot(cl.current_slot)) {
    beep_edit_limit();  // the oldest entry of the full ring is already shown
    return;
  }
  cl.recall_slot = previous_slot(from);
  const size_t length = copy_into_line(cl.recall_slot);
  cl.cursor_column = 0;
  // An ordinary command ends in the parser's space, which stays outside the
  // editable line. An empty entry has no such space and keeps length 0.
  cl.line_length = length > 0 ? int16_t(length - 1) : 0;
  raise_high_water();
}

void history_down() {
  if (cl.recall_slot == -1 || cl.recall_slot == cl.current_slot) {
    beep_edit_limit();
    return;
  }
  cl.recall_slot = next_slot(cl.recall_slot);
  cl.cursor_column = 0;
  if (cl.recall_slot == cl.current_slot) {
    // Back at the line being edited, now empty; high_water stays so that the
    // redraw blanks what was shown.
    current_line()[0] = 0;
    cl.line_length = 0;
    return;
  }
  cl.line_length = int16_t(copy_into_line(cl.recall_slot));
  raise_high_water();
}
