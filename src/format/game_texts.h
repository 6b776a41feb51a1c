// GAME.TXT: a game's own words in place of the engine's. An optional plain
// text file beside GAME.DAT that an author may write by hand (docs/texts.md
// describes it); the engine, the fuzz target and the kit read it with
// read_game_texts, which checks every text against the place it is shown in.
//
//   # a comment
//   title:           THE CELLAR
//   victory: You climb out into the morning.
//          |
//          |  YOU ARE FREE
//   refusal: You can't {line} here.
//   enter 2: The garden, wet with dew.
//   alias: N = GO NORTH
//   alias: I = {F5}
//   drop_full_stop: yes
//
// A text is a list of rows. After the ':' (and after each '|', which starts
// another row, inline or at the start of a following line) one space is
// skipped; trailing spaces are dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/format.h"

namespace format {

constexpr size_t MAX_TEXT_FILE_BYTES = 65535;

// The texts a file sets once each.
enum SingleText : uint8_t {
  TEXT_TITLE,          // the row above the title picture
  TEXT_WINDOW,         // the window's and the web page's title
  TEXT_INTRO,          // printed when a game starts, after screen 0 is shown
  TEXT_VICTORY,        // the victory screen above the final picture
  TEXT_EXIT_QUESTION,  // the rows of the exit confirmation
  TEXT_HELP_GAME,      // F1 in the key loop
  TEXT_HELP_OPTIONS,   // F1 in the options menu
  TEXT_HELP_DIALOG,    // F1 in a conversation
  TEXT_HELP_TITLE,     // F1 on the title screen
  TEXT_KINDS,
};

// The groups the engine picks one entry of at random: the dispatcher's four
// tables, its refusals and the wrong-key nags.
enum ReplyGroup : uint8_t {
  REPLY_EMPTY_LINE,
  REPLY_NO_VERB,
  REPLY_NO_OBJECT,
  REPLY_BAD_SECOND,
  REPLY_REFUSAL,
  REPLY_NAG,
  REPLY_KINDS,
};

constexpr const char* TEXT_NAMES[TEXT_KINDS] = {
    "title",     "window",       "intro",       "victory",    "exit_question",
    "help_game", "help_options", "help_dialog", "help_title",
};
constexpr const char* REPLY_NAMES[REPLY_KINDS] = {
    "empty_line", "no_verb", "no_object", "bad_second", "refusal", "nag",
};
constexpr const char* SCREEN_TEXT_NAME = "enter";  // "enter N": arriving on screen N
constexpr const char* ALIAS_NAME = "alias";
constexpr const char* FULL_STOP_NAME = "drop_full_stop";

// What each text must fit. The box sizes are those of ui/popups.cpp and
// ui/title.cpp, which check them against their geometry at compile time.
struct TextFit {
  uint8_t rows, columns;
};
constexpr TextFit TEXT_FITS[TEXT_KINDS] = {
    {1, 40}, {1, 80}, {6, 40}, {15, 40}, {3, 17},  // title .. exit question
    {9, 32}, {5, 24}, {7, 33}, {4, 24},            // the help boxes
};
constexpr int MAX_BOX_ROWS = 9;  // the most that any box shows

// Replies, nags and entry texts go to the text window, whose seventh row the
// command line takes.
constexpr TextFit WINDOW_TEXT_FIT{6, 40};

// Where a reply quotes the line the parser read ("{line}" in the file),
// without its trailing space.
constexpr const char* LINE_PLACEHOLDER = "{line}";
constexpr char LINE_MARK = 1;

// The keys an alias may stand for, by name as written between braces.
constexpr const char* ALIAS_KEY_NAMES[] = {"Esc", "F1", "F2", "F3", "F4", "F5", "F10"};
constexpr unsigned ALIAS_KEYS = sizeof ALIAS_KEY_NAMES / sizeof ALIAS_KEY_NAMES[0];
// A typed line holds at most 39 letters.
constexpr size_t MAX_ALIAS_LETTERS = 39;

constexpr unsigned MAX_REPLIES = 16;
constexpr unsigned MAX_ALIASES = 256;
constexpr unsigned MAX_SCREEN_TEXTS = 1024;

// count rows, each a zero-terminated string, one after the other from
// arena + at. count 0: the file does not set it.
struct Rows {
  uint32_t at;
  uint16_t count;
};

// from and to are lines as the engine's normalisation leaves them: capitals,
// single spaces, one trailing space. key: 0 for a line, else 1 + the index
// of its name in ALIAS_KEY_NAMES (to is then unused).
struct Alias {
  uint32_t from, to;
  uint8_t key;
};

struct ScreenText {
  uint16_t screen;
  Rows rows;
};

struct GameTexts {
  const char* arena;
  Rows text[TEXT_KINDS];
  uint16_t replies[REPLY_KINDS];  // entries of each group; 0: the engine's own
  Rows reply[REPLY_KINDS][MAX_REPLIES];
  uint16_t aliases;
  Alias alias[MAX_ALIASES];  // in the order of the file
  uint16_t screen_texts;
  ScreenText screen_text[MAX_SCREEN_TEXTS];  // in the order of the file, one per screen at most
  bool drop_full_stop;
};

// The rows of a file never take more bytes than the file itself.
constexpr size_t text_arena_bytes(size_t file_bytes) { return file_bytes + 16; }

// Told of each rule the file breaks, with its line (from 1; 0 for the whole
// file) and a message without the file's name; returns true to read on.
using TextErrorSink = bool (*)(void* context, unsigned line, const char* message);

// Reads file into out, the rows into arena (text_arena_bytes of the file's
// size). screens: how many the game has, for the entry texts. True when the
// file broke no rule; out is then complete.
bool read_game_texts(ByteView file, uint16_t screens, GameTexts& out, char* arena, size_t arena_size,
                     TextErrorSink sink, void* context);

// Row i (from 0) of rows; rows.count must be above i.
const char* text_row(const GameTexts& texts, const Rows& rows, unsigned i);
// The entry text of a screen; null when it has none.
const Rows* screen_text(const GameTexts& texts, uint16_t screen);

}  // namespace format
