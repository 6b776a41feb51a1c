// The desktop game: no arguments, its files in the current directory.
#include "game/game.h"
#include "platform/platform.h"

int main() {
  platform_init();
  game_loop();
}
