/*
 * Logs the text stream to a file, one line per piece of text. start_transcript registers append as
 * a listener, and append passes what it hears to write_text_line until stop_transcript removes it.
 * They share one FILE pointer, which must stay open while append is registered.
 */
#include "game/transcript.h"

#include <ctime>

namespace {

FILE* transcript = nullptr;

void append(void*, TextKind kind, const char* text, size_t) {
  write_text_line(transcript, kind, text);
  std::fflush(transcript);
}

}  // namespace

const char* text_kind_prefix(TextKind kind) {
  switch (kind) {
    case TextKind::COMMAND:
      return "> ";
    case TextKind::BOX:
      return "| ";
    case TextKind::MARK:
    case TextKind::CHOSEN:
      return "| * ";
    case TextKind::STORY:
    case TextKind::GAME:
    case TextKind::RESUMED:
    case TextKind::SILENT:
      break;
  }
  return "";
}

void write_text_line(FILE* out, TextKind kind, const char* text, MenuLines menus) {
  // A break leads to the shared print at the end and a return skips it, so by default a MARK
  // writes nothing while a CHOSEN "Save" gives "| * Save".
  switch (kind) {
    case TextKind::SILENT:
      return;
    case TextKind::MARK:
      if (menus == MenuLines::MOVES) break;
      return;
    case TextKind::CHOSEN:
      if (menus == MenuLines::CHOSEN) break;
      return;
    case TextKind::RESUMED:
      std::fprintf(out, "=== Resumed from %s ===\n", text);
      return;
    case TextKind::GAME: {
      // Whether a new game follows or a saved one is for the title to say:
      // the header says only when.
      char when[32] = "";
      const std::time_t now = std::time(nullptr);
      // If localtime returns null, the header is still written, with an empty date.
      if (const std::tm* local = std::localtime(&now))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", local);
      // A blank line parts this game from whatever came before it in the file.
      if (std::ftell(out) != 0) std::fputc('\n', out);
      std::fprintf(out, "=== Veldrask, %s ===\n", when);
      return;
    }
    case TextKind::STORY:
    case TextKind::COMMAND:
    case TextKind::BOX:
      break;
  }
  std::fprintf(out, "%s%s\n", text_kind_prefix(kind), text);
}

bool start_transcript(const char* path) {
  stop_transcript();
  transcript = std::fopen(path, "a");
  // On failure no listener is registered, and the earlier transcript has already ended.
  if (transcript == nullptr) return false;
  add_text_listener(append, nullptr);
  return true;
}

void stop_transcript() {
  // Lets start_transcript call this when nothing is open.
  if (transcript == nullptr) return;
  remove_text_listener(append, nullptr);
  std::fclose(transcript);
  transcript = nullptr;
}
