/*
 * Holds the engine's records; a reset assigns fresh ones, returning recall_slot to -1.
 */
#include "base/state.h"

Session session;
Database database;
Scene scene;
UndoHistory undo_history;

void engine_reset() {
  session = Session{};
  database = Database{};
  scene = Scene{};
  undo_history = UndoHistory{};
}
