// The engine's state, one record for each lifetime and one instance of each:
//
//   session   the process, from start to exit, across every game played
//   database  one game, from load_database to release_database
//   scene     one screen, from change_screen to free_screen
//   undo_history  the way back through one game, for undo
//   text_lines    what the text stream has made of the text printed so far
//   notices   what the player has been told once and need not hear again
//
// The records are defined here, below every layer, so that each layer reaches
// its own part and whatever needs all of it (engine_reset, a saved game)
// reaches the rest; the operations on each part stay with the layer that owns
// it (the text cursor with display/text.h, the tables with database/, the
// command line with game/command_line.h, the lines with
// display/text_stream.h).
//
// What the player sees lies outside these records: the video memory and the
// DAC are the backend's (video_memory(), dac_read() and dac_write() of
// platform/platform.h), and the engine keeps no copy of either.
//
// A game's state while the key loop waits for a key is therefore: session
// whole, the SCR, FLG and CDT of every entry of database.object_states, the
// video memory and the DAC. Everything else follows from those and the game's
// files: load_database reads the tables and the letter set again, the screen
// picture is that of session.current_screen, and the resident blocks are
// those whose FLG_RESIDENT is set. These need not be the ones that entering
// the screen anew would choose: an object moved by in_p_setscr stays in
// memory until the next screen change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "format/build_names.h"
#include "format/format.h"
#include "format/game_texts.h"
#include "format/save.h"
#include "platform/platform.h"

using format::ObjectState;

// ---- the command line -------------------------------------------------------
constexpr int HISTORY_SLOTS = 20;
constexpr int SLOT_BYTES = 60;
// The row holds 40 letters; a line typed in overwrite mode may reach 39, one
// typed in insert mode 38, and the parser's trailing space makes a stored
// line at most 40.
constexpr int16_t ROW_COLUMNS = 40;
constexpr int16_t LAST_TYPING_COLUMN = 38;
constexpr int16_t INSERT_LINE_LIMIT = 38;

// The one-row editor and its ring of 20 lines; the line being edited is
// history[current_slot].
struct CommandLine {
  char history[HISTORY_SLOTS][SLOT_BYTES];
  int16_t current_slot;
  int16_t cursor_column;
  int16_t line_length;
  int16_t high_water;
  int16_t recall_slot = -1;  // -1: not browsing
  bool history_wrapped;
  bool insert_mode;  // starts false: typing overwrites
};

// ---- the process ------------------------------------------------------------
// Plain values only, no pointers: a copy of the record is a copy of this part
// of the state, and two copies compare byte for byte.
struct Session {
  // The text cursor in pixels, shared by every writer of text, and the caret,
  // each of its coordinates stored plus 1; caret_x == 0: no caret.
  int16_t text_x, text_y;
  int16_t caret_x, caret_y;

  // The DAC as start_display found it (after a finished game: the game's own
  // colours); restore_text_mode writes it back before leaving for mode 3.
  uint8_t text_palette[format::PALETTE_SIZE];
  uint8_t saved_palette[format::PALETTE_SIZE];  // what fade_out left and fade_in returns to
  uint8_t black_palette[format::PALETTE_SIZE];

  int16_t current_screen;
  int16_t screen_faded;  // 1: faded to black, the next change_screen only fades in

  CommandLine command_line;  // its history survives from one game to the next

  // The game loop lowers beep_recency once per key and every beep sets it to
  // 2; consecutive_beeps counts the beeps that followed a beep on the key
  // just before.
  int16_t beep_recency;
  int16_t consecutive_beeps;
};
static_assert(std::is_trivially_copyable_v<Session>);
static_assert(std::has_unique_object_representations_v<Session>, "no padding: equal states, equal bytes");

// ---- one game ---------------------------------------------------------------
// One object's block while it is resident: the bytes exactly as stored, and
// beside them what file2mempnt found valid. The block's bytes are never
// written after loading, so the offsets it vouched for stay valid until
// free_screen.
struct LoadedBlock {
  uint8_t* data;
  uint32_t size;
  bool resolved;      // file2mempnt has checked every reference in the block
  uint32_t comm_ptr;  // block offset of the command list
  uint16_t max_cond;
  uint16_t commands;  // entries of the command list
};

// The tables, each a block from mem_alloc. An entry of object_blocks lives
// for a screen only: it is valid while its object's FLG_RESIDENT is set.
struct Database {
  PlatformFile* game_file;  // GAME.DAT, open for the whole game
  format::Header game_header;
  ObjectState* object_states;       // OBJ_NO entries; object k at k - 1
  format::FileEntry* object_files;  // OBJ_NO entries
  LoadedBlock* object_blocks;       // OBJ_NO entries
  format::FileEntry* screen_files;  // SCR_NO entries
  uint8_t* vocabulary_block;        // COMM_SIZE bytes
  // CHAR.DAT, read by load_database; release_database leaves it, as nothing
  // is printed before the next game reads it again.
  uint8_t font[format::FONT_BYTES];
  // GAME.TXT, read by load_game_texts after the tables; null when the game
  // has none and every text is the engine's own.
  format::GameTexts* texts;
  // The name of this build in its saves, and of their folder when the game
  // has no IFID: a hash of GAME.DAT worked out the first time a save is made
  // or looked for (database/saved_game.h); 0 until then.
  uint64_t game_id;
  // From the game's card (game.iFiction), read by load_game_card: the IFID
  // its saves are filed under, in capitals, and the name of this release;
  // each empty when the game has none.
  char ifid[format::SAVE_IFID_BYTES + 1];
  char release[format::SAVE_RELEASE_BYTES + 1];
  // The source's names of the screens and objects, from the kit's source map
  // beside GAME.DAT; empty for a game without one (database.cpp).
  format::BuildNames names;
};

// ---- one screen -------------------------------------------------------------
// The procedure runner asks for a list's entries one after another, from the
// first (again after each restart). The longest run of entries known to come
// before the list's 0 entry is kept, so that a long list costs one step per
// entry rather than a walk from its record each time. It belongs to one
// loading of one block, and is forgotten whenever blocks are loaded.
struct ListCursor {
  const uint8_t* data;  // the block; null: no list
  uint16_t object, command;
  size_t entries;  // entries 0 .. entries - 1 have nonzero numbers
};

struct Scene {
  uint8_t* screen_picture;  // the room's picture block, from mem_alloc
  uint32_t screen_picture_size;
  ListCursor list_cursor;
};

// ---- the way back through one game --------------------------------------------
// For undo: the key loop's state after each of the last commands of the game
// being played, the state before its first command included, each a saved
// game (database/saved_game.h) but kept more closely: the states lie in
// memory that game/undo.cpp keeps for the whole process, and this record says
// which of them belong to this game. Lives from the game's first command to
// end_game.
constexpr int16_t UNDO_STEPS = 100;
struct UndoHistory {
  int16_t newest;  // the block of the state the key loop is in
  int16_t kept;    // states held, the newest among them; a ring of UNDO_STEPS + 1
};

// ---- the lines of text ------------------------------------------------------
// The text stream (display/text_stream.h) turns printed letters into lines;
// between two prints it holds the line under way and the last few rows a menu
// may name. Its listeners are the program's, not the engine's, and stay with
// it.
enum class TextKind : uint8_t;  // display/text_stream.h; the value 0 is STORY

// A line longer than this (a paragraph without a line break) is delivered in
// pieces of this size.
constexpr size_t TEXT_LINE_BYTES = 1024;

// Menus print their items and then put the marker beside one of them; the
// stream keeps the last few lines by the row of their first letter to name
// the marked item. A menu never has more items than this.
constexpr int KNOWN_ROWS = 16;
constexpr size_t ROW_TEXT_BYTES = 48;

struct KnownRow {
  int16_t y;
  bool used;
  char text[ROW_TEXT_BYTES];
};

struct TextLines {
  TextKind kind;
  char line[TEXT_LINE_BYTES + 1];
  size_t length;
  int16_t line_y;  // the row of the line's first letter
  // Where the cursor stood after the last character observed; a character
  // printed anywhere else starts a new line.
  int16_t next_x = -1, next_y = -1;
  bool returned;  // a carriage return since the last letter
  KnownRow rows[KNOWN_ROWS];
  int next_row;
};

// ---- what the player has been told ---------------------------------------------
// The process's, like session, but neither a save nor a state of the way back
// holds it: a notice told once is news to the player, not part of the game.
struct Notices {
  // An autosave could not be written, and none has been since; the player
  // was told (game/undo.cpp).
  bool autosave_failing;
};

extern Session session;
extern Database database;
extern Scene scene;
extern UndoHistory undo_history;
extern TextLines text_lines;
extern Notices notices;

// Every record as a fresh process has it. The blocks the pointers name are
// forgotten, not freed: give them back first (release_database), or let the
// backend take back everything at once. What the program around the engine
// has set (the listeners of the text stream and of the story) stays.
void engine_reset();
