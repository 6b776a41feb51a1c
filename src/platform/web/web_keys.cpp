#include "platform/web/web_keys.h"

#include <cstring>

#include "platform/keymap.h"

// The codes themselves come from the shared US key map (keymap.h), as for the
// desktop game and the key scripts; what is decided here is which of them a
// browser event means.
namespace web_keys {
namespace {

// Keys that mean the same on every layout, found by their place.
struct NamedKey {
  const char* name;  // KeyboardEvent.code, which equals KeyboardEvent.key for these
  keymap::Named key;
};

constexpr NamedKey NAMED[] = {
    {"Enter", keymap::Named::ENTER},
    {"NumpadEnter", keymap::Named::ENTER},
    {"Escape", keymap::Named::ESC},
    {"Backspace", keymap::Named::BACKSPACE},
    {"Tab", keymap::Named::TAB},
    {"ArrowUp", keymap::Named::UP},
    {"ArrowDown", keymap::Named::DOWN},
    {"ArrowLeft", keymap::Named::LEFT},
    {"ArrowRight", keymap::Named::RIGHT},
    {"Home", keymap::Named::HOME},
    {"End", keymap::Named::END},
    {"PageUp", keymap::Named::PGUP},
    {"PageDown", keymap::Named::PGDN},
    {"Insert", keymap::Named::INS},
    {"Delete", keymap::Named::DEL},
    {"NumpadDivide", keymap::Named::PAD_SLASH},
    {"NumpadMultiply", keymap::Named::PAD_STAR},
    {"NumpadSubtract", keymap::Named::PAD_MINUS},
    {"NumpadAdd", keymap::Named::PAD_PLUS},
};

const NamedKey* find_named(const char* name) {
  for (const NamedKey& k : NAMED)
    if (std::strcmp(k.name, name) == 0) return &k;
  return nullptr;
}

// "F1".."F12" -> 1..12; 0 for any other name.
int function_number(const char* name) {
  if (name[0] != 'F' || name[1] < '1' || name[1] > '9') return 0;
  int n = name[1] - '0';
  if (name[2] == 0) return n;
  if (n == 1 && name[2] >= '0' && name[2] <= '2' && name[3] == 0) return 10 + (name[2] - '0');
  return 0;
}

// The unshifted US character of a physical character key ("KeyQ" -> 'q').
char us_char_of_code(const char* code) {
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
    return char(code[3] - 'A' + 'a');
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6]) return code[5];
  static const struct {
    const char* code;
    char c;
  } punct[] = {
      {"Minus", '-'},     {"Equal", '='},  {"BracketLeft", '['}, {"BracketRight", ']'},
      {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'},   {"Backslash", '\\'},
      {"Comma", ','},     {"Period", '.'}, {"Slash", '/'},       {"Space", ' '},
  };
  for (const auto& p : punct)
    if (std::strcmp(p.code, code) == 0) return p.c;
  return 0;
}

// The label of a keypad key that NumLock switches ("Numpad7" -> '7',
// "NumpadDecimal" -> '.'); 0 for the others.
char keypad_label(const char* code) {
  if (std::strncmp(code, "Numpad", 6) != 0) return 0;
  if (code[6] >= '0' && code[6] <= '9' && !code[7]) return code[6];
  if (std::strcmp(code + 6, "Decimal") == 0) return '.';
  return 0;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The one character `key` names, when it is exactly one printable ASCII
// character; 0 otherwise (a name like "Home", a non-ASCII letter, "").
char single_ascii(const char* key) {
  if (key[0] >= 0x20 && key[0] <= 0x7E && key[1] == 0) return key[0];
  return 0;
}

}  // namespace

uint16_t translate(const char* code, const char* key, unsigned mods) {
  if (!code) code = "";
  if (!key) key = "";
  if (mods & META) return 0;  // the browser's and the desktop's own shortcuts
  // AltGr types the layout's third-level characters; Windows reports it as
  // Ctrl+Alt as well, which must not turn '@' into a shortcut.
  if (mods & ALTGR) mods &= ~(CTRL | ALT);
  bool shift = mods & SHIFT, ctrl = mods & CTRL, alt = mods & ALT;
  char c = single_ascii(key);

  // The browser applies NumLock (and Shift, which turns the keypad the other
  // way): the key's character when it types one, a cursor key's name when not.
  if (char label = keypad_label(code)) return keymap::keypad_key(label, c != 0);

  const char* name = code[0] ? code : key;  // a made-up event may carry no code
  if (int n = function_number(name)) return keymap::function_key(n, keymap::modifier_of(shift, ctrl, alt));
  if (const NamedKey* k = find_named(name)) return keymap::named_key(k->key, shift, ctrl);

  // Character keys. Ctrl and Alt combinations follow the layout's letter,
  // falling back to the key's US letter where the layout gives none (another
  // script, or the Option symbols of a Mac).
  char own = us_char_of_code(code);
  if (alt) {
    if (uint16_t a = keymap::alt_key(lower(c))) return a;
    // A character other than the key's own was typed with Alt (Option+L is
    // '@' on a German Mac): it is that character.
    if (c && c != own) return keymap::key_for_char(c);
    return c ? 0 : keymap::alt_key(own);
  }
  if (ctrl) {
    if (uint16_t k = keymap::ctrl_key(c)) return k;
    return c ? 0 : keymap::ctrl_key(own);
  }
  return c ? keymap::key_for_char(c) : 0;
}

}  // namespace web_keys
