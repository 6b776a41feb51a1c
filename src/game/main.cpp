// The game: its files in the current directory; the options are the front
// end's (front_end.h).
#include "game/front_end.h"
#include "game/game.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  const int status = start_front_end(argc, argv);
  if (status >= 0) return status;
  platform_init();
  game_loop();
}
