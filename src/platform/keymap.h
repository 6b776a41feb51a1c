// What the keys of a US keyboard deliver as BIOS key codes. One table for
// every backend and for the replay's key scripts, so a character typed in a
// window and the same character in a script reach the game as the same code.
#pragma once

#include <cstdint>

namespace keymap {

// The code the key that types c gives, shift included ('a' 0x1E61, 'A'
// 0x1E41, '!' 0x0221, ' ' 0x3920). 0 when no key of a US keyboard types c
// (control characters, bytes above 0x7E).
uint16_t key_for_char(char c);

// The scan code of the key that types c, 0 when there is none.
uint8_t scan_for_char(char c);

// Ctrl with a letter: the letter's scan code and its control character
// (Ctrl-X 0x2D18). 0 when c is not a letter.
uint16_t ctrl_key(char c);

// Alt with a letter, digit, '-' or '=': scan code only (Alt-X 0x2D00, Alt-1
// 0x7800). 0 for other characters.
uint16_t alt_key(char c);

// The keypad keys as the BIOS reports them, numbered by their label: '0'..'9'
// and '.'. With NumLock on they type their character (KP7 0x4737), with it
// off they act as the cursor keys printed beside the digit (KP7 Home 0x4700).
// 0 for any other label.
uint16_t keypad_key(char label, bool numlock);

enum Modifier { PLAIN, SHIFT, CTRL, ALT };

// The one modifier that counts when several are held: Alt, then Ctrl, then
// Shift, as the BIOS has it.
Modifier modifier_of(bool shift, bool ctrl, bool alt);

// F1..F12 alone and with one modifier (Shift-F1 0x5400, Ctrl-F1 0x5E00,
// Alt-F1 0x6800). 0 when n is outside 1..12.
uint16_t function_key(int n, Modifier modifier);

// Keys that mean the same on every layout, which a backend finds by their
// place rather than by what they type. The keypad's Enter is ENTER; its
// operators type their character whatever NumLock says.
enum class Named {
  ENTER,
  ESC,
  BACKSPACE,
  TAB,
  UP,
  DOWN,
  LEFT,
  RIGHT,
  HOME,
  END,
  PGUP,
  PGDN,
  INS,
  DEL,
  PAD_SLASH,
  PAD_STAR,
  PAD_MINUS,
  PAD_PLUS,
};

// Alone and with Ctrl (Ctrl-Enter 0x1C0A, Ctrl-Left 0x7300); Shift and Alt
// leave them as they are, Shift-Tab (0x0F00) aside.
uint16_t named_key(Named key, bool shift, bool ctrl);

}  // namespace keymap
