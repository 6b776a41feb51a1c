// veldrask-kit cover: a game's cover at the size a file manager asks for,
// as its thumbnailer entry calls it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "art.h"

namespace kit {

// The largest long side cover draws: freedesktop's largest thumbnail.
constexpr int MAX_COVER_SIZE = 1024;

// The picture img at most size pixels on its long side, the other in
// proportion (at least 1), as RGB. Each pixel is the mean of the area of
// img it covers.
Image scaled(const Image& img, uint32_t size);

// Writes to out the cover of game (a game file or a game folder), scaled to
// size pixels on its long side; without a cover, the game's title picture
// on the screen. Returns 1 with one line on err when the game is refused or
// has neither.
int run_cover(const std::string& game, const std::string& out, int size, std::ostream& err);

}  // namespace kit
