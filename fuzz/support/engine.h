// Running the engine on one fuzz input and coming back, whatever the input
// does: the headless backend's exit_process throws Exited, its files come
// from its in-memory store, and whatever an input leaves behind (tables,
// blocks, open boxes, GAME.DAT) is given back before the next one.
#pragma once

#include <cstdint>
#include <vector>

#include "support/folder.h"

namespace fuzz {

struct Exited {
  int code;
};
struct OutOfKeys {};

// How a run ended.
enum class End { RETURNED, EXITED, OUT_OF_KEYS };

// Resets backend and engine to a fresh process, puts the folder's files in
// memory, queues the keys, runs body, then gives back everything the run
// left (tables, blocks, open boxes, files). When the keys are used up, the
// next key read ends the run.
template <typename Body>
End run_engine(const Folder& folder, const std::vector<uint16_t>& keys, Body body);

void engine_begin(const Folder& folder, const std::vector<uint16_t>& keys);
void engine_end();

template <typename Body>
End run_engine(const Folder& folder, const std::vector<uint16_t>& keys, Body body) {
  engine_begin(folder, keys);
  End end = End::RETURNED;
  try {
    body();
  } catch (const Exited&) {
    end = End::EXITED;
  } catch (const OutOfKeys&) {
    end = End::OUT_OF_KEYS;
  }
  engine_end();
  return end;
}

// The key a US keyboard gives for a character ' '..'~'.
uint16_t key_of_char(char c);

}  // namespace fuzz
