/*
 * Turns characters, keypad labels, function key numbers and named keys into 16-bit BIOS key codes,
 * with the scan code in the high byte and the character in the low one. The table of printable
 * ASCII serves key_for_char, ctrl_key and alt_key by way of scan_for_char; the keypad, function
 * and named keys have small tables of their own. Nothing here keeps state between calls.
 */
#include "platform/keymap.h"

#include <cstddef>

#include "platform/keys.h"

namespace keymap {

namespace {

// Scan codes of the printable ASCII characters, 0x20..0x7E, on a US keyboard.
// Shifted characters share the scan code of their key.
constexpr uint8_t SCAN_OF_PRINTABLE[95] = {
    0x39,                                                        // ' '
    0x02,                                                        // !
    0x28,                                                        // "
    0x04,                                                        // #
    0x05,                                                        // $
    0x06,                                                        // %
    0x08,                                                        // &
    0x28,                                                        // '
    0x0A,                                                        // (
    0x0B,                                                        // )
    0x09,                                                        // *
    0x0D,                                                        // +
    0x33,                                                        // ,
    0x0C,                                                        // -
    0x34,                                                        // .
    0x35,                                                        // /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0..9
    0x27,                                                        // :
    0x27,                                                        // ;
    0x33,                                                        // <
    0x0D,                                                        // =
    0x34,                                                        // >
    0x35,                                                        // ?
    0x03,                                                        // @
    // A..Z
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10,
    0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    0x1A,  // [
    0x2B,  // backslash
    0x1B,  // ]
    0x07,  // ^
    0x0C,  // _
    0x29,  // `
    // a..z
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10,
    0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    0x1A,  // {
    0x2B,  // |
    0x1B,  // }
    0x29,  // ~
};
// Ties the table's 95 entries to the range that scan_for_char accepts; the two must change
// together.
static_assert(sizeof SCAN_OF_PRINTABLE == 0x7F - 0x20);

// Compares plain ASCII ranges, so the answer does not depend on the locale as isalpha's would.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

uint8_t scan_for_char(char c) {
  // Whether char is signed differs between systems; as unsigned, bytes from 0x80 up fail the upper
  // bound everywhere.
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x20 && u < 0x7F ? SCAN_OF_PRINTABLE[u - 0x20] : 0;
}

uint16_t key_for_char(char c) {
  uint8_t scan = scan_for_char(c);
  // A scan code of 0 means no key, so the character is never returned on its own. For '?' the
  // table gives 0x35, and 0x35 << 8 | 0x3F makes 0x353F.
  return scan ? uint16_t(scan << 8 | static_cast<unsigned char>(c)) : 0;
}

uint16_t ctrl_key(char c) {
  if (!is_letter(c)) return 0;
  // The low five bits of a letter are its place in the alphabet in either case: 'C' (0x43) and 'c'
  // (0x63) both leave 3, so both give 0x2E03.
  return uint16_t(scan_for_char(c) << 8 | (c & 0x1F));
}

uint16_t alt_key(char c) {
  // The BIOS gives Alt with the top row its own scan codes, 0x78 onwards,
  // so that they cannot be mistaken for the plain digits.
  if (c >= '1' && c <= '9') return uint16_t((0x78 + (c - '1')) << 8);
  // On the top row 0 comes after 9, so its code follows the 0x80 of Alt-9 and does not precede
  // Alt-1.
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  if (!is_letter(c)) return 0;
  // The empty low byte is what tells Alt-S (0x1F00) from a typed s (0x1F73).
  return uint16_t(scan_for_char(c) << 8);
}

uint16_t keypad_key(char label, bool numlock) {
  struct Pad {
    char label;
    uint8_t scan;
    uint16_t cursor;  // the key's meaning with NumLock off
  };
  // The scan codes cannot be computed from the labels: they run by rows from the top and leave out
  // 0x4A and 0x4E, which named_key gives to the keypad's minus and plus.
  static constexpr Pad PADS[] = {
      {'7', 0x47, key::HOME}, {'8', 0x48, key::UP},    {'9', 0x49, key::PGUP}, {'4', 0x4B, key::LEFT},
      {'5', 0x4C, 0x4C00},    {'6', 0x4D, key::RIGHT}, {'1', 0x4F, key::END},  {'2', 0x50, key::DOWN},
      {'3', 0x51, key::PGDN}, {'0', 0x52, key::INS},   {'.', 0x53, key::DEL},
  };
  for (const Pad& pad : PADS)
    if (pad.label == label) return numlock ? uint16_t(pad.scan << 8 | uint8_t(label)) : pad.cursor;
  // Reached only when no label matched. A match on '5' returns 0x4C35 with NumLock on and 0x4C00,
  // a scan code without a character, with it off.
  return 0;
}

Modifier modifier_of(bool shift, bool ctrl, bool alt) {
  return alt ? ALT : ctrl ? CTRL : shift ? SHIFT : PLAIN;
}

uint16_t function_key(int n, Modifier modifier) {
  if (n < 1 || n > 12) return 0;
  // F1..F10 sit in four runs of ten scan codes; F11 and F12 came later and
  // have theirs in pairs after 0x85.
  static constexpr uint8_t FIRST_OF_TEN[] = {0x3B, 0x54, 0x5E, 0x68};
  // Modifier indexes both tables, so their entries must stay in the order PLAIN, SHIFT, CTRL, ALT.
  static constexpr uint8_t FIRST_OF_TWO[] = {0x85, 0x87, 0x89, 0x8B};
  // Ctrl-F3 is 0x5E + 3 - 1 = 0x60, and Alt-F12 is 0x8B + 12 - 11 = 0x8C.
  uint8_t scan = n <= 10 ? uint8_t(FIRST_OF_TEN[modifier] + n - 1) : uint8_t(FIRST_OF_TWO[modifier] + n - 11);
  return uint16_t(scan << 8);
}

// The parameter does not hide the namespace of the same name: before :: the language looks up only
// namespaces, types and templates whose specializations are types.
uint16_t named_key(Named key, bool shift, bool ctrl) {
  struct Codes {
    uint16_t plain, ctrl;
  };
  // In the order of Named.
  static constexpr Codes CODES[] = {
      {key::ENTER, 0x1C0A}, {key::ESC, key::ESC},   {key::BACKSPACE, 0x0E7F}, {key::TAB, key::TAB},
      {key::UP, key::UP},   {key::DOWN, key::DOWN}, {key::LEFT, 0x7300},      {key::RIGHT, 0x7400},
      {key::HOME, 0x7700},  {key::END, 0x7500},     {key::PGUP, 0x8400},      {key::PGDN, 0x7600},
      {key::INS, key::INS}, {key::DEL, key::DEL},   {0x352F, 0x352F},         {0x372A, 0x372A},
      {0x4A2D, 0x4A2D},     {0x4E2B, 0x4E2B},
  };
  // Stops the build when Named and the rows differ in number, as long as PAD_PLUS stays last. Rows
  // in the wrong order would pass.
  static_assert(sizeof CODES / sizeof CODES[0] == size_t(Named::PAD_PLUS) + 1);
  // Tested before Ctrl, so Ctrl-Shift-Tab gives the Shift-Tab code too.
  if (key == Named::TAB && shift) return 0x0F00;
  const Codes& codes = CODES[size_t(key)];
  return ctrl ? codes.ctrl : codes.plain;
}

}  // namespace keymap
