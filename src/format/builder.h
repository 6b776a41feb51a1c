// Assembles GAME.DAT, pictures and letter sets from plain values: the kit's
// back end and the tests' fixture maker. Everything builds to bytes, so a test
// that wants a broken file builds a good one and then spoils the bytes (or
// uses the raw overrides below).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/format.h"

namespace format {

using Bytes = std::vector<uint8_t>;

void put_u16(Bytes& b, size_t offset, uint16_t v);  // b must be large enough
void put_u32(Bytes& b, size_t offset, uint32_t v);
void append_u16(Bytes& b, uint16_t v);
void append_u32(Bytes& b, uint32_t v);

// A Picture record: rows, width, x, y and rows * width pixels. The pixels
// are written as given, so a test can make one whose data is short.
struct Picture {
  uint16_t rows = 0, width = 0, x = 0, y = 0;
  Bytes pixels;  // rows * width bytes
  Bytes bytes() const;
};
Picture solid_picture(uint16_t x, uint16_t y, uint16_t width, uint16_t rows, uint8_t colour);

// Where a tagged procedure's argument block (or a tagged dialog block) was
// laid out: from the start of the blob holding it in Proc::marks, from the
// start of the object block in ObjectBlock::bytes. The kit tags what it
// compiles from the source to find it again in the data.
struct Mark {
  uint32_t tag;
  uint16_t number;  // the procedure; P_DIALOG for a dialog block
  size_t at;
};

// Argument blocks are self-contained blobs: any offset inside one counts from
// the blob's own start, so blobs nest by appending.
struct Proc {
  uint16_t number = 0;
  Bytes args;
  uint32_t tag = 0;              // 0: nobody asks where it went
  std::vector<Mark> marks = {};  // the tagged procedures inside args
};
namespace args {
Bytes words(std::initializer_list<uint16_t> w);  // setc/andf/orf/xorf/goscr/setscr/delay
Bytes text(const std::string& s);                // print: the text and its 0
// in_p_ifcee / in_p_ifcnee: object, value, nested list.
Bytes if_cond(uint16_t object, uint16_t value, const std::vector<Proc>& nested,
              std::vector<Mark>* marks = nullptr);
// in_p_iffoee / in_p_iffaee / in_p_iffxee: object, mask, value, nested list.
Bytes if_flags(uint16_t object, uint16_t mask, uint16_t value, const std::vector<Proc>& nested,
               std::vector<Mark>* marks = nullptr);

// A dialog block and the sub-dialogs its answers lead to. Sub-dialogs are laid
// out after every block that leads to them, so every offset leads forward.
// A record's arguments of up to 18 bytes stand in the record itself. Longer
// ones cannot stay in place (they would run into the next record's run word),
// so the record holds a test that always holds instead, in_p_iffoee on object
// 1 with mask and value 0xFFFF, whose one nested entry leads forward to the
// real arguments, stored after the block's answer offsets. The result of the
// procedure comes up through the test unchanged.
// An answer whose target is out of range, or would close a cycle (which no
// forward offset can express), leads back to its own block (offset 0).
struct Dialog {
  std::string text;           // printed as it stands (carry your own "\n\r")
  std::vector<Proc> records;  // each run word is the record count, end word 0
  struct Answer {
    std::string text;
    int target;  // index into the dialogs vector passed to dialog()
  };
  std::vector<Answer> answers;
  uint32_t tag = 0;  // marks where the block went
};
// Lays out dialogs[0] and everything reachable from it; a target index shared
// by several answers gives one shared block.
Bytes dialog(const std::vector<Dialog>& dialogs, std::vector<Mark>* marks = nullptr);
}  // namespace args

struct Command {
  uint16_t verb = 0;
  uint16_t obj2 = 0;
  uint16_t rsv = 0;
  std::vector<Proc> procs;  // the terminating 0 entry is added by the builder
};

struct ObjectBlock {
  std::vector<Picture> pictures;       // distinct pictures
  std::vector<int> condition_picture;  // per condition 0..MAX_COND: index into pictures
  std::vector<std::string> names;
  std::vector<Command> commands;
  // Laid out: MAX_COND, COMM_PTR, SCR_PTRs, names, command list, records,
  // argument blocks, pictures, filler (zeros) to a whole paragraph, with at
  // least one byte after an empty argument block at the end. An empty
  // condition_picture gives one condition per picture; with no pictures at
  // all, condition 0 shows a 0 x 0 picture at (0, 0). A condition naming no
  // picture shows picture 0. marks, when given, receives where the tagged
  // procedures went.
  Bytes bytes(std::vector<Mark>* marks = nullptr) const;
};

struct Object {
  int16_t scr = 0;
  uint16_t flg = 0;
  uint16_t cdt = 0;
  ObjectBlock block;
  std::optional<Bytes> raw_block;  // used instead of block when set
};

struct Game {
  // Each verb entry is a list of synonyms; a two-part word holds WORD_SPLIT
  // between its parts ("PUT\xFEIN").
  std::vector<std::vector<std::string>> verbs;
  std::vector<Picture> screens;            // background of screen n
  std::vector<Object> objects;             // object k is objects[k - 1]
  Bytes palette = Bytes(PALETTE_SIZE, 0);  // 0..255 components

  // Layout: header, screen table, object file table, object states, palette,
  // vocabulary, screen blocks, object blocks; every block paragraph aligned.
  // layout, when given, receives where everything went (for tests that spoil
  // a particular field).
  struct Layout {
    uint32_t OBJ_PTR = 0, PAL_OFFSET = 0, COMM_OFFSET = 0, COMM_SIZE = 0;
    std::vector<FileEntry> screens, objects;
  };
  Bytes bytes(Layout* layout = nullptr) const;
};
Bytes vocabulary_bytes(const std::vector<std::vector<std::string>>& verbs);

// CHAR.DAT from up to 91 glyphs for ' '..'z' (missing ones are 0 x 0); a
// glyph's pixels are cut at the 96 bytes a slot holds.
struct Glyph {
  uint16_t rows = 0, width = 0;
  Bytes pixels;
};
Bytes font_bytes(const std::vector<Glyph>& glyphs);
// A plain letter set for tests: every glyph 8 x 12 with a pattern unique to
// its character in the given ink colour, so text on screen can be read back.
Bytes test_font(uint8_t ink = 15);

// A .gfx file: the picture record padded with zeros (or cut) to exactly size
// bytes (TITLE_GFX_BYTES or ENDMSG_GFX_BYTES).
Bytes gfx_bytes(const Picture& p, size_t size);

}  // namespace format
