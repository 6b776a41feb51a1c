/*
 * Defines the engine's six state records and resets each by assigning a freshly constructed one.
 */
#include "base/state.h"

Session session;
Database database;
Scene scene;
UndoHistory undo_history;
TextLines text_lines;
Notices notices;

void engine_reset() {
  session = Session{};
  database = Database{};
  scene = Scene{};
  undo_history = UndoHistory{};
  text_lines = TextLines{};
  notices = Notices{};
}
