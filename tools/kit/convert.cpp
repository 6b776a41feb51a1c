// gfx and font: single-file conversions between the engine's formats and
// PNG, BDF and PSF.
#include <filesystem>

#include "diag.h"
#include "format/builder.h"
#include "kit.h"
#include "letters.h"
#include "platform/host.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

// Gives the extension with its dot in lower case, so "A.PNG" counts as ".png"; a path without an
// extension gives an empty string.
std::string lower_ext(const std::string& path) {
  std::string e = host_utf8(host_path(path).extension());
  for (char& c : e) c = char(std::tolower(uint8_t(c)));
  return e;
}

// An empty path means the default palette. A PNG must carry a palette of its own; a file with
// another extension is read as GPL.
Palette load_palette(const std::string& path) {
  if (path.empty()) return default_palette();
  if (lower_ext(path) == ".png") {
    Image img = read_png(path);
    if (!img.plte) throw Failure{path + ": has no palette (it is not an indexed PNG)"};
    return *img.plte;
  }
  return read_gpl(path);
}

}  // namespace

// The input's extension picks the direction: ".png" is packed into an engine picture, everything
// else is read as one and written as PNG. A Failure thrown on the way ends as one error line and
// exit code 1.
int run_gfx(const std::string& in, const std::string& out, const GfxOptions& opt, std::ostream& err) {
  try {
    Palette pal = load_palette(opt.palette);
    if (lower_ext(in) == ".png") {
      Image img = read_png(in);
      Bytes px;
      MapResult m = map_to_palette(img, pal, px);
      if (!m.ok) {
        char buf[128];
        std::snprintf(buf, sizeof buf, ": pixel (%u, %u) has colour #%06x, which is not in the palette", m.x, m.y, m.colour);
        throw Failure{in + buf};
      }
      format::Picture p;
      p.width = uint16_t(img.width);
      p.rows = uint16_t(img.height);
      // A position given in the options wins over the offset stored in the PNG, and without either
      // the picture goes to 0, 0.
      int x = opt.have_at ? opt.x : img.offset ? img.offset->first : 0;
      int y = opt.have_at ? opt.y : img.offset ? img.offset->second : 0;
      // Checked before x and y are narrowed to uint16_t, where a negative value would wrap. A
      // picture 320 wide passes only with x = 0.
      if (x < 0 || y < 0 || x + long(img.width) > 320 || y + long(img.height) > 200)
        throw Failure{in + ": the picture at " + std::to_string(x) + ", " + std::to_string(y) + " leaves the 320x200 screen"};
      p.x = uint16_t(x);
      p.y = uint16_t(y);
      p.pixels = px;
      std::string size = opt.size;
      if (size.empty()) {
        // Without a size option the output name decides: "end3.gfx" has eight characters with a
        // digit at index 3 and becomes an endmsg file, "title.gfx" a title.
        std::string name = host_utf8(host_path(out).filename());
        if (lower_ext(out) != ".gfx")
          size = "picture";
        else if (name.rfind("end", 0) == 0 && name.size() == 8 && std::isdigit(uint8_t(name[3])))
          size = "endmsg";
        else
          size = "title";
      }
      Bytes bytes;
      if (size == "picture") {
        bytes = p.bytes();
      } else {
        size_t total = size == "endmsg" ? format::ENDMSG_GFX_BYTES : format::TITLE_GFX_BYTES;
        // The total includes the picture header, so the pixels get only what is left of it.
        if (px.size() > total - format::PICTURE_HEADER)
          throw Failure{in + ": " + std::to_string(px.size()) + " pixels; a " + size + " file holds at most " +
                        std::to_string(total - format::PICTURE_HEADER)};
        bytes = format::gfx_bytes(p, total);
      }
      write_file(out, bytes);
      return 0;
    }
    Bytes d = read_file(in);
    format::ByteView v{d.data(), d.size()};
    format::PictureHeader h;
    if (!format::read_picture_header(v, h)) throw Failure{in + ": too short for a picture record"};
    // Must come before the pixels are sliced out below: the end iterator is computed from the
    // header's rows and width, and would run past the buffer if they promised more than the file
    // holds.
    if (!format::picture_fits(v))
      throw Failure{in + ": the picture's " + std::to_string(h.rows) + "x" + std::to_string(h.width) +
                    " pixels run past the end of the file"};
    if (h.width == 0 || h.rows == 0) throw Failure{in + ": the picture has no pixels"};
    Bytes px(d.begin() + long(format::PICTURE_HEADER), d.begin() + long(format::PICTURE_HEADER + size_t(h.rows) * h.width));
    write_png(out, h.width, h.rows, px, pal, std::make_pair(int32_t(h.x), int32_t(h.y)));
    err << in << ": " << h.width << "x" << h.rows << " at " << h.x << ", " << h.y << "\n";
    return 0;
  } catch (Failure& f) {
    err << "veldrask-kit gfx: error: " << f.message << "\n";
    return 1;
  }
}

// Builds the engine's letter file unless the input is neither BDF nor PSF and the output is a PNG;
// in that case the input is taken as a letter file and drawn as a sheet.
int run_font(const std::string& in, const std::string& out, const FontOptions& opt, std::ostream& err) {
  try {
    std::string ext = lower_ext(in);
    if (ext == ".bdf" || ext == ".psf" || lower_ext(out) != ".png") {
      LetterSet set = read_letters(in);
      std::string missing;
      // The 91 glyphs stand for character codes 32 to 122, space to 'z', so index 33 is 'A'.
      // Missing ones only cause a warning.
      for (int k = 0; k < 91; ++k)
        if (!set.glyphs[size_t(k)].present) missing += char(32 + k);
      if (!missing.empty()) err << in << ": warning: no letters for \"" << missing << "\"; they are left blank\n";
      write_file(out, char_dat(set, uint8_t(opt.ink), uint8_t(opt.paper)));
      return 0;
    }
    Bytes d = read_file(in);
    // A short file is not refused; the sheet is still written.
    if (d.size() < 9100) err << in << ": warning: shorter than 9,100 bytes; missing letters are left empty\n";
    write_sheet(out, d, load_palette(opt.palette));
    return 0;
  } catch (Failure& f) {
    err << "veldrask-kit font: error: " << f.message << "\n";
    return 1;
  }
}

}  // namespace kit
