#include "platform/sdl/key_translation.h"

#include "platform/keymap.h"

namespace sdl_keys {

namespace {

struct FixedKey {
  SDL_Scancode scancode;
  keymap::Named key;
};

// Keys that mean the same on every layout, found by position.
constexpr FixedKey FIXED_KEYS[] = {
    {SDL_SCANCODE_RETURN, keymap::Named::ENTER},
    {SDL_SCANCODE_KP_ENTER, keymap::Named::ENTER},
    {SDL_SCANCODE_ESCAPE, keymap::Named::ESC},
    {SDL_SCANCODE_BACKSPACE, keymap::Named::BACKSPACE},
    {SDL_SCANCODE_TAB, keymap::Named::TAB},
    {SDL_SCANCODE_UP, keymap::Named::UP},
    {SDL_SCANCODE_DOWN, keymap::Named::DOWN},
    {SDL_SCANCODE_LEFT, keymap::Named::LEFT},
    {SDL_SCANCODE_RIGHT, keymap::Named::RIGHT},
    {SDL_SCANCODE_HOME, keymap::Named::HOME},
    {SDL_SCANCODE_END, keymap::Named::END},
    {SDL_SCANCODE_PAGEUP, keymap::Named::PGUP},
    {SDL_SCANCODE_PAGEDOWN, keymap::Named::PGDN},
    {SDL_SCANCODE_INSERT, keymap::Named::INS},
    {SDL_SCANCODE_DELETE, keymap::Named::DEL},
    {SDL_SCANCODE_KP_DIVIDE, keymap::Named::PAD_SLASH},
    {SDL_SCANCODE_KP_MULTIPLY, keymap::Named::PAD_STAR},
    {SDL_SCANCODE_KP_MINUS, keymap::Named::PAD_MINUS},
    {SDL_SCANCODE_KP_PLUS, keymap::Named::PAD_PLUS},
};

// The label of a keypad key that NumLock switches, 0 for any other key.
char keypad_label(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return char('1' + (scancode - SDL_SCANCODE_KP_1));
  if (scancode == SDL_SCANCODE_KP_0) return '0';
  if (scancode == SDL_SCANCODE_KP_PERIOD) return '.';
  return 0;
}

bool is_keypad_text_key(SDL_Scancode scancode) {
  return keypad_label(scancode) || scancode == SDL_SCANCODE_KP_DIVIDE ||
         scancode == SDL_SCANCODE_KP_MULTIPLY || scancode == SDL_SCANCODE_KP_MINUS ||
         scancode == SDL_SCANCODE_KP_PLUS;
}

// The character a key gives without shift on the current layout, 0 when the
// key has no ASCII character.
char base_char(SDL_Keycode sym) { return sym >= 0x20 && sym < 0x7F ? char(sym) : 0; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The first character of a UTF-8 text when it is ASCII, else 0.
char first_ascii(const char* text) {
  unsigned char c = text ? static_cast<unsigned char>(text[0]) : 0;
  return c >= 0x20 && c < 0x7F ? char(c) : 0;
}

void push(KeyAssembler& keys, uint16_t code) {
  if (code == 0) return;
  // Sixteen keys typed faster than the game reads them is a full BIOS buffer;
  // the BIOS drops further keys too.
  if (keys.count < KeyAssembler::CAPACITY) keys.out[keys.count++] = code;
}

}  // namespace

uint16_t translate_key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, const char* text) {
  bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;

  if (char label = keypad_label(scancode)) {
    // Shift turns the keypad the other way, as it does on the PC.
    bool numlock = (mod & KMOD_NUM) != 0;
    return keymap::keypad_key(label, numlock != shift);
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    int n = scancode <= SDL_SCANCODE_F10 ? scancode - SDL_SCANCODE_F1 + 1 : scancode - SDL_SCANCODE_F11 + 11;
    return keymap::function_key(n, keymap::modifier_of(shift, ctrl, alt));
  }
  for (const FixedKey& fixed : FIXED_KEYS)
    if (fixed.scancode == scancode) return keymap::named_key(fixed.key, shift, ctrl);

  char base = base_char(sym);
  char typed = first_ascii(text);
  if (alt) {
    // With AltGr a layout types characters of its own ('@' on the Q key of a
    // German keyboard): text that is not the key's own letter is a character.
    if (typed && lower(typed) != lower(base)) return keymap::key_for_char(typed);
    return keymap::alt_key(lower(base));
  }
  if (ctrl) return keymap::ctrl_key(base);
  return typed ? keymap::key_for_char(typed) : 0;
}

bool is_fullscreen_toggle(SDL_Scancode scancode, uint16_t mod) {
  return (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT) &&
         !(mod & (KMOD_CTRL | KMOD_SHIFT));
}

void feed_key_down(KeyAssembler& keys, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
  feed_other(keys);
  keys.swallow_text = false;
  if ((mod & KMOD_ALT) && base_char(sym) && !is_keypad_text_key(scancode)) {
    // Only the text event, if one comes, tells Alt+Q from AltGr+Q = '@'.
    keys.pending = true;
    keys.scancode = scancode;
    keys.sym = sym;
    keys.mod = mod;
    return;
  }
  uint16_t code = translate_key(scancode, sym, mod, nullptr);
  push(keys, code);
  // The keypad types its digits as text too; the key has said it already.
  if (code && is_keypad_text_key(scancode)) keys.swallow_text = true;
}

void feed_text(KeyAssembler& keys, const char* text) {
  if (keys.swallow_text) {
    keys.swallow_text = false;
    return;
  }
  if (keys.pending) {
    keys.pending = false;
    push(keys, translate_key(keys.scancode, keys.sym, keys.mod, text));
    return;
  }
  // Plain typing. An input method may hand over several characters at once;
  // those outside ASCII have no key on the PC and are left out.
  for (const char* p = text; *p; ++p) push(keys, keymap::key_for_char(*p));
}

void feed_other(KeyAssembler& keys) {
  if (!keys.pending) return;
  keys.pending = false;
  push(keys, translate_key(keys.scancode, keys.sym, keys.mod, nullptr));
  // Should the text of that press still arrive, it is not a second key.
  keys.swallow_text = true;
}

bool take_key(KeyAssembler& keys, uint16_t& code) {
  if (keys.count == 0) return false;
  code = keys.out[0];
  for (int i = 1; i < keys.count; ++i) keys.out[i - 1] = keys.out[i];
  --keys.count;
  return true;
}

}  // namespace sdl_keys
