// The engine's one source of chance: the nags, the replies of the dispatcher
// and the end-message picture all draw on it.
#pragma once

#include <cstdint>

uint16_t random_word();
