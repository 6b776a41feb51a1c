/*
 * Turns letter sets from BDF or PSF files into CHAR.DAT bytes and back, with LetterSet as the form
 * in between. The readers bring a file's letters into one common cell, and check_cell refuses a
 * cell too large for a CHAR.DAT slot before any bits are stored. In the other direction
 * decode_char_dat has to infer the cell and the two colours from the slots, because each slot
 * carries its own size and a colour per pixel. write_sheet skips that step and draws the slots'
 * own sizes and colours.
 */
#include "letters.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "diag.h"
#include "format/format.h"

namespace kit {
namespace {

// The sign test has to come before the casts, since a negative side would turn into a huge size_t.
// An 8x12 cell has 96 pixels and passes; 8x13 has 104 and is refused.
void check_cell(int w, int h, const std::string& path) {
  if (w <= 0 || h <= 0) throw Failure{path + ": the letters have no size"};
  if (size_t(w) * size_t(h) > format::MAX_GLYPH_PIXELS)
    throw Failure{path + ": letters are " + std::to_string(w) + "x" + std::to_string(h) + " = " +
                  std::to_string(w * h) + " pixels; a letter may have at most 96 (8x12 fits)"};
}

}  // namespace

// Reads line by line and looks only at the keywords it needs; properties and metrics are passed
// over. A code that occurs twice keeps its later letter.
LetterSet parse_bdf(const std::string& text, const std::string& path) {
  std::istringstream in(text);
  std::string line;
  LetterSet set;
  int fw = 0, fh = 0, fx = 0, fy = 0;
  bool have_box = false;
  int line_no = 0;
  auto where = [&] { return path + ":" + std::to_string(line_no); };
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::string kw;
    ls >> kw;
    if (line_no == 1 && kw != "STARTFONT") throw Failure{path + ": not a BDF file (no STARTFONT)"};
    if (kw == "FONTBOUNDINGBOX") {
      // The letters read so far were laid out in the first box's cell.
      if (have_box) throw Failure{where() + ": a second FONTBOUNDINGBOX"};
      if (!(ls >> fw >> fh >> fx >> fy)) throw Failure{where() + ": malformed FONTBOUNDINGBOX"};
      check_cell(fw, fh, path);
      set.cell_width = fw;
      set.cell_rows = fh;
      have_box = true;
    } else if (kw == "STARTCHAR") {
      if (!have_box) throw Failure{where() + ": STARTCHAR before FONTBOUNDINGBOX"};
      long code = -1;
      // A letter without a BBX line of its own takes the whole font box.
      int bw = fw, bh = fh, bx = fx, by = fy;
      std::vector<std::string> rows;
      bool in_bitmap = false;
      // This inner loop shares line and line_no with the outer one, so positions in messages stay
      // right. It also ends at the end of the file, and the letter read so far is still stored.
      while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream cs(line);
        std::string ck;
        cs >> ck;
        if (ck == "ENDCHAR") break;
        if (in_bitmap) {
          // After BITMAP every line up to ENDCHAR counts as a row, even an empty one, which then
          // reads as blank pixels.
          rows.push_back(ck);
        } else if (ck == "ENCODING") {
          cs >> code;
        } else if (ck == "BBX") {
          if (!(cs >> bw >> bh >> bx >> by)) throw Failure{where() + ": malformed BBX"};
        } else if (ck == "BITMAP") {
          in_bitmap = true;
        }
      }
      // A letter whose ENCODING is missing keeps -1 and is skipped here, like the codes outside '
      // ' to 'z' that CHAR.DAT has no slot for.
      if (code < 32 || code > 122) continue;
      BitGlyph g;
      g.present = true;
      g.bits.assign(size_t(fw) * fh, false);
      // Positions from the file may be anything an int holds: computed wide,
      // so that a far-off one is refused below rather than overflowing.
      long long col0 = (long long)bx - fx;
      // BDF measures upwards from the baseline, the cell downwards from its top. In a 12-row font
      // box with fy = -2 the top edge is at 10; a letter 7 rows high with by = 0 has its top at 7,
      // so it starts in row 3.
      long long row0 = ((long long)fy + fh) - ((long long)by + bh);
      for (int r = 0; r < bh && r < int(rows.size()); ++r) {
        const std::string& hex = rows[size_t(r)];
        for (int c = 0; c < bw; ++c) {
          // One hexadecimal digit holds four pixels, the leftmost in its highest bit: column 5 is
          // digit 1 with mask 8 >> 1 = 4. A row shorter than the box leaves the rest blank.
          size_t digit = size_t(c / 4);
          if (digit >= hex.size()) break;
          // A character that is no hexadecimal digit reads as 0; std::stoi would throw on it.
          int v = std::isxdigit(uint8_t(hex[digit])) ? std::stoi(std::string(1, hex[digit]), nullptr, 16) : 0;
          if (!(v & (8 >> (c % 4)))) continue;
          long long x = col0 + c, y = row0 + r;
          // Only set pixels come this far, so a letter's box may reach beyond the font box as long
          // as the part outside is blank.
          if (x < 0 || y < 0 || x >= fw || y >= fh)
            throw Failure{where() + ": letter " + std::to_string(code) +
                          " has pixels outside the font's bounding box"};
          g.bits[size_t(y) * fw + size_t(x)] = true;
        }
      }
      set.glyphs[size_t(code - 32)] = g;
    }
  }
  // An empty file ends up here too, since the STARTFONT test runs only once a line has been read.
  if (!have_box) throw Failure{path + ": not a BDF file (no FONTBOUNDINGBOX)"};
  return set;
}

// Both header layouts are reduced to the same five numbers, and a single loop then reads the
// letters from either.
LetterSet parse_psf(const Bytes& d, const std::string& path) {
  uint32_t count, bytes_per_glyph, height, width, header;
  // Little-endian, without a bounds test of its own: it is called only after the file is known to
  // have 32 bytes.
  auto u32 = [&](size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
  };
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    // This header stores no width. Letters are 8 pixels wide, so a row is one byte and a letter
    // takes as many bytes as it has rows.
    count = (d[2] & 1) ? 512 : 256;
    height = d[3];
    width = 8;
    bytes_per_glyph = height;
    header = 4;
  } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    header = u32(8);
    count = u32(16);
    bytes_per_glyph = u32(20);
    height = u32(24);
    width = u32(28);
    // Rows are padded to whole bytes, so a letter 9 wide and 10 high must take 2 * 10 = 20 bytes.
    // The row offsets used below depend on this.
    if (width == 0 || height == 0 || bytes_per_glyph != height * ((width + 7) / 8))
      throw Failure{path + ": malformed PSF header"};
  } else {
    throw Failure{path + ": not a PSF file"};
  }
  // This limit comes before the conversions to int, where a large 32-bit value could turn
  // negative.
  if (width > 64 || height > 64) throw Failure{path + ": letters too large"};
  check_cell(int(width), int(height), path);
  LetterSet set;
  set.cell_width = int(width);
  set.cell_rows = int(height);
  size_t row_bytes = (width + 7) / 8;
  // A file with fewer letters than this range leaves the remaining glyphs marked as not present.
  for (uint32_t code = 32; code <= 122 && code < count; ++code) {
    size_t at = size_t(header) + size_t(code) * bytes_per_glyph;
    // The whole letter is checked at once, so the pixel loops below need no test of their own.
    if (at + bytes_per_glyph > d.size()) throw Failure{path + ": file ends inside the letters"};
    BitGlyph g;
    g.present = true;
    g.bits.assign(size_t(width) * height, false);
    // The leftmost pixel is the high bit of its byte: column 10 is in byte 1 of the row, at bit 7
    // - 2 = 5.
    for (uint32_t r = 0; r < height; ++r)
      for (uint32_t c = 0; c < width; ++c)
        g.bits[size_t(r) * width + c] = (d[at + r * row_bytes + c / 8] >> (7 - c % 8)) & 1;
    set.glyphs[code - 32] = g;
  }
  return set;
}

// Two matching bytes are enough to choose PSF; parse_psf then tests the full signature. Whatever
// else comes in is handed to parse_bdf, which gives the message for unknown files.
LetterSet read_letters(const std::string& path) {
  Bytes d = read_file(path);
  if (d.size() >= 4 && ((d[0] == 0x36 && d[1] == 0x04) || (d[0] == 0x72 && d[1] == 0xB5)))
    return parse_psf(d, path);
  return parse_bdf(std::string(d.begin(), d.end()), path);
}

// Letters that are not present are filled with paper, so every slot has the same size and complete
// pixels.
Bytes char_dat(const LetterSet& set, uint8_t ink, uint8_t paper) {
  Bytes out(format::FONT_BYTES, 0);
  size_t n = size_t(set.cell_width) * set.cell_rows;
  for (size_t k = 0; k < 91; ++k) {
    size_t at = k * format::FONT_SLOT;
    // A slot starts with rows, then width, low byte first, followed by one byte per pixel. An 8x12
    // cell gives 12, 0, 8, 0 and then 96 pixels, which fills the 100 bytes.
    out[at] = uint8_t(set.cell_rows);
    out[at + 1] = uint8_t(set.cell_rows >> 8);
    out[at + 2] = uint8_t(set.cell_width);
    out[at + 3] = uint8_t(set.cell_width >> 8);
    const BitGlyph& g = set.glyphs[k];
    // The second limit keeps an oversized set from writing into the next slot. A smaller cell
    // leaves the end of its slot at 0.
    for (size_t i = 0; i < n && i < format::MAX_GLYPH_PIXELS; ++i)
      out[at + 4 + i] = (g.present && i < g.bits.size() && g.bits[i]) ? ink : paper;
  }
  return out;
}

// Each letter is written with the font's own box at offset 0, so parse_bdf puts it back at column
// 0 and row 0 unchanged.
std::string bdf_text(const LetterSet& set, const std::string& name) {
  std::ostringstream s;
  int w = set.cell_width, h = set.cell_rows;
  int present = 0;
  // Counted beforehand because CHARS stands ahead of the letters, and absent ones are left out.
  for (const BitGlyph& g : set.glyphs) present += g.present;
  s << "STARTFONT 2.1\nFONT " << name << "\nSIZE " << h << " 75 75\nFONTBOUNDINGBOX " << w << " " << h
    << " 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT " << h << "\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS " << present
    << "\n";
  char buf[16];
  for (int k = 0; k < 91; ++k) {
    const BitGlyph& g = set.glyphs[size_t(k)];
    if (!g.present) continue;
    s << "STARTCHAR char" << (32 + k) << "\nENCODING " << (32 + k) << "\nSWIDTH 500 0\nDWIDTH " << w
      << " 0\nBBX " << w << " " << h << " 0 0\nBITMAP\n";
    int row_bytes = (w + 7) / 8;
    for (int r = 0; r < h; ++r) {
      std::string row;
      for (int b = 0; b < row_bytes; ++b) {
        // Pixels fill a byte from its high bit; for a width of 6 the two lowest bits stay 0.
        int v = 0;
        for (int c = 0; c < 8; ++c) {
          int x = b * 8 + c;
          if (x < w && g.bits[size_t(r) * w + size_t(x)]) v |= 0x80 >> c;
        }
        // Two digits always, leading zero included, because a digit's place in the row decides its
        // columns.
        std::snprintf(buf, sizeof buf, "%02X", v);
        row += buf;
      }
      s << row << "\n";
    }
    s << "ENDCHAR\n";
  }
  s << "ENDFONT\n";
  return s.str();
}

// Works in two passes: the first collects sizes and colour counts, the second copies the pixels
// once cell and paper are settled.
DecodedLetters decode_char_dat(const Bytes& data) {
  DecodedLetters out;
  Bytes d = data;
  if (d.size() < format::FONT_BYTES) {
    out.losses.push_back("the file is shorter than 9,100 bytes; missing letters are left blank");
    // The padding lets both passes index each slot without bounds tests; an added slot reads as a
    // letter of 0 rows.
    d.resize(format::FONT_BYTES, 0);
  }
  int w = 0, h = 0;
  std::map<uint8_t, size_t> counts;
  std::map<std::pair<int, int>, int> sizes;  // (width, rows) of the letters that have pixels
  for (size_t k = 0; k < 91; ++k) {
    size_t at = k * format::FONT_SLOT;
    int rows = d[at] | d[at + 1] << 8, width = d[at + 2] | d[at + 3] << 8;
    if (size_t(rows) * size_t(width) > format::MAX_GLYPH_PIXELS) {
      out.losses.push_back("letter " + std::to_string(32 + k) +
                           " is larger than 96 pixels; it is left blank");
      continue;
    }
    // A letter without pixels (0 rows or 0 wide, whatever the other size)
    // says nothing about the cell.
    if (rows == 0 || width == 0) continue;
    ++sizes[{width, rows}];
    w = std::max(w, width);
    h = std::max(h, rows);
    for (int i = 0; i < rows * width; ++i) ++counts[d[at + 4 + size_t(i)]];
  }
  // Letters of 12x8 and 8x12 would need a 12x12 cell, 144 pixels, so the commonest size is taken.
  // On a tie the narrower one wins, as the map is ordered by width first.
  if (sizes.size() > 1) {
    if (size_t(w) * size_t(h) <= format::MAX_GLYPH_PIXELS) {
      out.losses.push_back("the letters differ in size; each is padded to the largest");
    } else {
      // Padding to the widest and the tallest would make a cell larger than
      // a letter may be; the commonest size is kept and the others are cut.
      auto commonest =
          std::max_element(sizes.begin(), sizes.end(), [](auto& a, auto& b) { return a.second < b.second; });
      w = commonest->first.first;
      h = commonest->first.second;
      out.losses.push_back("the letters differ in size; each is cut or padded to the commonest, " +
                           std::to_string(w) + "x" + std::to_string(h));
    }
  }
  // The commonest colour is the paper, the commonest other one the ink.
  std::vector<std::pair<size_t, uint8_t>> by_count;
  for (auto& [colour, n] : counts) by_count.push_back({n, colour});
  // Equal counts are ordered by colour index, so the choice of paper and ink depends on the data
  // alone.
  std::sort(by_count.begin(), by_count.end(),
            [](auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  if (!by_count.empty()) out.paper = by_count[0].second;
  if (by_count.size() > 1) out.ink = by_count[1].second;
  if (by_count.size() > 2)
    out.losses.push_back("the letters have more than two colours; all but the paper become the ink");
  // No letter had any pixels; the set still gets a usable cell, and all its letters are blank.
  if (w == 0 || h == 0) {
    w = 8;
    h = 12;
  }
  out.set.cell_width = w;
  out.set.cell_rows = h;
  for (size_t k = 0; k < 91; ++k) {
    size_t at = k * format::FONT_SLOT;
    int rows = d[at] | d[at + 1] << 8, width = d[at + 2] | d[at + 3] << 8;
    BitGlyph g;
    // Blank and oversized letters are marked present as well, so bdf_text writes all 91.
    g.present = true;
    g.bits.assign(size_t(w) * h, false);
    if (size_t(rows) * size_t(width) <= format::MAX_GLYPH_PIXELS)
      for (int r = 0; r < std::min(rows, h); ++r)
        for (int c = 0; c < std::min(width, w); ++c)
          g.bits[size_t(r) * w + size_t(c)] = d[at + 4 + size_t(r * width + c)] != out.paper;
    out.set.glyphs[k] = g;
  }
  return out;
}

void write_sheet(const std::string& path, const Bytes& data, const Palette& pal) {
  Bytes d = data;
  // Only ever lengthens the data, so that every slot can be read.
  d.resize(std::max(d.size(), format::FONT_BYTES), 0);
  int cw = 0, ch = 0;
  for (size_t k = 0; k < 91; ++k) {
    size_t at = k * format::FONT_SLOT;
    int rows = d[at] | d[at + 1] << 8, width = d[at + 2] | d[at + 3] << 8;
    if (size_t(rows) * size_t(width) > format::MAX_GLYPH_PIXELS || rows == 0 || width == 0) continue;
    cw = std::max(cw, width);
    ch = std::max(ch, rows);
  }
  // Two extra pixels leave a margin of one on each side of a letter, which the + 1 in its position
  // below accounts for.
  cw += 2;
  ch += 2;
  // 91 letters at 16 to a row need 6 rows; the last row is only partly filled.
  uint32_t W = uint32_t(16 * cw), H = uint32_t(6 * ch);
  Bytes px(size_t(W) * H, 0);
  for (size_t k = 0; k < 91; ++k) {
    size_t at = k * format::FONT_SLOT;
    int rows = d[at] | d[at + 1] << 8, width = d[at + 2] | d[at + 3] << 8;
    if (size_t(rows) * size_t(width) > format::MAX_GLYPH_PIXELS) continue;
    // 'A' is k = 33, so column 1 and row 2; with a 10x14 cell, margins included, it is drawn from
    // (11, 29).
    int ox = int(k % 16) * cw + 1, oy = int(k / 16) * ch + 1;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < width; ++c)
        px[size_t(oy + r) * W + size_t(ox + c)] = d[at + 4 + size_t(r * width + c)];
  }
  write_png(path, W, H, px, pal);
}

}  // namespace kit
