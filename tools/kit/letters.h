// Letter sets: BDF and Linux console PSF files in, CHAR.DAT and BDF out.
// A letter set here is one bit per pixel in a common cell; CHAR.DAT gives
// each letter the cell's size, set pixels in the ink colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "art.h"

namespace kit {

struct BitGlyph {
  bool present = false;
  std::vector<bool> bits;  // cell_rows * cell_width, row after row
};

struct LetterSet {
  int cell_width = 0, cell_rows = 0;
  std::array<BitGlyph, 91> glyphs;  // ' ' .. 'z'
};

LetterSet builtin_letters();
// BDF or PSF (told apart by their first bytes). Throws Failure, also for a
// cell larger than a CHAR.DAT letter may be.
LetterSet read_letters(const std::string& path);
LetterSet parse_bdf(const std::string& text, const std::string& path);
LetterSet parse_psf(const Bytes& data, const std::string& path);

// CHAR.DAT: 91 slots of 100 bytes; missing letters become blank cells.
Bytes char_dat(const LetterSet& set, uint8_t ink, uint8_t paper);
std::string bdf_text(const LetterSet& set, const std::string& name);

// The letters of a CHAR.DAT file as a bit letter set. Reports how the file
// was read back (ink, paper) and whether that lost anything (letters of
// other sizes or colours).
struct DecodedLetters {
  LetterSet set;
  uint8_t ink = 15, paper = 0;
  std::vector<std::string> losses;
};
DecodedLetters decode_char_dat(const Bytes& data);

// A picture of all 91 letters, 16 to a row, for looking at a CHAR.DAT.
void write_sheet(const std::string& path, const Bytes& char_dat, const Palette& pal);

}  // namespace kit
