// The browser backend's key translation: what KeyboardEvent.code and .key,
// with the modifiers, become as BIOS key codes.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace web_keys;

struct Case {
  const char* code;
  const char* key;
  unsigned mods;
  uint16_t bios;
};

std::string describe(const Case& c) {
  char text[120];
  std::snprintf(text, sizeof text, "code=\"%s\" key=\"%s\" mods=%u", c.code, c.key, c.mods);
  return text;
}

void expect_all(const std::initializer_list<Case>& cases) {
  for (const Case& c : cases) {
    uint16_t got = translate(c.code, c.key, c.mods);
    EXPECT_EQ(got, c.bios) << describe(c) << std::hex << " gave 0x" << got << ", want 0x" << c.bios;
  }
}

TEST(WebKeys, CharactersCarryTheirUsScanCode) {
  expect_all({
      {"KeyA", "a", 0, 0x1E61},
      {"KeyA", "A", SHIFT, 0x1E41},
      {"KeyQ", "q", 0, 0x1071},
      {"KeyZ", "z", 0, 0x2C7A},
      {"KeyM", "M", SHIFT, 0x324D},
      {"KeyP", "p", 0, 0x1970},
      {"Digit1", "1", 0, 0x0231},
      {"Digit0", "0", 0, 0x0B30},
      {"Digit1", "!", SHIFT, 0x0221},
      {"Digit2", "@", SHIFT, 0x0340},
      {"Minus", "_", SHIFT, 0x0C5F},
      {"Equal", "=", 0, 0x0D3D},
      {"BracketLeft", "{", SHIFT, 0x1A7B},
      {"Backquote", "~", SHIFT, 0x297E},
      {"Backslash", "\\", 0, 0x2B5C},
      {"Quote", "\"", SHIFT, 0x2822},
      {"Semicolon", ";", 0, 0x273B},
      {"Comma", ",", 0, 0x332C},
      {"Period", ">", SHIFT, 0x343E},
      {"Slash", "?", SHIFT, 0x353F},
      {"Space", " ", 0, 0x3920},
      {"Space", " ", SHIFT, 0x3920},
  });
}

// The character follows the layout; its scan code is that of the US key that
// types it, as for the desktop game.
TEST(WebKeys, LayoutDecidesTheCharacter) {
  expect_all({
      {"KeyY", "z", 0, 0x2C7A},                   // German: z where US has y
      {"KeyQ", "a", 0, 0x1E61},                   // French: a where US has q
      {"KeyQ", "@", CTRL | ALT | ALTGR, 0x0340},  // AltGr+Q on a German keyboard
      {"Digit7", "/", SHIFT, 0x352F},             // German Shift+7
      {"KeyY", "z", CTRL, 0x2C1A},                // Ctrl follows the layout's letter
      {"KeyX", "\xd1\x87", CTRL, 0x2D18},         // Cyrillic layout: Ctrl-X by the key's place
      {"KeyX", "\xe2\x89\x88", ALT, 0x2D00},      // Option+X on a Mac types a symbol
  });
}

TEST(WebKeys, NoKeyForTheGame) {
  expect_all({
      {"ShiftLeft", "Shift", SHIFT, 0},
      {"ControlLeft", "Control", CTRL, 0},
      {"AltLeft", "Alt", ALT, 0},
      {"CapsLock", "CapsLock", 0, 0},
      {"NumLock", "NumLock", 0, 0},
      {"Quote", "Dead", 0, 0},
      {"KeyE", "\xc3\xa9", 0, 0},  // an accented letter: not in the game's letter set
      {"KeyC", "c", META, 0},      // the desktop's own shortcuts
      {"Digit1", "1", CTRL, 0},    // Ctrl with a digit other than 2 and 6
      {"", "", 0, 0},
      {"Unidentified", "Unidentified", 0, 0},
  });
}

TEST(WebKeys, NamedKeysWithModifiers) {
  expect_all({
      {"Enter", "Enter", 0, 0x1C0D},
      {"Enter", "Enter", CTRL, 0x1C0A},
      {"NumpadEnter", "Enter", 0, 0x1C0D},
      {"Escape", "Escape", 0, 0x011B},
      {"Backspace", "Backspace", 0, 0x0E08},
      {"Backspace", "Backspace", CTRL, 0x0E7F},
      {"Tab", "Tab", 0, 0x0F09},
      {"Tab", "Tab", SHIFT, 0x0F00},
      {"F1", "F1", 0, 0x3B00},
      {"F1", "F1", SHIFT, 0x5400},
      {"F1", "F1", CTRL, 0x5E00},
      {"F1", "F1", ALT, 0x6800},
      {"F5", "F5", 0, 0x3F00},
      {"F10", "F10", 0, 0x4400},
      {"F11", "F11", 0, 0x8500},
      {"F12", "F12", 0, 0x8600},
      {"F12", "F12", ALT, 0x8C00},
      {"Insert", "Insert", 0, 0x5200},
      {"Delete", "Delete", 0, 0x5300},
      {"Home", "Home", 0, 0x4700},
      {"End", "End", 0, 0x4F00},
      {"PageUp", "PageUp", 0, 0x4900},
      {"PageDown", "PageDown", 0, 0x5100},
      {"ArrowUp", "ArrowUp", 0, 0x4800},
      {"ArrowDown", "ArrowDown", SHIFT, 0x5000},
      {"ArrowLeft", "ArrowLeft", 0, 0x4B00},
      {"ArrowRight", "ArrowRight", 0, 0x4D00},
      {"ArrowLeft", "ArrowLeft", CTRL, 0x7300},
      {"Home", "Home", CTRL, 0x7700},
      // Shift and Alt leave these keys as they are, Ctrl changes some
      {"ArrowLeft", "ArrowLeft", ALT, 0x4B00},
      {"ArrowUp", "ArrowUp", CTRL, 0x4800},
      {"Tab", "Tab", CTRL, 0x0F09},
      {"Delete", "Delete", CTRL, 0x5300},
      {"F13", "F13", 0, 0},
      {"", "F10", 0, 0x4400},  // a made-up event without a code
  });
}

TEST(WebKeys, CtrlAndAltCombinations) {
  expect_all({
      {"KeyX", "x", CTRL, 0x2D18},
      {"KeyX", "X", CTRL | SHIFT, 0x2D18},
      {"KeyA", "a", CTRL, 0x1E01},
      {"KeyX", "x", ALT, 0x2D00},
      {"KeyF", "f", ALT, 0x2100},
      {"Digit1", "1", ALT, 0x7800},
      {"Digit0", "0", ALT, 0x8100},
      {"Minus", "-", ALT, 0x8200},
      {"Equal", "=", ALT, 0x8300},
      {"KeyX", "X", ALT | SHIFT, 0x2D00},
      // the shared key map knows Ctrl with letters and Alt with letters, digits, '-' and '=' only
      {"BracketLeft", "[", CTRL, 0},
      {"Digit2", "2", CTRL, 0},
      {"Quote", "'", ALT, 0},
      {"Space", " ", CTRL, 0},
      {"Space", " ", ALT, 0},
      // a character that Alt typed in place of the key's own is that character
      {"Digit1", "!", ALT | SHIFT, 0x0221},
      {"KeyL", "@", ALT, 0x0340},
  });
}

// The browser applies NumLock to .key: digits when it is on, the navigation
// keys when it is off.
TEST(WebKeys, KeypadFollowsNumLock) {
  expect_all({
      {"Numpad7", "7", 0, 0x4737},
      {"Numpad7", "Home", 0, 0x4700},
      {"Numpad8", "8", 0, 0x4838},
      {"Numpad8", "ArrowUp", 0, 0x4800},
      {"Numpad9", "PageUp", 0, 0x4900},
      {"Numpad4", "4", 0, 0x4B34},
      {"Numpad5", "5", 0, 0x4C35},
      {"Numpad5", "Clear", 0, 0x4C00},
      {"Numpad6", "ArrowRight", 0, 0x4D00},
      {"Numpad1", "End", 0, 0x4F00},
      {"Numpad2", "2", 0, 0x5032},
      {"Numpad3", "PageDown", 0, 0x5100},
      {"Numpad0", "0", 0, 0x5230},
      {"Numpad0", "Insert", 0, 0x5200},
      {"NumpadDecimal", ".", 0, 0x532E},
      {"NumpadDecimal", "Delete", 0, 0x5300},
      {"NumpadDecimal", ",", 0, 0x532E},   // a decimal comma is still the keypad's point
      {"Numpad7", "Home", SHIFT, 0x4700},  // Shift with NumLock on: the browser reports Home
      {"Numpad7", "Home", CTRL, 0x4700},
      // the operators type their characters whatever NumLock says
      {"NumpadDivide", "/", 0, 0x352F},
      {"NumpadMultiply", "*", 0, 0x372A},
      {"NumpadSubtract", "-", 0, 0x4A2D},
      {"NumpadAdd", "+", 0, 0x4E2B},
      {"NumpadAdd", "+", CTRL, 0x4E2B},
  });
}

TEST(WebKeys, NullStringsAreEmpty) {
  EXPECT_EQ(translate(nullptr, nullptr, 0), 0);
  EXPECT_EQ(translate(nullptr, "F1", 0), 0x3B00);
}

}  // namespace
