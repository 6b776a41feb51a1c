// A game's state as the bytes of a save (format/save.h): made while the key
// loop waits, checked before anything of it is believed, and put back.
//
// What a save holds is all that the game's future and the player's view
// depend on while the key loop waits (base/state.h): session whole, the SCR,
// FLG and CDT of every object (FLG_RESIDENT says which blocks were in
// memory), the video memory and the DAC. The rest comes from the game's
// files again: the tables and the letter set are loaded already, the screen
// picture is that of session.current_screen, and the resident blocks are
// read anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/state.h"
#include "database/database.h"
#include "format/format.h"
#include "format/save.h"
#include "platform/platform.h"

// What a save is to the game loaded now.
enum class SaveCheck {
  GOOD,
  DAMAGED,        // cut short, changed, or holding a state no game can be in
  OTHER_GAME,     // made by another game, or by another build that the match does not take
  OTHER_VERSION,  // a layout this program does not read
  UNFIT,          // made by another release of this game (the same IFID) that this one cannot take
};
// The player's load list takes saves of this very build and of the game's
// other releases (another build under the same IFID) that fit this one; the
// authors' tools (the live reload) take any build that fits. A build fits
// when save_fits_build says so.
enum class SaveMatch { SAME_GAME, FITTING };

// A hash of GAME.DAT, worked out on the first call for a game and kept in
// database.game_id.
uint64_t game_id();

// The size of a save of the game loaded now.
size_t saved_game_size();
// Writes the state now into out (saved_game_size() bytes), stamped with
// when; the game's name and the checksum stay 0 until seal_saved_game.
void save_game_state(uint8_t* out, const WallClock& when);
// Puts in what a file needs: the game's name (game_id, which reads the
// whole of GAME.DAT the first time) unless the save has one already, and
// the checksum. A copy kept in memory
// for undo can do without.
void seal_saved_game(uint8_t* save, size_t size);

SaveCheck check_saved_game(format::ByteView save, SaveMatch match);
// Whether a save of another build (its header) can be put back in this one.
// A restore reads every block anew from this build's tables, so the save
// needs only the same screens and objects, numbered alike: the same
// numbers of each. The rule for the load list and the live reload alike.
bool save_fits_build(const format::SaveHeader& h);
// A save of another build made into one of this build by the names of the
// two builds' sources: a save of a build with names holds them (version 3). Each object of this build that
// from names too takes its saved state (its flags, its condition, where it is: on a screen, renumbered, or
// carried); one that from does not name starts as GAME.DAT has it; one that
// this build lacks is dropped. An object left on a screen that is gone
// starts where this build's source puts it. The rule for the live reload
// and the load list alike.
enum class Carry {
  SAME_NUMBERS,  // both builds name everything alike: the save fits as it is
  CARRIED,       // out holds the save renumbered for this build
  PLACE_GONE,    // the screen the save was made on is gone; gone is its name
  NO_NAMES,      // a build without names, or a save they cannot be matched to
};
Carry carry_by_names(format::ByteView save, std::vector<uint8_t>& out, std::string& gone);
// Whether a save (its header) was made by another release of this game:
// another build under this game's IFID.
bool of_another_release(const format::SaveHeader& h);

// Puts back a save that check_saved_game found GOOD, or one that
// save_game_state made in this game. FADE fades the screen out and the
// saved one in; AT_ONCE shows it at once, as undo does. A failure to read
// GAME.DAT or to get memory for the blocks ends the game with the message of
// a failed screen change.
enum class Arrival { FADE, AT_ONCE };
void restore_game_state(format::ByteView save, Arrival how);

// The same from the parts of a state, for undo, which keeps them its own
// way: the session, the object states, the video memory (null: it holds the
// saved picture already) and the DAC.
void restore_state_parts(const Session& saved, const SavedStates& states, const uint8_t* video,
                         const uint8_t* saved_dac, Arrival how);
