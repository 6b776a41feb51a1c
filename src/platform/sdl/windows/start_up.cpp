// The start of the desktop player on Windows: SDL's video there needs no
// help from the environment (no compose table, no message buses to turn
// off), and the system provides a new surface's pages as they are written.
#include "platform/sdl/start_up.h"

namespace sdl_start_up {

void before_video() {}
void after_video() {}
void prefault(void*, size_t) {}

}  // namespace sdl_start_up
