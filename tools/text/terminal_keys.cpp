/*
 * Turns the bytes at the front of a terminal's input into one game key code and the number of
 * bytes it took. The first byte picks the branch in decode: plain and control characters are
 * settled there, while Esc [ goes on to decode_csi, which gathers up to two numbers and passes the
 * final byte to letter_key or tilde_key. Nothing is remembered between calls, so the caller keeps
 * the bytes, removes those taken and asks again with more, or with complete set.
 */
#include "terminal_keys.h"

#include <cctype>

#include "platform/keymap.h"
#include "platform/keys.h"

namespace terminal_keys {

namespace {

using keymap::Modifier;
using keymap::Named;

constexpr char ESC = 0x1B;

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4).
Modifier modifier_of(int parameter) {
  // A missing parameter (0) and 1 both mean no modifier; 6 gives bits 5, Shift with Ctrl.
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return keymap::modifier_of(bits & 1, bits & 4, bits & 2);
}

uint16_t named(Named key, int modifier_parameter) {
  const Modifier m = modifier_of(modifier_parameter);
  return keymap::named_key(key, m == keymap::SHIFT, m == keymap::CTRL);
}

// The letter after CSI or SS3: cursor keys, Home and End, F1..F4.
uint16_t letter_key(char c, int modifier_parameter) {
  switch (c) {
    case 'A':
      return named(Named::UP, modifier_parameter);
    case 'B':
      return named(Named::DOWN, modifier_parameter);
    case 'C':
      return named(Named::RIGHT, modifier_parameter);
    case 'D':
      return named(Named::LEFT, modifier_parameter);
    case 'H':
      return named(Named::HOME, modifier_parameter);
    case 'F':
      return named(Named::END, modifier_parameter);
    case 'M':
      return named(Named::ENTER, modifier_parameter);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return keymap::function_key(c - 'P' + 1, modifier_of(modifier_parameter));
    default:
      return 0;
  }
}

// CSI n ~ : the editing keys and the function keys by number.
uint16_t tilde_key(int n, int modifier_parameter) {
  switch (n) {
    case 1:
    case 7:
      return named(Named::HOME, modifier_parameter);
    case 2:
      return named(Named::INS, modifier_parameter);
    case 3:
      return named(Named::DEL, modifier_parameter);
    case 4:
    case 8:
      return named(Named::END, modifier_parameter);
    case 5:
      return named(Named::PGUP, modifier_parameter);
    case 6:
      return named(Named::PGDN, modifier_parameter);
    default:
      break;
  }
  // The numbers skip 16 and 22, so the position gives the key: 17 is at index 5, hence F6.
  static const int function_numbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int f = 0; f < 12; ++f)
    if (function_numbers[f] == n) return keymap::function_key(f + 1, modifier_of(modifier_parameter));
  return 0;
}

// ESC [ ... : parameters, then one final byte.
size_t decode_csi(const char* bytes, size_t size, bool complete, uint16_t& code) {
  // The Linux console's F1..F5: ESC [ [ A .. E.
  if (size >= 3 && bytes[2] == '[') {
    if (size < 4) return complete ? (code = 0, size) : 0;
    code = bytes[3] >= 'A' && bytes[3] <= 'E' ? keymap::function_key(bytes[3] - 'A' + 1, keymap::PLAIN) : 0;
    return 4;
  }
  int parameters[2] = {0, 0};
  int count = 0;
  for (size_t i = 2; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (std::isdigit(c)) {
      if (count == 0) count = 1;
      // Digits stop counting once the value reaches 1000, so a long run of them cannot overflow;
      // parameters after the second are passed over.
      if (count <= 2 && parameters[count - 1] < 1000)
        parameters[count - 1] = parameters[count - 1] * 10 + (c - '0');
    } else if (c == ';') {
      count = count == 0 ? 2 : count + 1;
    } else if (c >= 0x40 && c <= 0x7E) {
      // ESC [ 1 ; 5 C arrives here with parameters 1 and 5: Right with Ctrl, six bytes taken.
      code = c == '~' ? tilde_key(parameters[0], parameters[1]) : letter_key(char(c), parameters[1]);
      return i + 1;
    } else if (c < 0x20 || c > 0x3F) {
      code = 0;  // not a sequence after all
      // The offending byte is not taken, so it starts the next key.
      return i;
    }
  }
  if (!complete) return 0;
  code = 0;
  return size;
}

}  // namespace

// With complete set and size above 0 at least one byte is taken, so a caller's loop moves on.
size_t decode(const char* bytes, size_t size, bool complete, uint16_t& code) {
  code = 0;
  if (size == 0) return 0;
  const unsigned char b = static_cast<unsigned char>(bytes[0]);
  if (b == ESC) {
    if (size == 1) {
      if (!complete) return 0;
      code = key::ESC;
      return 1;
    }
    if (bytes[1] == '[') return decode_csi(bytes, size, complete, code);
    if (bytes[1] == 'O') {
      if (size == 2) {
        if (!complete) return 0;
        code = keymap::alt_key('o');
        return 2;
      }
      code = letter_key(bytes[2], 0);
      return 3;
    }
    // Esc and a character: what a terminal sends for Alt with it.
    if (uint16_t alt = keymap::alt_key(char(std::tolower(static_cast<unsigned char>(bytes[1]))))) {
      code = alt;
      return 2;
    }
    // Only the Esc is taken; the byte after it is decoded by the next call.
    code = key::ESC;
    return 1;
  }
  if (b == '\r') {
    code = key::ENTER;
    return size >= 2 && bytes[1] == '\n' ? 2 : 1;
  }
  if (b == '\n') {
    code = key::ENTER;
    return 1;
  }
  if (b == 0x7F || b == 0x08) {
    code = key::BACKSPACE;
    return 1;
  }
  if (b == '\t') {
    code = key::TAB;
    return 1;
  }
  // Backspace, Tab and Enter share codes with Ctrl+H, I, J and M, so they must be tested before
  // this range.
  if (b >= 0x01 && b <= 0x1A) {
    code = keymap::ctrl_key(char('a' + b - 1));
    return 1;
  }
  if (b < 0x20) return 1;
  if (b < 0x7F) {
    code = keymap::key_for_char(char(b));
    return 1;
  }
  // A character of UTF-8 beyond ASCII: its lead byte and what follows it.
  size_t length = 1;
  while (length < size && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) ++length;
  // code stays 0: a two-byte letter is dropped whole, not read as two keys.
  return length;
}

}  // namespace terminal_keys
