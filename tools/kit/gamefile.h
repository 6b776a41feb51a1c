// Reading a game folder back: every structure of GAME.DAT, CHAR.DAT and the
// .gfx files decoded into plain values, with a finding for every rule the
// data breaks. check prints the findings; dump turns the values into source.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "art.h"
#include "diag.h"
#include "format/format.h"
#include "game_input.h"
#include "texts.h"

namespace kit {

// The .gfx files: the title and final pictures, then the end messages.
constexpr unsigned GFX_FILES = format::GAME_FILE_COUNT - format::GF_TITLE;

struct DPicture {
  bool ok = false;  // header and pixels inside their block
  uint16_t rows = 0, width = 0, x = 0, y = 0;
  Bytes pixels;
};

struct DProc {
  uint16_t number = 0;
  size_t at = 0;                // block offset of the argument block
  bool ok = true;               // the arguments could be read
  std::vector<uint16_t> words;  // the fixed words of the procedure
  std::string text;             // print
  std::vector<DProc> nested;    // conditionals
  int dialog = -1;              // dialog: index of its first block in DObject::dialogs
};

struct DDialog {
  size_t at = 0;
  std::string text;
  std::vector<DProc> records;
  std::vector<std::string> answers;
  std::vector<int> targets;  // index into DObject::dialogs, -1 when unreadable
};

struct DCommand {
  uint16_t verb = 0, obj2 = 0, rsv = 0;
  std::vector<DProc> procs;
};

struct DObject {
  format::ObjectState state{};
  format::FileEntry entry{};
  bool loaded = false;
  uint16_t max_cond = 0;
  std::vector<uint32_t> scr_ptr;
  std::map<uint32_t, DPicture> pictures;  // by block offset
  std::vector<std::string> names;
  std::vector<DCommand> commands;
  std::vector<DDialog> dialogs;
  std::map<size_t, int> dialog_at;  // block offset -> index
};

struct DGame {
  bool ok = false;       // GAME.DAT could be read at all
  std::string dat_name;  // as found, for findings
  std::array<std::string, GFX_FILES> gfx_names;
  format::Header header{};
  Palette palette{};
  std::vector<std::vector<std::string>> verbs;
  std::vector<DPicture> screens;
  std::vector<DObject> objects;
  bool have_font = false;
  Bytes char_dat;
  std::array<std::optional<DPicture>, GFX_FILES> gfx;  // by GameFile, from GF_TITLE on
  std::optional<Texts> texts;                          // GAME.TXT, when there is one and it breaks no rule
  std::optional<format::PackageCard> card;             // game.iFiction, when there is one and it is a card
  std::optional<Bytes> cover;                          // cover.png, when there is one
};

// Findings go to diags, named after files as found in the folder or the
// game file.
DGame read_game(const GameInput& input, Diagnostics& diags);
// input as GameInput::open takes it.
DGame read_game(const std::string& input, Diagnostics& diags);

// Whether procs[i] never runs, because the procedure before it ends the
// command: check warns of it and the index lists it, by this one rule.
bool never_runs(const std::vector<DProc>& procs, size_t i);

// What check says about the game as it is played (check_play.cpp): names
// and words that another object or verb always takes first, procedures that
// never run, texts that scroll away, end messages without pictures, and
// deaths that Retry runs into again; all of them warnings.
void play_findings(const DGame& game, Diagnostics& diags);

}  // namespace kit
