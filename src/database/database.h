// GAME.DAT in memory: loading the tables of a game (the database record of
// base/state.h) and the blocks of a screen (the scene record), the screen
// changes, and the only ways to read what the blocks hold.
#pragma once

#include <cstdint>
#include <vector>

#include "base/state.h"
#include "display/fatal.h"
#include "format/format.h"
#include "platform/platform.h"

// What load_database came to. A start that fails prints the number before
// its message ("1 Error while opening main game file....exiting"), so each
// keeps the value it has.
enum class Load : int16_t {
  OK = 0,
  OPEN_FAILED = 1,
  READ_FAILED = 2,
  BAD_MAGIC = 3,  // not D and S, or a header no game can have
  NO_MEMORY = 4,
  FONT_SHORT = 5,
  FONT_OPEN_FAILED = 6,
};

// What reading blocks of GAME.DAT came to: one block, the blocks of a screen
// change or of a saved screen.
enum class BlockRead { OK, READ_FAILED, NO_MEMORY };
// The line that ends the game when entering a screen failed; null for OK.
const char* block_read_failure(BlockRead r);

// Also fades to the game's palette in mode 0x13 unless keep_display, which
// leaves the screen and the DAC alone (a reload that puts the player's place
// back); start_game_display sets that palette later, at once.
Load load_database(bool keep_display = false);
Load start_game_display();  // OK or READ_FAILED
// The object states as GAME.DAT starts them, FLG_RESIDENT clear; false when
// GAME.DAT cannot be read again.
bool read_start_states(std::vector<ObjectState>& out);
void release_database();  // GAME.TXT's texts go with the tables

// An optional file of the game (GAME.TXT, the card) read whole into memory
// from mem_alloc, which the caller frees: at most limit + 1 bytes, so that a
// size above limit tells a file too large. ABSENT when there is no such
// file; REFUSED, with refused saying why, when something in its place is no
// file to read (platform.h, file_open).
enum class OptionalFile { ABSENT, READ, REFUSED, NO_MEMORY };
OptionalFile read_optional_file(const char* name, size_t limit, uint8_t*& bytes, size_t& size,
                                const char*& refused);

// GAME.TXT, when the game has one, into database.texts; after load_database,
// whose screen count its entry texts are checked against. A file that
// breaks a rule gives BROKEN and the first rule in error; no file at all is
// OK with no texts, and something in its place that is no file to read
// (platform.h, file_open) REFUSED with no texts and why in the error (line 0).
enum class TextsLoad { OK, NO_MEMORY, BROKEN, REFUSED };
struct TextsError {
  unsigned line;  // 0: about the whole file
  char message[200];
};
TextsLoad load_game_texts(TextsError& error);
// The game's card (game.iFiction), when it has one, into database.ifid and
// database.release. No card is OK with neither; a card that is no iFiction
// record, or names an IFID or a release that a save cannot hold, is BROKEN
// with the reason in error; something in its place that is no file is
// REFUSED, as for GAME.TXT.
enum class CardLoad { OK, NO_MEMORY, BROKEN, REFUSED };
CardLoad load_game_card(TextsError& error);
BlockRead load_resident_objects(int16_t screen);
// Reads the block of a file table's entry from GAME.DAT into memory of its
// own (null and why when it cannot): the one reader of the
// blocks, whoever keeps them.
BlockRead read_block(const format::FileEntry& e, uint8_t*& data, uint32_t& size);
// Reads object k's block and sets its FLG_RESIDENT; file2mempnt must check
// it before anything reads it.
BlockRead load_object_block(uint16_t k);
// Checks and resolves every resident block; ends the program (text mode,
// one message, exit 1) on the first reference the data gets wrong.
void file2mempnt();
// The test of a screen's picture block that loading it makes.
bool check_screen_picture(int16_t screen, format::ByteView block, Fault& fault);
// Reads every object's and every screen's block of the loaded tables, one at
// a time and through the checks of loading them and of file2mempnt, and keeps
// none: what a screen change could meet later, found now. False, with the
// first fault and nothing kept, when one would end the game.
bool check_every_block(Fault& fault);
void free_screen();
BlockRead change_screen(int16_t screen);
// Whether entering screen makes the object with this state resident: it is
// there, or carried along (carried and not FLG_NOT_GLOBAL).
bool selected_for(const ObjectState& s, int16_t screen);
void redraw_screen();
// The object states of a saved game: OBJ_NO records laid out as in GAME.DAT
// (a save file), or an array of them (undo's copy).
struct SavedStates {
  format::ByteView records;
  const ObjectState* array;
  ObjectState at(size_t i) const {
    ObjectState s{};
    if (array) return array[i];
    format::read_object_state(records, i, s);
    return s;
  }
};
// Puts a screen back as a saved game had it: the object states, the blocks of
// exactly the objects whose FLG_RESIDENT is set there, checked by file2mempnt,
// and the picture of screen, which becomes the current one. Draws nothing and
// leaves the palette alone. Blocks never change once read, so when the same
// screen and the same blocks are in memory they stay. The caller has checked
// screen and that there are OBJ_NO states.
BlockRead reload_screen(int16_t screen, const SavedStates& states);

// ---- checked access to what file2mempnt validated --------------------------
// All return an empty view when the object is not resident or the item does
// not exist; object numbers count from 1.
bool object_exists(uint16_t k);  // 1..OBJ_NO
format::ByteView object_block(uint16_t k);
format::ByteView condition_picture(uint16_t k, uint16_t condition);  // empty above MAX_COND
format::ByteView current_picture(uint16_t k);                        // of its CDT
format::ByteView name_list(uint16_t k);                              // from the first name to the block's end
format::ByteView command_list(uint16_t k);                           // from COMM_PTR to the block's end
// Block offsets, checked by file2mempnt, for readers that keep a view of the
// whole block (the procedure runner); false when there is no such item.
bool command_record_offset(uint16_t k, uint16_t command, uint32_t& offset);  // its Command word
bool argument_offset(uint16_t k, uint16_t command, uint16_t proc, uint32_t& offset);
format::ByteView vocabulary();
format::ByteView background();  // the screen picture block
