/*
 * Makes the graphics of a game: its palette, the pictures of screens and objects, the letter set
 * and the .gfx files. The palette has to be loaded first, because each picture is mapped onto its
 * indexes and black is looked up in it. Failures are reported at the place in the source that
 * asked for the picture, and the methods still return something of the right type, so the caller
 * can go on and find more errors. Clear pixels leave here as a separate mask, which comes back to
 * blend once the object's screen is known.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "compile_parts.h"
#include "letters.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

constexpr long TEXT_WINDOW_TOP = 109;
// A full-width background stops a row above the text window.
constexpr uint16_t BACKGROUND_ROWS = 108;

}  // namespace

void Art::load_palette() {
  // The default stays in force when the source names no palette or the named one cannot be read,
  // so the pictures can still be mapped.
  palette_ = default_palette();
  if (!src_.palette) return;
  const Str& p = *src_.palette;
  try {
    const std::string path = file_in_folder(src_.dir, p.text, SOURCE_FOLDER);
    Bytes head = read_file(path);
    // The kind of file is told by its first bytes, not by its name: those of a PNG lead to its
    // colour table, and anything else is read as a GPL palette.
    if (head.size() >= 8 && head[0] == 0x89 && head[1] == 'P') {
      Image img = read_png(path);
      if (!img.plte) throw Failure{p.text + ": has no palette (it is not an indexed PNG)"};
      palette_ = *img.plte;
    } else {
      palette_ = read_gpl(path);
    }
  } catch (Failure& f) {
    report_.error(p.loc, f.message);
  }
}

format::Picture Art::picture(const PictureRef& ref, const std::string& what, Bytes* clear) {
  format::Picture pic;
  // Checked before the casts below, which would turn a position of -1 into 65535.
  if (ref.x < 0 || ref.y < 0 || ref.x > 319 || ref.y > 199) {
    report_.error(ref.loc, what + ": position " + std::to_string(ref.x) + ", " + std::to_string(ref.y) +
                               " is outside the 320x200 screen");
    return pic;
  }
  pic.x = uint16_t(ref.x);
  pic.y = uint16_t(ref.y);
  // A reference without a picture still keeps its position, with no width, rows or pixels.
  if (ref.none) return pic;
  try {
    const std::string path = file_in_folder(src_.dir, ref.file, SOURCE_FOLDER);
    Image img = read_png(path);
    Bytes px;
    // Nearest colours can be asked for on this picture or for the whole build; otherwise a colour
    // that the palette lacks is an error.
    MapResult m = map_to_palette(img, palette_, px, ref.nearest || src_.nearest);
    if (!m.ok) {
      char buf[160];
      std::snprintf(buf, sizeof buf, ": pixel (%u, %u) has colour #%06x, which is not in the palette", m.x,
                    m.y, m.colour);
      std::string msg = ref.file + buf;
      if (m.bad > 1) msg += " (" + std::to_string(m.bad) + " such pixels)";
      msg += "; 'nearest' after the picture, or build --nearest, takes the palette's nearest colour";
      report_.error(ref.loc, msg);
      return pic;
    }
    // A picture may touch the edge: 20 pixels wide at x 300 ends at 320 and passes, at 301 it does
    // not. This also bounds the sizes before they are cut to 16 bits.
    if (ref.x + long(img.width) > 320 || ref.y + long(img.height) > 200) {
      report_.error(ref.loc, ref.file + ": a " + std::to_string(img.width) + "x" +
                                 std::to_string(img.height) + " picture at " + std::to_string(ref.x) + ", " +
                                 std::to_string(ref.y) + " leaves the 320x200 screen");
      return pic;
    }
    pic.width = uint16_t(img.width);
    pic.rows = uint16_t(img.height);
    if (ref.transparent && (*ref.transparent < 0 || *ref.transparent > 255)) {
      report_.error(ref.transparent_loc, "the transparent colour must be a palette index 0 to 255");
      return pic;
    }
    // The mask has one byte per pixel and joins the PNG's own clear pixels with those of the
    // transparent colour. That colour is compared after mapping, so it is an index into the game's
    // palette, not the PNG's. A mask that marks nothing is handed back empty, which is how
    // Compiler::conditions knows there is nothing to blend.
    if (clear) {
      *clear = img.clear;
      if (ref.transparent) {
        clear->resize(px.size(), 0);
        for (size_t i = 0; i < px.size(); ++i)
          if (px[i] == *ref.transparent) (*clear)[i] = 1;
      }
      if (std::find(clear->begin(), clear->end(), 1) == clear->end()) clear->clear();
    }
    pic.pixels = std::move(px);
  } catch (Failure& f) {
    report_.error(ref.loc, f.message);
  }
  return pic;
}

// One that reaches below the window's top is drawn again at every screen
// change and redraw, over the text.
format::Picture Art::room_picture(const PictureRef& ref, const std::string& what, Bytes* clear) {
  format::Picture pic = picture(ref, what, clear);
  // The sum is the first row below the picture: at y 60, 49 rows give 109 and pass, while 50 rows
  // give 110 and warn.
  if (pic.rows > 0 && pic.y + pic.rows > TEXT_WINDOW_TOP)
    report_.warning(ref.loc,
                    ref.file + ": the picture reaches into the text window (rows 109 to 199), where every " +
                        "redraw paints over the text");
  return pic;
}

format::Picture Art::black_background() const {
  format::Picture pic;
  pic.width = 320;
  pic.rows = BACKGROUND_ROWS;
  const uint8_t black[3] = {0, 0, 0};
  // The palette need not hold pure black, so the closest colour to it is used.
  pic.pixels.assign(size_t(pic.width) * pic.rows, uint8_t(nearest_index(black, palette_)));
  return pic;
}

void Art::blend(format::Picture& object, const Bytes& clear, const format::Picture& background) const {
  const uint8_t black[3] = {0, 0, 0};
  const uint8_t none = uint8_t(nearest_index(black, palette_));
  for (size_t i = 0; i < clear.size() && i < object.pixels.size(); ++i) {
    if (!clear[i]) continue;
    // A pixel's index becomes a place on the screen and then one in the background. In an object
    // 10 wide at 100, 50, pixel 23 is column 3 of row 2, so 103, 52 on the screen; a background
    // 320 wide at 0, 0 gives its pixel 52 * 320 + 103 = 16743. Where the background does not
    // reach, the pixel turns black.
    const long x = long(object.x) + long(i % object.width) - background.x;
    const long y = long(object.y) + long(i / object.width) - background.y;
    const bool inside = x >= 0 && y >= 0 && x < background.width && y < background.rows;
    object.pixels[i] = inside ? background.pixels[size_t(y) * background.width + size_t(x)] : none;
  }
}

format::Bytes Art::letters() {
  LetterSet set = builtin_letters();
  uint8_t ink = 15, paper = 0;
  if (src_.font) {
    const FontDecl& f = *src_.font;
    if (f.ink < 0 || f.ink > 255) report_.error(f.loc, "ink must be a palette index 0 to 255");
    if (f.paper < 0 || f.paper > 255) report_.error(f.loc, "paper must be a palette index 0 to 255");
    ink = uint8_t(f.ink);
    paper = uint8_t(f.paper);
    try {
      set = read_letters(file_in_folder(src_.dir, f.file, SOURCE_FOLDER));
      std::string missing;
      // The set covers the characters 32 to 122, from the space to z.
      for (int k = 0; k < 91; ++k)
        if (!set.glyphs[size_t(k)].present) missing += char(32 + k);
      if (!missing.empty())
        report_.warning(f.loc, f.file + ": no letters for \"" + missing + "\"; they are left blank");
    } catch (Failure& e) {
      report_.error(f.loc, e.message);
    }
  }
  return char_dat(set, ink, paper);
}

void Art::gfx_files(GameFiles& out) {
  auto one = [&](const std::optional<PictureRef>& ref, const std::string& what, size_t size) {
    format::Picture p;
    if (ref) {
      p = picture(*ref, what);
      // The file has a fixed size, and the header takes its share of it before the pixels.
      if (size_t(p.rows) * p.width > size - format::PICTURE_HEADER)
        report_.error(ref->loc, what + " has " + std::to_string(size_t(p.rows) * p.width) +
                                    " pixels; its file holds at most " +
                                    std::to_string(size - format::PICTURE_HEADER));
    }
    // A picture that was not declared still yields a file, made from an empty picture.
    return format::gfx_bytes(p, size);
  };
  out.begin_gfx = one(src_.title, "the title picture", format::TITLE_GFX_BYTES);
  out.end_gfx = one(src_.final_picture, "the final picture", format::TITLE_GFX_BYTES);
  for (unsigned i = 0; i < format::END_MESSAGE_PICTURES; ++i)
    out.endmsg_gfx[i] =
        one(src_.endmsg[i], "end-message picture " + std::to_string(i + 1), format::ENDMSG_GFX_BYTES);
}

}  // namespace kit
