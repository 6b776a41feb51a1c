#include "terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"

namespace {

struct Case {
  const char* bytes;
  size_t size;  // 0: the length of the string
  bool complete;
  size_t used;
  uint16_t code;
};

// What terminals send, and what the game must get.
const Case cases[] = {
    {"a", 0, false, 1, 0x1E61},
    {"A", 0, false, 1, 0x1E41},
    {"2", 0, false, 1, 0x0332},  // a conversation's answer
    {" ", 0, false, 1, key::SPACE},
    {"\r", 0, false, 1, key::ENTER},
    {"\r\nx", 0, false, 2, key::ENTER},  // a pasted line end is one Enter
    {"\n", 0, false, 1, key::ENTER},
    {"\x7f", 0, false, 1, key::BACKSPACE},
    {"\x08", 0, false, 1, key::BACKSPACE},
    {"\t", 0, false, 1, key::TAB},
    {"\x18", 0, false, 1, key::CTRL_X},
    {"\x1a", 0, false, 1, 0x2C1A},  // Ctrl+Z reaches the game
    {"\x1bx", 0, false, 2, key::ALT_X},
    {"\x1b[A", 0, false, 3, key::UP},
    {"\x1b[B", 0, false, 3, key::DOWN},
    {"\x1b[C", 0, false, 3, key::RIGHT},
    {"\x1b[D", 0, false, 3, key::LEFT},
    {"\x1bOA", 0, false, 3, key::UP},  // application cursor mode
    {"\x1b[H", 0, false, 3, key::HOME},
    {"\x1b[1~", 0, false, 4, key::HOME},
    {"\x1b[F", 0, false, 3, key::END},
    {"\x1b[4~", 0, false, 4, key::END},
    {"\x1b[2~", 0, false, 4, key::INS},
    {"\x1b[3~", 0, false, 4, key::DEL},
    {"\x1b[5~", 0, false, 4, key::PGUP},
    {"\x1bOP", 0, false, 3, key::F1},
    {"\x1b[11~", 0, false, 5, key::F1},
    {"\x1b[[A", 0, false, 4, key::F1},  // the Linux console
    {"\x1b[15~", 0, false, 5, key::F5},
    {"\x1b[18~", 0, false, 5, key::F7},
    {"\x1b[21~", 0, false, 5, key::F10},
    {"\x1b[24~", 0, false, 5, key::F12},
    {"\x1b[1;5C", 0, false, 6, 0x7400},  // Ctrl+Right
    {"\x1b[1;2P", 0, false, 6, 0x5400},  // Shift+F1
    // An Esc alone is the Esc key only once nothing more comes.
    {"\x1b", 0, false, 0, 0},
    {"\x1b", 0, true, 1, key::ESC},
    {"\x1b[", 0, false, 0, 0},
    {"\x1b[2", 0, false, 0, 0},
    {"\x1b\x1b[A", 0, false, 1, key::ESC},
    // No key of the game: taken whole, code 0.
    {"\x1b[99~", 0, false, 5, 0},
    {"\xc3\xa9x", 0, false, 2, 0},  // a letter outside the game's set
    {"\0", 1, false, 1, 0},
};

TEST(TerminalKeys, BytesBecomeTheGamesKeys) {
  for (const Case& c : cases) {
    const std::string bytes(c.bytes, c.size ? c.size : std::char_traits<char>::length(c.bytes));
    SCOPED_TRACE(testing::PrintToString(bytes));
    uint16_t code = 0xFFFF;
    EXPECT_EQ(terminal_keys::decode(bytes.data(), bytes.size(), c.complete, code), c.used);
    if (c.used != 0) {
      EXPECT_EQ(code, c.code);
    }
  }
}

}  // namespace
