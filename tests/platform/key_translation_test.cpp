/*
 * Feeds made-up SDL key and text events to a KeyAssembler and checks the 16-bit codes it hands
 * back. Key-down events, text events and other events go in through the feed functions, and
 * take_key takes finished codes out in order until it returns false. The table run covers one
 * press at a time on a new assembler, while later tests keep one assembler across several events
 * to check order and late text. The last test goes the other way, from a character to a key code,
 * and needs no events.
 */
#include "platform/sdl/key_translation.h"

#include <gtest/gtest.h>

#include "platform/keymap.h"
#include "platform/keys.h"

using namespace sdl_keys;

namespace {

struct Press {
  const char* what;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  uint16_t mod;
  const char* text;  // the text event that followed, or null
  // The expected code; 0 also stands for a press that must give no key, as with Shift alone.
  uint16_t code;
};

// What one key press gives when SDL's key event and text event are paired.
uint16_t press(const Press& p) {
  // A new assembler for each press keeps a pending key or leftover text of one row out of the
  // next.
  KeyAssembler keys;
  feed_key_down(keys, p.scancode, p.sym, p.mod);
  if (p.text) feed_text(keys, p.text);
  feed_other(keys);  // the key's release
  // Starting at 0 matters because the result of the first take_key is not checked: a press that
  // yields nothing is then compared as 0.
  uint16_t code = 0, extra;
  take_key(keys, code);
  // The key event and its text describe one press, so the queue must be empty now. For "kp7
  // numlock" this catches the "7" being counted once as a key and again as text.
  EXPECT_FALSE(take_key(keys, extra)) << p.what << " gave a second key";
  return code;
}

// The high byte is the scan code and the low byte the character: "a" is 0x1E61, and Shift changes
// only the low byte, giving 0x1E41. Where text arrives, the code follows the character typed and
// not the key's place, so '@' typed with the Q key gives 0x0340. Keys without a character of their
// own, such as Ctrl-Left with 0x7300, have a zero low byte.
const Press PRESSES[] = {
    {"a", SDL_SCANCODE_A, SDLK_a, 0, "a", 0x1E61},
    {"shift a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", 0x1E41},
    {"q", SDL_SCANCODE_Q, SDLK_q, 0, "q", 0x1071},
    {"caps z", SDL_SCANCODE_Z, SDLK_z, KMOD_CAPS, "Z", 0x2C5A},
    // A German layout: the key in the US Y place types z and gets z's code.
    {"layout z", SDL_SCANCODE_Y, SDLK_z, 0, "z", 0x2C7A},
    {"1", SDL_SCANCODE_1, SDLK_1, 0, "1", 0x0231},
    {"0", SDL_SCANCODE_0, SDLK_0, 0, "0", 0x0B30},
    {"shift 1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "!", 0x0221},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ", key::SPACE},
    {"non-ASCII text", SDL_SCANCODE_SEMICOLON, 0xF6, 0, "\xC3\xB6", 0},
    {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, key::ENTER},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, nullptr, key::ENTER},
    {"esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr, key::ESC},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, key::BACKSPACE},
    {"tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, nullptr, key::TAB},
    {"up", SDL_SCANCODE_UP, SDLK_UP, 0, nullptr, key::UP},
    {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NUM, nullptr, key::DOWN},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, nullptr, key::LEFT},
    {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, nullptr, key::RIGHT},
    {"home", SDL_SCANCODE_HOME, SDLK_HOME, 0, nullptr, key::HOME},
    {"end", SDL_SCANCODE_END, SDLK_END, 0, nullptr, key::END},
    {"pgup", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, nullptr, key::PGUP},
    {"del", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, nullptr, key::DEL},
    {"ctrl left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, nullptr, 0x7300},
    // The keypad types its digits as text too; that text must not become a second key.
    {"kp7 numlock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7", 0x4737},
    {"kp0 numlock", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, "0", 0x5230},
    {"kp. numlock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ".", 0x532E},
    {"kp7", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, nullptr, key::HOME},
    {"kp8", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, nullptr, key::UP},
    {"kp3", SDL_SCANCODE_KP_3, SDLK_KP_3, 0, nullptr, key::PGDN},
    {"kp.", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, nullptr, key::DEL},
    {"shift kp7 numlock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM | KMOD_LSHIFT, nullptr, key::HOME},
    {"kp minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, "-", 0x4A2D},
    {"f1", SDL_SCANCODE_F1, SDLK_F1, 0, nullptr, key::F1},
    {"f5", SDL_SCANCODE_F5, SDLK_F5, 0, nullptr, key::F5},
    {"f10", SDL_SCANCODE_F10, SDLK_F10, 0, nullptr, key::F10},
    {"f11", SDL_SCANCODE_F11, SDLK_F11, 0, nullptr, key::F11},
    {"f12", SDL_SCANCODE_F12, SDLK_F12, 0, nullptr, key::F12},
    {"shift f1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, nullptr, 0x5400},
    {"alt f12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, nullptr, 0x8C00},
    {"ctrl x", SDL_SCANCODE_X, SDLK_x, KMOD_LCTRL, nullptr, key::CTRL_X},
    {"ctrl shift x", SDL_SCANCODE_X, SDLK_x, KMOD_LCTRL | KMOD_LSHIFT, nullptr, key::CTRL_X},
    // Alt-X with and without the text some systems send along with it.
    {"alt x", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, nullptr, key::ALT_X},
    {"alt x with text", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "x", key::ALT_X},
    {"alt 1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, "1", 0x7800},
    // AltGr on a German layout: the Q key types '@'.
    {"altgr q", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", 0x0340},
    {"ctrl alt q typing @", SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT, "@", 0x0340},
    {"shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, 0},
};

}  // namespace

TEST(KeyTranslation, EachPressGivesItsBiosCode) {
  for (const Press& p : PRESSES) {
    uint16_t code = press(p);
    EXPECT_EQ(code, p.code) << p.what << ": got 0x" << std::hex << code;
  }
}

// Either Enter key with either Alt counts, and NumLock being on must not hide the match. Enter
// alone and Alt with another key must stay ordinary keys.
TEST(KeyTranslation, AltEnterIsTheFullScreenToggleOnly) {
  EXPECT_TRUE(is_fullscreen_toggle(SDL_SCANCODE_RETURN, KMOD_LALT));
  EXPECT_TRUE(is_fullscreen_toggle(SDL_SCANCODE_KP_ENTER, KMOD_RALT | KMOD_NUM));
  EXPECT_FALSE(is_fullscreen_toggle(SDL_SCANCODE_RETURN, 0));
  EXPECT_FALSE(is_fullscreen_toggle(SDL_SCANCODE_X, KMOD_LALT));
}

TEST(KeyTranslation, KeysTypedFasterThanReadKeepTheirOrder) {
  KeyAssembler keys;
  // An input method may hand over a whole word in one text event.
  feed_text(keys, "Go");
  feed_key_down(keys, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);  // no text: Windows sends none
  // Enter arrives while Alt-X has had no text. The Alt-X must still come out, and ahead of Enter.
  feed_key_down(keys, SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
  uint16_t code;
  std::vector<uint16_t> got;
  while (take_key(keys, code)) got.push_back(code);
  // The word is split into one code per character: 'G' is 0x47 in 0x2247 and 'o' is 0x6F in
  // 0x186F.
  EXPECT_EQ(got, (std::vector<uint16_t>{0x2247, 0x186F, key::ALT_X, key::ENTER}));
}

TEST(KeyTranslation, LateTextOfAnAltKeyIsNotASecondKey) {
  KeyAssembler keys;
  feed_key_down(keys, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
  feed_other(keys);  // the wait for its text ran out
  // The key was already settled without its text, so this "x" has to be recognised as belonging to
  // it and dropped, or a plain x would follow the Alt-X.
  feed_text(keys, "x");
  uint16_t code;
  ASSERT_TRUE(take_key(keys, code));
  EXPECT_EQ(code, key::ALT_X);
  EXPECT_FALSE(take_key(keys, code));
}

TEST(KeyMap, EveryPrintableCharacterHasAKeyThatIsNotAnExitKey) {
  // Runs from the space, 0x20, to '~', 0x7E. The low byte of each code must give the character
  // back, so two characters can't share a code.
  for (int c = 0x20; c < 0x7F; ++c) {
    uint16_t code = keymap::key_for_char(char(c));
    EXPECT_EQ(key::chr(code), c);
    EXPECT_NE(key::scan(code), 0) << char(c);
    EXPECT_FALSE(key::is_exit_key(code)) << char(c);
  }
  // Tab and 0x7F lie outside the printable range and give 0, meaning no key. Where char is signed,
  // char(0xE9) is negative, so the lookup must cope with values below zero too.
  EXPECT_EQ(keymap::key_for_char('\t'), 0);
  EXPECT_EQ(keymap::key_for_char('\x7F'), 0);
  EXPECT_EQ(keymap::key_for_char(char(0xE9)), 0);
}
