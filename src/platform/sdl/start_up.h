// What makes the first window come sooner: settings of the libraries below
// SDL, given for the time SDL's video starts and taken back afterwards.
#pragma once

#include <cstddef>

namespace sdl_start_up {

// Before SDL_Init, and after it (success or not).
void before_video();
void after_video();

// Has the kernel provide the pages of a new window surface in one go, which
// is cheaper than taking a fault on each first write. Harmless where the
// kernel cannot.
void prefault(void* pixels, size_t bytes);

}  // namespace sdl_start_up
