// The bytes a terminal sends for a key, as the game's key codes: characters
// as a US keyboard types them, Ctrl with a letter, Esc followed by a
// character as Alt with it, and the escape sequences of the cursor, editing
// and function keys that xterm, the Linux console, tmux and screen send
// (with Shift, Alt or Ctrl where the sequence says so).
#pragma once

#include <cstddef>
#include <cstdint>

namespace terminal_keys {

// Decodes the key that starts bytes and returns how many bytes it takes.
// code is 0 for bytes that are no key of the game (a character outside the
// game's letters, a sequence of no known key); they are taken all the same.
// While more may follow (complete is false), bytes that could be the start
// of a longer sequence return 0 and nothing is taken: an Esc alone is Esc
// only once no more bytes come.
size_t decode(const char* bytes, size_t size, bool complete, uint16_t& code);

}  // namespace terminal_keys
