// The program's main routine: start a game, run the key loop, start over.
#pragma once

[[noreturn]] void game_loop();
