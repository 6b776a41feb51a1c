// From SDL's keyboard events to the BIOS key codes the game reads. Pure: no
// window, no SDL calls, so the tables can be tested on their own.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace sdl_keys {

// The code one key press gives. text is what the press typed as SDL's text
// event reported it (UTF-8), or null when no text came with it. Characters
// follow the keyboard layout through text; keys that type nothing (cursor
// keys, F-keys, the keypad, Ctrl and Alt combinations) follow the key itself,
// NumLock included. 0 when the press means nothing to the game (a modifier
// alone, a character no US key types).
uint16_t translate_key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, const char* text);

// Alt+Enter switches between window and full screen; the game never sees it.
bool is_fullscreen_toggle(SDL_Scancode scancode, uint16_t mod);

// SDL reports a key press and the text it typed as two events. This pairs
// them: feed every event in order, and take the finished codes from out.
struct KeyAssembler {
  bool pending = false;  // an Alt press waiting to see whether it typed text
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = 0;
  uint16_t mod = 0;
  bool swallow_text = false;  // the next text belongs to a key already delivered

  static constexpr int CAPACITY = 16;
  uint16_t out[CAPACITY] = {};
  int count = 0;
};

void feed_key_down(KeyAssembler& keys, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod);
void feed_text(KeyAssembler& keys, const char* text);
// Any other event, or a while without events: an Alt press that typed no
// text is delivered as the Alt code.
void feed_other(KeyAssembler& keys);
// Takes the oldest finished code; false when there is none.
bool take_key(KeyAssembler& keys, uint16_t& code);

}  // namespace sdl_keys
