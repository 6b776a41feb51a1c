#include "platform/web/web_keys.h"

#include <cstring>

#include "platform/keymap.h"
#include "platform/keys.h"

// The codes themselves come from the shared US key map (keymap.h), as for the
// desktop game and the key scripts; what is decided here is which of them a
// browser event means.
namespace web_keys {
namespace {

// Keys without a character that the key map has no table for: the code alone,
// with Shift, with Ctrl, with Alt, as the BIOS keyboard service gives them.
struct NamedKey {
  const char* name;  // KeyboardEvent.code, which equals KeyboardEvent.key for these
  uint16_t plain, shift, ctrl, alt;
};

constexpr NamedKey NAMED[] = {
    {"Escape", key::ESC, key::ESC, key::ESC, 0x0100},
    {"Backspace", key::BACKSPACE, key::BACKSPACE, 0x0E7F, 0x0E00},
    {"Tab", key::TAB, 0x0F00, 0x9400, 0xA500},
    {"Enter", key::ENTER, key::ENTER, 0x1C0A, 0x1C00},
    {"Insert", key::INS, key::INS, 0x9200, 0xA200},
    {"Delete", key::DEL, key::DEL, 0x9300, 0xA300},
    {"Home", key::HOME, key::HOME, 0x7700, 0x9700},
    {"End", key::END, key::END, 0x7500, 0x9F00},
    {"PageUp", key::PGUP, key::PGUP, 0x8400, 0x9900},
    {"PageDown", key::PGDN, key::PGDN, 0x7600, 0xA100},
    {"ArrowUp", key::UP, key::UP, 0x8D00, 0x9800},
    {"ArrowDown", key::DOWN, key::DOWN, 0x9100, 0xA000},
    {"ArrowLeft", key::LEFT, key::LEFT, 0x7300, 0x9B00},
    {"ArrowRight", key::RIGHT, key::RIGHT, 0x7400, 0x9D00},
    // Keypad 5 with NumLock off: the browser calls it "Clear".
    {"Clear", 0x4C00, 0x4C00, 0x8F00, 0x4C00},
};

const NamedKey* find_named(const char* name) {
  for (const NamedKey& k : NAMED)
    if (std::strcmp(k.name, name) == 0) return &k;
  return nullptr;
}

keymap::Modifier modifier_of(unsigned mods) {
  if (mods & ALT) return keymap::ALT;
  if (mods & CTRL) return keymap::CTRL;
  if (mods & SHIFT) return keymap::SHIFT;
  return keymap::PLAIN;
}

uint16_t pick(const NamedKey& k, unsigned mods) {
  switch (modifier_of(mods)) {
    case keymap::ALT: return k.alt;
    case keymap::CTRL: return k.ctrl;
    case keymap::SHIFT: return k.shift;
    default: return k.plain;
  }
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
      {"Comma", ','},     {"Period", '.'}, {"Slash", '/'},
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
  char c = single_ascii(key);

  if (std::strcmp(code, "NumpadEnter") == 0) return pick(*find_named("Enter"), mods);
  if (char label = keypad_label(code)) {
    // The browser applies NumLock: the key's own character when it is on
    // (the layout's decimal separator for the point), the name of the cursor
    // key when it is off.
    if (c) return c == label ? keymap::keypad_key(label, true) : keymap::key_for_char(c);
    if (mods & (CTRL | ALT))
      if (const NamedKey* k = find_named(key)) return pick(*k, mods);
    return find_named(key) ? keymap::keypad_key(label, false) : 0;
  }

  const char* name = code[0] ? code : key;  // a made-up event may carry no code
  if (int n = function_number(name)) return keymap::function_key(n, modifier_of(mods));
  if (const NamedKey* k = find_named(name)) return pick(*k, mods);

  // Character keys. Ctrl and Alt combinations follow the layout's letter,
  // falling back to the key's US letter where the layout gives none (another
  // script, or the Option characters of a Mac).
  if (c == ' ' || std::strcmp(code, "Space") == 0) return key::SPACE;
  if (mods & (CTRL | ALT)) {
    char base = c;
    if (!base || !(mods & ALT ? keymap::alt_key(base) : keymap::ctrl_key(base))) base = us_char_of_code(code);
    if (!base) return 0;
    return (mods & ALT) ? keymap::alt_key(base) : keymap::ctrl_key(base);
  }
  return c ? keymap::key_for_char(c) : 0;
}

}  // namespace web_keys
