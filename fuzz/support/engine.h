// Running the engine on one fuzz input and coming back, whatever the input
// does: the headless backend's exit_process throws Exited, its files come
// from its in-memory store, and whatever an input leaves behind (tables,
// blocks, open boxes, GAME.DAT) is given back before the next one.
//
// A target that plays the demo starts each input past the title, from a
// state taken once (demo_starts): the title, the start's fades and the
// loading of the first room would otherwise take most of every run, and
// the walk to a later room most of a run that plays there.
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
// left (tables, blocks, open boxes). When the keys are used up, the next key
// read ends the run. The store keeps the files between runs and copies only
// those the folder does not share with the run before.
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

// States of the demo's key loop between two commands: first as start_game
// leaves it (the first room, the command line empty), then after each line
// of the demo's walkthrough that takes the player into another room. Made
// at the first call by playing the title and the walkthrough from a fresh
// start, the same in every process, so that whatever an input does from
// one of them replays from that input alone.
struct Start {
  Bytes save;        // the state as a save (database/saved_game.h)
  uint64_t game_id;  // worked out once, not at every input that saves
};
const std::vector<Start>& demo_starts();

// In the body of a run on the demo's folder: the tables loaded without the
// start's fades and the state put back at once, so the key loop can go on
// where start_game left it.
void resume(const Start& start);

}  // namespace fuzz
