// A display header that reaches up into the game: the one include of this
// tree that check-layers must refuse.
#pragma once

#include "format/format.h"
#include "game/game.h"
#include "platform/platform.h"
