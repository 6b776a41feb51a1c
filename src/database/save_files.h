// The save files of the game loaded now: the player's nine slots and the
// autosave, in the game's own folder of the player's saves, named by the
// game's hash (platform.h: save_write, save_open).
#pragma once

#include <cstddef>
#include <cstdint>

#include "database/saved_game.h"
#include "platform/platform.h"

constexpr int AUTOSAVE_SLOT = 0;
constexpr int SAVE_SLOTS = 9;  // 1..9, the player's own

struct SlotInfo {
  bool present;   // there is a file
  bool readable;  // it starts with a save's header, which gives when
  WallClock when;
};
SlotInfo slot_info(int slot);  // reads the header only
bool any_save();               // the autosave or a slot

// The state now into slot; false when there was no memory for it or the
// file could not be written (the slot's previous save is then still there).
bool save_to_slot(int slot);
// A save made by save_game_state, sealed and written; a slot's all the way
// to the disk, the autosave's without waiting for it, as it is written again
// after the next command.
bool write_slot(int slot, uint8_t* save, size_t size);

enum class SlotRead { GOOD, NONE, DAMAGED, OTHER_GAME, OTHER_VERSION, NO_MEMORY };
// Reads and checks slot. GOOD hands over the save in a block from mem_alloc,
// which the caller frees; otherwise save is null.
SlotRead read_slot(int slot, uint8_t*& save, size_t& size);
