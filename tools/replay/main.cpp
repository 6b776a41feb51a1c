#include "game/game.h"
#include "platform/platform.h"

int main() {
  platform_init();
  game_loop();
}
