// What a test's key-wanted handler throws when its keys have run out, so that
// the test regains control from inside whatever loop of the engine was
// reading keys.
#pragma once

#include <stdexcept>

namespace test_support {

struct OutOfKeys : std::runtime_error {
  OutOfKeys() : std::runtime_error("the game asked for a key after the script ended") {}
};

[[noreturn]] inline void throw_out_of_keys() { throw OutOfKeys(); }

}  // namespace test_support
