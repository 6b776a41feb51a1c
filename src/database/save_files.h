// The save files of the game loaded now: the player's nine slots, the
// autosave and the game before, in the game's own folder of the player's
// saves, named by the game's IFID or else by its hash (platform.h:
// save_write, save_open).
#pragma once

#include <cstddef>
#include <cstdint>

#include "database/saved_game.h"
#include "format/save.h"
#include "platform/platform.h"

constexpr int AUTOSAVE_SLOT = 0;
constexpr int SAVE_SLOTS = 9;  // 1..9, the player's own
// The autosave of the game that was played before the last new game began.
constexpr int GAME_BEFORE_SLOT = SAVE_SLOTS + 1;

// What stands at a slot's place when it is no file to read (platform.h,
// save_open): its name and why, as "slot4.sav: a folder".
constexpr size_t REFUSAL_TEXT = 64;

struct SlotInfo {
  bool present;   // there is a file, or something in its place
  bool readable;  // it starts with a save's header, which gives when
  WallClock when;
  char room[format::SAVE_ROOM_BYTES];            // where the save was made; empty in a save of version 1
  bool other_release;                            // made by another release of this game
  char release[format::SAVE_RELEASE_BYTES + 1];  // the name of the release that made it, if it had one
  char refusal[REFUSAL_TEXT];                    // empty unless something is in its place
};
SlotInfo slot_info(int slot);  // reads the header only
// The first rows of the picture of slot's save, into out (rows x 320
// bytes); false, out untouched, when the slot holds no save of this game
// whose header can be read. Only its header is checked: the list shows the
// pixels, and choosing the save checks all of it.
bool read_slot_picture(int slot, uint8_t* out, int rows);
bool any_save();  // any of the files above
// The folder of the player's saves that holds this game's, as save_write
// and save_open are given it; until the next call.
const char* save_folder();

// A new game begins: the autosave, which holds the game played until now and
// which the new game's first command will overwrite, becomes the game before
// (written whole, to the disk). An autosave that is missing or fails its
// checks leaves the game before as it was.
void keep_game_before();

// The state now into slot; false when there was no memory for it or the
// file could not be written (the slot's previous save is then still there).
bool save_to_slot(int slot);
// A save made by save_game_state, sealed and written; a slot's all the way
// to the disk, the autosave's without waiting for it, as it is written again
// after the next command.
bool write_slot(int slot, uint8_t* save, size_t size);

enum class SlotRead { GOOD, NONE, DAMAGED, OTHER_GAME, OTHER_VERSION, UNFIT, NO_MEMORY, REFUSED };
// Reads and checks slot. GOOD hands over the save in a block from mem_alloc,
// which the caller frees; otherwise save is null. REFUSED puts the reason
// into refusal (REFUSAL_TEXT bytes) when it is given.
SlotRead read_slot(int slot, uint8_t*& save, size_t& size, char* refusal = nullptr);
// What read_slot would make of a slot that held these bytes: GOOD, DAMAGED,
// OTHER_GAME, OTHER_VERSION or UNFIT. For a save that comes from elsewhere than
// the slots (the browser page's import), so that it is taken or refused
// exactly as the load list would.
SlotRead check_save_bytes(format::ByteView file);

// Takes away the temporary files that saves of this game cut short left
// (platform.h: save_clear_leftovers); once for each game loaded.
void clear_save_leftovers();
