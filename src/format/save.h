// The byte layout of a saved game: a fixed header, then five sections whose
// sizes follow from the game's counts in the header. Little-endian, like the
// game's own files. docs/saves.md describes it for people; the engine writes
// and checks it in database/saved_game.cpp, and the kit may read it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/format.h"

namespace format {

// ---- the header ----------------------------------------------------------------
constexpr uint8_t SAVE_MAGIC[8] = {'V', 'L', 'D', 'R', 'S', 'A', 'V', 'E'};
constexpr uint16_t SAVE_VERSION = 2;
constexpr size_t SAVE_HEADER_SIZE = 128;
// A save of a build that names its screens and objects (build_names.h):
// the layout of version 2 with their names after the DAC.
constexpr uint16_t SAVE_VERSION_NAMED = 3;
// The first layout, which had no room, IFID or game before: still read.
constexpr uint16_t SAVE_VERSION_1 = 1;
constexpr size_t SAVE_HEADER_SIZE_1 = 48;

constexpr size_t SH_MAGIC = 0;
constexpr size_t SH_VERSION = 8;       // u16
constexpr size_t SH_HEADER_SIZE = 10;  // u16, SAVE_HEADER_SIZE
constexpr size_t SH_FILE_SIZE = 12;    // u32, the whole file
constexpr size_t SH_CHECKSUM = 16;     // u32, CRC-32 of the whole file with these four bytes 0
constexpr size_t SH_GAME_ID = 20;      // u64, game_id_of the game's GAME.DAT
constexpr size_t SH_YEAR = 28;         // u16, local time of the save
constexpr size_t SH_MONTH = 30;        // u8 each: 1..12, 1..31, 0..23, 0..59
constexpr size_t SH_DAY = 31;
constexpr size_t SH_HOUR = 32;
constexpr size_t SH_MINUTE = 33;
constexpr size_t SH_SCR_NO = 34;  // u16, the game's screens
constexpr size_t SH_OBJ_NO = 36;  // u16, the game's objects
// From version 2 (0 in the saves written before it was used):
constexpr size_t SH_RELEASE = 38;  // the release of the game that saved, as its card names it; NUL-padded
constexpr size_t SAVE_RELEASE_BYTES = 10;
constexpr size_t SH_ROOM = 48;  // the screen's name as the save lists show it, NUL-padded
constexpr size_t SAVE_ROOM_BYTES = 32;
constexpr size_t SH_IFID = SH_ROOM + SAVE_ROOM_BYTES;  // 80: the game's IFID, a UUID's 36 letters; 0 for none
constexpr size_t SAVE_IFID_BYTES = 36;
// 116: 12 bytes, 0, kept for the record of the game before
constexpr size_t SH_BEFORE = SH_IFID + SAVE_IFID_BYTES;
constexpr size_t SAVE_BEFORE_BYTES = 12;
static_assert(SH_BEFORE + SAVE_BEFORE_BYTES == SAVE_HEADER_SIZE);

static_assert(SH_RELEASE + SAVE_RELEASE_BYTES == SH_ROOM);

// The room holds letters from ' ' to '~', then zeros to its end.
constexpr bool save_room_letter(uint8_t c) { return c >= ' ' && c <= '~'; }
// Whether a header of version 2 (at least SAVE_HEADER_SIZE bytes) holds a
// room of that form.
bool save_room_well_formed(ByteView header);

// An IFID is letters, digits and hyphens; a release's name letters, digits,
// dots and hyphens ("1.1", "2-beta"), short enough for a row of the load list.
constexpr bool letter_or_digit(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool save_ifid_letter(uint8_t c) { return letter_or_digit(c) || c == '-'; }
constexpr bool save_release_letter(uint8_t c) { return letter_or_digit(c) || c == '.' || c == '-'; }
// Whether a release's name is 1 to SAVE_RELEASE_BYTES of those letters: the
// kit takes no other, and the engine names no other in a save.
bool release_name_well_formed(std::string_view name);
// Whether the IFID and the release of a header of version 2 are each their
// letters, then zeros to the field's end (a field may be full, or all zeros).
bool save_names_well_formed(ByteView header);

// The header sizes of the versions read; 0 for a version that is not.
constexpr size_t save_header_size(uint16_t version) {
  return version == SAVE_VERSION || version == SAVE_VERSION_NAMED ? SAVE_HEADER_SIZE
         : version == SAVE_VERSION_1                              ? SAVE_HEADER_SIZE_1
                                                                  : 0;
}

struct SaveHeader {
  uint16_t version;
  uint16_t header_size;
  uint32_t file_size;
  uint32_t checksum;
  uint64_t game_id;
  uint16_t year;
  uint8_t month, day, hour, minute;
  uint16_t SCR_NO, OBJ_NO;
  char room[SAVE_ROOM_BYTES];  // always NUL-terminated; empty before version 2
  // Each NUL-terminated, empty before version 2 or when the game had none.
  char release[SAVE_RELEASE_BYTES + 1];
  char ifid[SAVE_IFID_BYTES + 1];
};
// False when the view is shorter than a header of version 1 or does not
// start with the magic. The room is read when the view holds it.
bool read_save_header(ByteView v, SaveHeader& out);

// ---- the sections, in file order -------------------------------------------
// 1. The fit table: the size in paragraphs of every screen's picture block,
//    then of every object's block (u16 each), as GAME.DAT's tables give them.
//    With the two counts it tells whether the save fits another build of the
//    same game.
// 2. The session: the text cursor, the caret, the three palettes, the screen,
//    the command line and its history, the beep counters (SS_ offsets).
// 3. The object states: OBJ_NO records as GAME.DAT stores them (SCR, FLG, CDT).
// 4. The video memory: the whole 65,536-byte window.
// 5. The DAC: 768 six-bit components.
// 6. From version 3 only: the names of the build's screens, then of its
//    objects (SCR_NO + OBJ_NO), each its letters and a 0, to the file's end.
constexpr int SAVE_HISTORY_SLOTS = 20;
constexpr int SAVE_SLOT_BYTES = 60;

constexpr size_t SS_TEXT_X = 0;  // s16 each: text_x, text_y, caret_x, caret_y
constexpr size_t SS_TEXT_Y = 2;
constexpr size_t SS_CARET_X = 4;
constexpr size_t SS_CARET_Y = 6;
constexpr size_t SS_TEXT_PALETTE = 8;  // 768 bytes each
constexpr size_t SS_SAVED_PALETTE = SS_TEXT_PALETTE + PALETTE_SIZE;
constexpr size_t SS_BLACK_PALETTE = SS_SAVED_PALETTE + PALETTE_SIZE;
constexpr size_t SS_CURRENT_SCREEN = SS_BLACK_PALETTE + PALETTE_SIZE;                  // s16
constexpr size_t SS_SCREEN_FADED = SS_CURRENT_SCREEN + 2;                              // s16
constexpr size_t SS_HISTORY = SS_SCREEN_FADED + 2;                                     // 20 lines of 60 bytes
constexpr size_t SS_CURRENT_SLOT = SS_HISTORY + SAVE_HISTORY_SLOTS * SAVE_SLOT_BYTES;  // s16 each from here
constexpr size_t SS_CURSOR_COLUMN = SS_CURRENT_SLOT + 2;
constexpr size_t SS_LINE_LENGTH = SS_CURSOR_COLUMN + 2;
constexpr size_t SS_HIGH_WATER = SS_LINE_LENGTH + 2;
constexpr size_t SS_RECALL_SLOT = SS_HIGH_WATER + 2;
constexpr size_t SS_HISTORY_WRAPPED = SS_RECALL_SLOT + 2;  // u8, 0 or 1
constexpr size_t SS_INSERT_MODE = SS_HISTORY_WRAPPED + 1;  // u8, 0 or 1
constexpr size_t SS_BEEP_RECENCY = SS_INSERT_MODE + 1;     // s16
constexpr size_t SS_CONSECUTIVE_BEEPS = SS_BEEP_RECENCY + 2;
constexpr size_t SAVE_SESSION_SIZE = SS_CONSECUTIVE_BEEPS + 2;

constexpr size_t SAVE_VIDEO_BYTES = 65536;

// ---- the files of a game's folder ------------------------------------------
// Every one holds a save as above: the player's slots (slot1.sav ..
// slot9.sav), the autosave, rewritten after every command, and the game
// before, the autosave that a new game would otherwise have replaced, kept
// until the next new game.
constexpr const char* AUTOSAVE_FILE_NAME = "autosave.sav";
constexpr const char* GAME_BEFORE_FILE_NAME = "before.sav";

// Where each section starts in a save of a game with these counts; the
// names of version 3 start at file_size, which they add to.
struct SaveLayout {
  size_t fit_table, session, states, video, dac, file_size;
};
// The longest name a save holds, its 0 counted: longer ones are not saved.
constexpr size_t SAVE_NAME_BYTES = 64;
// The names of a version 3 save (the bytes after the DAC) into screens and
// objects; false unless they are exactly that many names of 1 to
// SAVE_NAME_BYTES - 1 letters from ' ' to '~', each with its 0.
bool read_save_names(ByteView names, size_t screens, size_t objects, std::vector<std::string>& screen_names,
                     std::vector<std::string>& object_names);
SaveLayout save_layout(uint16_t SCR_NO, uint16_t OBJ_NO, size_t header_size = SAVE_HEADER_SIZE);

// CRC-32 (the polynomial of zip and PNG) of a whole save, its checksum field
// counted as 0. The view must hold at least the header.
uint32_t save_checksum(ByteView file);

// The name of a game for its saves: 64-bit FNV-1a of GAME.DAT's bytes, fed
// in pieces. Never 0, which stands for "not worked out yet".
struct GameIdHash {
  uint64_t value = FINGERPRINT_START;
  void add(const uint8_t* bytes, size_t size);
  uint64_t result() const { return value != 0 ? value : 1; }
};

// Little-endian writers for a buffer the caller has made large enough.
void store_u16(uint8_t* at, uint16_t v);
void store_u32(uint8_t* at, uint32_t v);
void store_u64(uint8_t* at, uint64_t v);
bool read_u64(ByteView v, size_t offset, uint64_t& out);

}  // namespace format
