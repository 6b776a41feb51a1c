// The terminal veldrask-text plays in: keys read from standard input one by
// one, without echo and without the terminal's own line editing or signal
// keys (Ctrl+C, Ctrl+Z and Ctrl+\ reach the game as keys), restored however
// the program ends. Standard input that is no terminal (a pipe, a file) is
// read as it is.
#pragma once

#include <cstdint>

namespace terminal {

// Takes the terminal over; false when standard input is a terminal that
// will not be set up (the reason is in errno).
bool take_over();
void give_back();

// Blocks until a key comes; false at the end of input.
bool next_key(uint16_t& code);

}  // namespace terminal
