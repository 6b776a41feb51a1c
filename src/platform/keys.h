// BIOS key codes: scan code in the high byte, character in the low byte.
#pragma once

#include <cstdint>

namespace key {
constexpr uint16_t ENTER = 0x1C0D;
constexpr uint16_t ESC = 0x011B;
constexpr uint16_t BACKSPACE = 0x0E08;
constexpr uint16_t TAB = 0x0F09;
constexpr uint16_t SPACE = 0x3920;
constexpr uint16_t CTRL_X = 0x2D18;
constexpr uint16_t CTRL_Z = 0x2C1A;
constexpr uint16_t ALT_X = 0x2D00;
constexpr uint16_t INS = 0x5200;
constexpr uint16_t DEL = 0x5300;
constexpr uint16_t HOME = 0x4700;
constexpr uint16_t END = 0x4F00;
constexpr uint16_t PGUP = 0x4900;
constexpr uint16_t PGDN = 0x5100;
constexpr uint16_t UP = 0x4800;
constexpr uint16_t DOWN = 0x5000;
constexpr uint16_t LEFT = 0x4B00;
constexpr uint16_t RIGHT = 0x4D00;
constexpr uint16_t F1 = 0x3B00;
constexpr uint16_t F2 = 0x3C00;
constexpr uint16_t F3 = 0x3D00;
constexpr uint16_t F4 = 0x3E00;
constexpr uint16_t F5 = 0x3F00;
constexpr uint16_t F6 = 0x4000;
constexpr uint16_t F7 = 0x4100;
constexpr uint16_t F8 = 0x4200;
constexpr uint16_t F9 = 0x4300;
constexpr uint16_t F10 = 0x4400;
constexpr uint16_t F11 = 0x8500;
constexpr uint16_t F12 = 0x8600;
// No keyboard gives this scan code: new game files are waiting (platform.h,
// take_reloads). Only the key loop and the title ever see it.
constexpr uint16_t RELOAD = 0xFE00;
// Nor this one: a file or folder was dropped on the window (platform.h,
// take_drops). Only the shelf of games sees it.
constexpr uint16_t DROP = 0xFD00;

constexpr uint8_t scan(uint16_t code) { return uint8_t(code >> 8); }
constexpr uint8_t chr(uint16_t code) { return uint8_t(code & 0xFF); }

// The exit keys, one test for the game loop and every menu (which opens the
// exit confirmation or closes the menu): F10, Ctrl-X, the Esc key's scan
// code, Alt-X, or any key without a scan code.
constexpr bool is_exit_key(uint16_t code) {
  return scan(code) == 0x44 || chr(code) == 0x18 || scan(code) == 0x01 ||
         (chr(code) == 0 && scan(code) == 0x2D) || scan(code) == 0;
}
}  // namespace key
