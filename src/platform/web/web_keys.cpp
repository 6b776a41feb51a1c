#include "platform/web/web_keys.h"

#include <cstring>

namespace web_keys {
namespace {

// A key without a character: its code alone, with Shift, with Ctrl, with Alt
// (what the BIOS keyboard service hands out for the gray keys and F-keys).
struct NamedKey {
  const char* name;  // KeyboardEvent.code, which equals KeyboardEvent.key for these
  uint16_t plain, shift, ctrl, alt;
};

constexpr NamedKey NAMED[] = {
    {"Escape", 0x011B, 0x011B, 0x011B, 0x0100},
    {"Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {"Tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
    {"Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {"F1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {"F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {"F3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {"F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {"F5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {"F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {"F7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {"F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {"F9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {"F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {"F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    {"Insert", 0x5200, 0x5200, 0x9200, 0xA200},
    {"Delete", 0x5300, 0x5300, 0x9300, 0xA300},
    {"Home", 0x4700, 0x4700, 0x7700, 0x9700},
    {"End", 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {"PageUp", 0x4900, 0x4900, 0x8400, 0x9900},
    {"PageDown", 0x5100, 0x5100, 0x7600, 0xA100},
    {"ArrowUp", 0x4800, 0x4800, 0x8D00, 0x9800},
    {"ArrowDown", 0x5000, 0x5000, 0x9100, 0xA000},
    {"ArrowLeft", 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {"ArrowRight", 0x4D00, 0x4D00, 0x7400, 0x9D00},
    // Keypad 5 with NumLock off: the browser calls it "Clear".
    {"Clear", 0x4C00, 0x4C00, 0x8F00, 0x4C00},
};

const NamedKey* find_named(const char* name) {
  for (const NamedKey& k : NAMED)
    if (std::strcmp(k.name, name) == 0) return &k;
  return nullptr;
}

uint16_t pick(const NamedKey& k, unsigned mods) {
  if (mods & ALT) return k.alt;
  if (mods & CTRL) return k.ctrl;
  if (mods & SHIFT) return k.shift;
  return k.plain;
}

// Scan code of the US key that types an ASCII character; 0 for none.
uint8_t us_scan(char c) {
  static const char* const rows[] = {
      // scan 0x02.. : digits row, then its shifted forms at the same offsets
      "1234567890-=", "!@#$%^&*()_+",
  };
  for (const char* row : rows)
    if (const char* p = std::strchr(row, c); p && c) return uint8_t(0x02 + (p - row));
  static const struct {
    const char *plain, *shifted;
    uint8_t first;
  } letter_rows[] = {
      {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
  };
  for (const auto& r : letter_rows) {
    if (!c) break;
    if (const char* p = std::strchr(r.plain, c)) return uint8_t(r.first + (p - r.plain));
    if (const char* p = std::strchr(r.shifted, c)) return uint8_t(r.first + (p - r.shifted));
  }
  if (c == ' ') return 0x39;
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
      {"Minus", '-'},     {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'},
      {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'},   {"Backslash", '\\'},
      {"Comma", ','},     {"Period", '.'}, {"Slash", '/'},       {"Space", ' '},
  };
  for (const auto& p : punct)
    if (std::strcmp(p.code, code) == 0) return p.c;
  return 0;
}

// Keypad keys: the scan code they share with the gray key of the same place.
struct PadKey {
  const char* code;
  uint8_t scan;
};
constexpr PadKey PAD[] = {
    {"Numpad7", 0x47}, {"Numpad8", 0x48},        {"Numpad9", 0x49},        {"Numpad4", 0x4B},
    {"Numpad5", 0x4C}, {"Numpad6", 0x4D},        {"Numpad1", 0x4F},        {"Numpad2", 0x50},
    {"Numpad3", 0x51}, {"Numpad0", 0x52},        {"NumpadDecimal", 0x53},  {"NumpadDivide", 0x35},
    {"NumpadMultiply", 0x37}, {"NumpadSubtract", 0x4A}, {"NumpadAdd", 0x4E},
};

// The one character `key` names, when it is exactly one printable ASCII
// character; 0 otherwise (a name like "Home", a non-ASCII letter, "").
char single_ascii(const char* key) {
  if (key[0] >= 0x20 && key[0] <= 0x7E && key[1] == 0) return key[0];
  return 0;
}

// Ctrl with a character key: the control character of its letter, or the few
// punctuation keys that have one.
uint16_t ctrl_char(char c, uint8_t scan) {
  if (c >= 'a' && c <= 'z') return uint16_t(scan << 8 | (c - 'a' + 1));
  switch (c) {
    case '[': return 0x1A1B;
    case '\\': return 0x2B1C;
    case ']': return 0x1B1D;
    case '-': return 0x0C1F;
    case '2': return 0x0300;
    case '6': return 0x071E;
    default: return 0;
  }
}

// Alt with a character key: the scan code alone; the digit row has codes of
// its own.
uint16_t alt_char(char c, uint8_t scan) {
  if (c >= '1' && c <= '9') return uint16_t((0x78 + (c - '1')) << 8);
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  return uint16_t(scan << 8);
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

uint16_t translate(const char* code, const char* key, unsigned mods) {
  if (!code) code = "";
  if (!key) key = "";
  if (mods & META) return 0;  // the browser's and the desktop's own shortcuts
  // AltGr types the layout's third-level characters; Windows reports it as
  // Ctrl+Alt as well, which must not turn '@' into a shortcut.
  if (mods & ALTGR) mods &= ~(CTRL | ALT);

  if (std::strcmp(code, "NumpadEnter") == 0) return pick(*find_named("Enter"), mods);
  for (const PadKey& p : PAD) {
    if (std::strcmp(code, p.code) != 0) continue;
    // The browser applies NumLock: a digit or point when it is on, the
    // navigation key's name when it is off.
    if (char c = single_ascii(key)) return uint16_t(p.scan << 8 | uint8_t(c));
    if (const NamedKey* k = find_named(key)) return pick(*k, mods);
    return 0;
  }

  if (const NamedKey* k = find_named(code)) return pick(*k, mods);
  if (!code[0])
    if (const NamedKey* k = find_named(key)) return pick(*k, mods);

  // Character keys. Ctrl and Alt combinations follow the layout's letter,
  // falling back to the key's US letter where the layout gives none (another
  // script, or the Option characters of a Mac).
  char c = single_ascii(key);
  if (c == ' ' || std::strcmp(code, "Space") == 0) return 0x3920;
  if (mods & (CTRL | ALT)) {
    char base = lower(c);
    if (!base || !us_scan(base)) base = us_char_of_code(code);
    uint8_t scan = base ? us_scan(base) : 0;
    if (!scan) return 0;
    return (mods & ALT) ? alt_char(base, scan) : ctrl_char(base, scan);
  }
  if (!c) return 0;
  uint8_t scan = us_scan(c);
  return scan ? uint16_t(scan << 8 | uint8_t(c)) : 0;
}

}  // namespace web_keys
