#include "base/state.h"

Session session;
Database database;
Scene scene;

void engine_reset() {
  session = Session{};
  database = Database{};
  scene = Scene{};
}
