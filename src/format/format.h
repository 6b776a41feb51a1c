// Byte layouts of GAME.DAT, the Picture and Glyph records and the letter set,
// shared by the engine and the kit. Every field is read through a ByteView,
// which checks the offset against the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/procedures.h"

namespace format {

// A read-only window onto bytes that came from a file. Readers never look
// outside [data, data + size).
struct ByteView {
  const uint8_t* data = nullptr;
  size_t size = 0;

  bool contains(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
  // The bytes from offset to the end; empty when offset is outside.
  ByteView from(size_t offset) const {
    return offset <= size ? ByteView{data + offset, size - offset} : ByteView{};
  }
  ByteView slice(size_t offset, size_t length) const {
    return contains(offset, length) ? ByteView{data + offset, length} : ByteView{};
  }
  bool empty() const { return size == 0; }
};

// Little-endian fields. Each returns false (and leaves out alone) when the
// field does not lie wholly inside the view.
bool read_u8(ByteView v, size_t offset, uint8_t& out);
bool read_u16(ByteView v, size_t offset, uint16_t& out);
bool read_s16(ByteView v, size_t offset, int16_t& out);
bool read_u32(ByteView v, size_t offset, uint32_t& out);
// Length of the zero-terminated string at offset, without its 0; false when
// no 0 byte follows inside the view.
bool string_length(ByteView v, size_t offset, size_t& length);

// ---- GAME.DAT ---------------------------------------------------------------
constexpr size_t HEADER_SIZE = 22;
constexpr uint8_t MAGIC_0 = 0x44;  // 'D'
constexpr uint8_t MAGIC_1 = 0x53;  // 'S'
constexpr size_t HDR_COMM_SIZE = 2;
constexpr size_t HDR_COMM_OFFSET = 6;
constexpr size_t HDR_PAL_OFFSET = 10;
constexpr size_t HDR_SCR_NO = 14;
constexpr size_t HDR_OBJ_NO = 16;
constexpr size_t HDR_OBJ_PTR = 18;

constexpr size_t FILE_ENTRY_SIZE = 6;    // ScreenFileEntry, ObjectFileEntry
constexpr size_t OBJECT_STATE_SIZE = 6;  // ObjectState: SCR s16, FLG u16, CDT u16
constexpr size_t PALETTE_SIZE = 768;
constexpr size_t PARAGRAPH = 16;
constexpr unsigned MAX_SCREEN_PARAGRAPHS = 4095;
constexpr unsigned MAX_TABLE_ENTRIES = 10922;
constexpr size_t MAX_COMM_SIZE = 65535;
// What the tools read of any one file of a game, its source or its art.
// The tables could point further, but a game of thousands of screens
// stays within a few megabytes; a larger file is refused before it is
// read whole.
constexpr size_t MAX_TOOL_INPUT_BYTES = size_t(64) << 20;

struct Header {
  uint32_t COMM_SIZE;
  uint32_t COMM_OFFSET;
  uint32_t PAL_OFFSET;
  uint16_t SCR_NO;
  uint16_t OBJ_NO;
  uint32_t OBJ_PTR;
};
bool read_header(ByteView v, Header& out);  // false when shorter than 22 bytes

struct FileEntry {  // ScreenFileEntry and ObjectFileEntry
  uint16_t paragraphs;
  uint32_t offset;
};
bool read_file_entry(ByteView table, size_t index, FileEntry& out);

struct ObjectState {
  int16_t SCR;
  uint16_t FLG;
  uint16_t CDT;
};
bool read_object_state(ByteView table, size_t index, ObjectState& out);

constexpr uint16_t FLG_RESIDENT = 0x01;
constexpr uint16_t FLG_CARRIED = 0x02;
constexpr uint16_t FLG_REDRAW_ALL = 0x04;
constexpr uint16_t FLG_HIDDEN = 0x08;
constexpr uint16_t FLG_UNNAMED = 0x10;
constexpr uint16_t FLG_NOT_GLOBAL = 0x20;

// Vocabulary block.
constexpr uint8_t VOCAB_END = 0xFF;
constexpr uint8_t WORD_SPLIT = 0xFE;
constexpr size_t MAX_WORD_PART = 29;

// ObjectBlock.
constexpr size_t OB_MAX_COND = 0;
constexpr size_t OB_COMM_PTR = 2;
constexpr size_t OB_SCR_PTR = 6;  // + 4 * c
constexpr size_t name_list_offset(uint16_t max_cond) { return 10 + 4 * size_t(max_cond); }
constexpr size_t COMMAND_RECORD_HEADER = 6;    // Command, OBJ2, Rsv
constexpr size_t PROCEDURE_ENTRY_SIZE = 6;     // number u16, argument offset u32
constexpr uint16_t MAX_COMMAND_PROC = 42;      // highest number a command's own list may name
constexpr uint32_t ARG_OFFSET_LIMIT = 0x8000;  // bit 15 must be clear
// Levels of nested lists, dialog records and sub-dialogs the engine follows
// below a command's own list; data that goes deeper is taken for a loop.
constexpr unsigned MAX_NESTING = 64;

// ---- Picture and Glyph ------------------------------------------------------
constexpr size_t PICTURE_HEADER = 8;  // rows, width, x, y
constexpr size_t GLYPH_HEADER = 4;    // rows, width
struct PictureHeader {
  uint16_t rows, width, x, y;
};
bool read_picture_header(ByteView v, PictureHeader& out);
// True when the header and all rows * width pixels lie inside the view.
bool picture_fits(ByteView v);

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 200;
constexpr size_t SCREEN_BYTES = 64000;

// ---- .gfx files and the letter set ------------------------------------------
constexpr size_t TITLE_GFX_BYTES = 32008;  // begin.gfx, END.gfx: 4,001 items of 8 bytes
constexpr size_t TITLE_GFX_ITEMS = 4001;
constexpr size_t TITLE_GFX_ITEM = 8;
constexpr size_t ENDMSG_GFX_BYTES = 11488;  // end1.gfx .. end5.gfx
constexpr size_t FONT_BYTES = 9100;         // CHAR.DAT: 91 slots of 100 bytes
constexpr size_t FONT_SLOT = 100;
constexpr unsigned FONT_FIRST_CHAR = 32;
constexpr unsigned FONT_LAST_CHAR = 122;
constexpr size_t MAX_GLYPH_PIXELS = 96;

// The files of a game folder (game_files.def): the nine a game needs, then
// GAME.TXT, its own texts, which it may leave out.
enum GameFile : unsigned {
#define GAME_FILE(id, name, needed) id,
#include "format/game_files.def"
#undef GAME_FILE
  GAME_FOLDER_FILES,
};
constexpr const char* GAME_FILE_NAMES[GAME_FOLDER_FILES] = {
#define GAME_FILE(id, name, needed) name,
#include "format/game_files.def"
#undef GAME_FILE
};
enum class GameFileUse : uint8_t { NEEDED, OPTIONAL };
constexpr GameFileUse GAME_FILE_USES[GAME_FOLDER_FILES] = {
#define GAME_FILE(id, name, use) GameFileUse::use,
#include "format/game_files.def"
#undef GAME_FILE
};
// The files a game needs, GAME_FILE_NAMES[0] .. [GAME_FILE_COUNT - 1].
constexpr unsigned GAME_FILE_COUNT = [] {
  unsigned n = 0;
  while (n < GAME_FOLDER_FILES && GAME_FILE_USES[n] == GameFileUse::NEEDED) ++n;
  return n;
}();
constexpr const char* TEXT_FILE_NAME = GAME_FILE_NAMES[GF_TEXTS];
constexpr unsigned END_MESSAGE_PICTURES = 5;
static_assert(GF_END1 + END_MESSAGE_PICTURES == GAME_FILE_COUNT, "end1.gfx .. end5.gfx end the needed files");
static_assert(GF_TEXTS == GAME_FILE_COUNT && GF_TEXTS + 1 == GAME_FOLDER_FILES,
              "GAME.TXT, optional, comes last");

// What a coverage record and a source map say to name the GAME.DAT they
// belong to: FNV-1a over its bytes, written as 16 hex digits. The saves name
// their game by the same hash, fed in pieces (save.h).
constexpr uint64_t FINGERPRINT_START = 0xcbf29ce484222325ull;
uint64_t fingerprint_more(uint64_t so_far, ByteView bytes);
uint64_t fingerprint(ByteView bytes);
std::string fingerprint_text(uint64_t fingerprint);

}  // namespace format
