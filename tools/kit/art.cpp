/*
 * Moves pictures and palettes between files and the plain byte arrays the kit works on. Every
 * whole-file read goes through read_input, and both PNG encoders share one helper pair that sets
 * up a context and then drains it. A picture normally travels from decode_png as an Image into
 * map_to_palette, whose one-byte-per-pixel result png_bytes can write out again. Failures surface
 * as a thrown Failure naming the file where one is known; read_input and map_to_palette instead
 * report through their results.
 */
#include "art.h"

#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "diag.h"
#include "format/format.h"
#include "platform/host.h"
#include "platform/whole_file.h"

namespace kit {

// Entries 0 to 15 are the sixteen classic colours, 16 to 231 a 6 x 6 x 6 colour cube and 232 to
// 255 a grey ramp. The table is built on the first call and lives until the program ends, so
// callers may keep the reference.
const Palette& default_palette() {
  static const Palette pal = [] {
    Palette p{};
    static const uint8_t classic[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                           {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                           {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                           {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) p[i * 3 + c] = classic[i][c];
    // The cube index is read as three base-6 digits, red first, each scaled by 51 so that digit 5
    // reaches 255. For i = 123 the digits are 3, 2, 3, so entry 139 is (153, 102, 153).
    for (int i = 0; i < 216; ++i) {
      int r = i / 36, g = i / 6 % 6, b = i % 6;
      p[(16 + i) * 3] = uint8_t(r * 51);
      p[(16 + i) * 3 + 1] = uint8_t(g * 51);
      p[(16 + i) * 3 + 2] = uint8_t(b * 51);
    }
    // The greys run from 8 to 238 in steps of 10; pure black and white are already in the cube.
    for (int i = 0; i < 24; ++i) {
      uint8_t v = uint8_t(8 + i * 10);
      p[(232 + i) * 3] = p[(232 + i) * 3 + 1] = p[(232 + i) * 3 + 2] = v;
    }
    return p;
  }();
  return pal;
}

// data is emptied before the read, so after a failure the caller holds no bytes from an earlier
// file.
bool read_input(const std::string& path, Bytes& data, std::string& why) {
  std::string bytes;
  data.clear();
  if (!whole_file::read(path, format::MAX_TOOL_INPUT_BYTES, whole_file::Pipe::refused, bytes, why))
    return false;
  data.assign(bytes.begin(), bytes.end());
  return true;
}

Bytes read_file(const std::string& path) {
  Bytes data;
  std::string why;
  if (!read_input(path, data, why)) throw Failure{path + ": " + why};
  return data;
}

// Replaces whatever the file held. Binary mode keeps line ends as given, for the text overload
// too, which passes its characters through here.
void write_file(const std::string& path, const Bytes& data) {
  std::ofstream out(host_path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  // One test covers both a failed open and a failed write: a stream that did not open is already
  // in the failed state, and write then does nothing.
  if (!out) throw Failure{"cannot write " + path};
}

void write_file(const std::string& path, const std::string& text) {
  write_file(path, Bytes(text.begin(), text.end()));
}

// A folder that already ends in either slash gets no second one: "art" and "art/" both give
// "art/a.png" for "a.png".
std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  char last = dir.back();
  return last == '/' || last == '\\' ? dir + name : dir + "/" + name;
}

std::string file_in_folder(const std::string& dir, const std::string& name, const std::string& folder) {
  // Either slash, and a drive letter, count on every system: a game made on
  // one is built and reported on on the others.
  bool outside = name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
  // Compares each part between slashes as a whole, so "a/../b" is refused while "..a" passes. The
  // bound includes name.size() because a name ending in a slash has an empty last part there,
  // which compare accepts as a position.
  for (size_t at = 0; !outside && at <= name.size();) {
    size_t end = name.find_first_of("/\\", at);
    if (end == std::string::npos) end = name.size();
    outside = name.compare(at, end - at, "..") == 0;
    at = end + 1;
  }
  if (outside)
    throw Failure{"'" + name + "' is not a file inside " + folder +
                  " (no absolute path, no '..'); only files inside it are read"};
  return join_path(dir, name);
}

namespace {
// Lets unique_ptr release the libspng context on every way out, including the Failure throws in
// the middle of a decode or encode.
struct CtxFree {
  void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxFree>;

[[noreturn]] void spng_fail(const std::string& path, int err) {
  throw Failure{path + ": not a readable PNG file (" + spng_strerror(err) + ")"};
}
// An encoder of 8-bit pictures into memory.
Ctx encoder(uint32_t width, uint32_t height, spng_color_type type) {
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) throw Failure{"out of memory"};
  // Makes libspng allocate and grow the output itself; encoded() relies on this when it asks for
  // the finished buffer.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = uint8_t(type);
  spng_set_ihdr(ctx.get(), &ihdr);
  return ctx;
}

// pixels must hold exactly the bytes that the header set by encoder() calls for, as libspng
// rejects another length. Finalizing writes the closing chunk, without which the buffer would not
// be a complete PNG.
Bytes encoded(const Ctx& ctx, const Bytes& pixels, const std::string& path) {
  int err = spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (err) throw Failure{path + ": cannot encode PNG (" + std::string(spng_strerror(err)) + ")"};
  size_t len;
  void* buf = spng_get_png_buffer(ctx.get(), &len, &err);
  if (!buf) throw Failure{path + ": cannot encode PNG"};
  Bytes out(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + len);
  // libspng hands over ownership of a malloc'd buffer, so it is released with free once its bytes
  // are copied.
  free(buf);
  return out;
}
}  // namespace

Image read_png(const std::string& path) { return decode_png(read_file(path), path); }

// Reads the header first, then takes one of two routes. An indexed picture keeps its own indices
// and palette beside the RGB made from them; any other kind yields RGB only, with index and plte
// left empty.
Image decode_png(const Bytes& data, const std::string& path) {
  Ctx ctx(spng_ctx_new(0));
  if (!ctx) throw Failure{"out of memory"};
  spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
  // libspng reads from data in place, so data has to outlive the context.
  int err = spng_set_png_buffer(ctx.get(), data.data(), data.size());
  if (err) spng_fail(path, err);
  spng_ihdr ihdr;
  if ((err = spng_get_ihdr(ctx.get(), &ihdr))) spng_fail(path, err);
  // Checked before any pixel buffer is sized from the header, which holds a picture to 4096 x 4096
  // = 16,777,216 pixels.
  if (ihdr.width > 4096 || ihdr.height > 4096) throw Failure{path + ": picture too large"};
  Image img;
  img.width = ihdr.width;
  img.height = ihdr.height;
  size_t n = size_t(img.width) * img.height;
  spng_offs offs;
  // A missing offset chunk is no error. Unit 0 means pixels; an offset in the other unit,
  // micrometres, is dropped.
  if (spng_get_offs(ctx.get(), &offs) == 0 && offs.unit_specifier == 0) img.offset = {offs.x, offs.y};
  if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
    spng_plte plte;
    if ((err = spng_get_plte(ctx.get(), &plte))) spng_fail(path, err);
    // All 256 entries start black, so an index beyond the file's own palette still finds a colour
    // here.
    Palette p{};
    for (uint32_t i = 0; i < plte.n_entries && i < 256; ++i) {
      p[i * 3] = plte.entries[i].red;
      p[i * 3 + 1] = plte.entries[i].green;
      p[i * 3 + 2] = plte.entries[i].blue;
    }
    img.plte = p;
    img.plte_entries = plte.n_entries;
    // Indices themselves: decode as-is at 8 bits.
    size_t len;
    if ((err = spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &len))) spng_fail(path, err);
    Bytes raw(len);
    if ((err = spng_decode_image(ctx.get(), raw.data(), len, SPNG_FMT_PNG, 0))) spng_fail(path, err);
    img.index.resize(n);
    int depth = ihdr.bit_depth;
    // PNG pads each row to a whole byte: 5 pixels of 2 bits take 10 bits, hence 2 bytes.
    size_t row_bytes = (size_t(img.width) * depth + 7) / 8;
    for (uint32_t y = 0; y < img.height; ++y)
      for (uint32_t x = 0; x < img.width; ++x) {
        size_t bit = size_t(x) * depth;
        uint8_t byte = raw[y * row_bytes + bit / 8];
        // The leftmost pixel sits in the highest bits. At depth 2, x = 5 starts at bit 10: byte 1,
        // shift 8 - 2 - 2 = 4, mask 3.
        int shift = 8 - depth - int(bit % 8);
        img.index[y * img.width + x] = uint8_t((byte >> shift) & ((1 << depth) - 1));
      }
    img.rgb.resize(n * 3);
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) img.rgb[i * 3 + c] = p[img.index[i] * 3 + c];
    spng_trns trns;
    // The transparency chunk may list fewer entries than the palette, and those past its end are
    // opaque. Just alpha 0 counts as clear; a partly transparent entry is treated as solid.
    if (spng_get_trns(ctx.get(), &trns) == 0) {
      img.clear.assign(n, 0);
      bool any = false;
      for (size_t i = 0; i < n; ++i)
        if (img.index[i] < trns.n_type3_entries && trns.type3_alpha[img.index[i]] == 0) {
          img.clear[i] = 1;
          any = true;
        }
      // An empty vector is how Image says that nothing is clear; map_to_palette tests for that
      // before indexing it.
      if (!any) img.clear.clear();
    }
    return img;
  }
  // Everything else: let the library convert to 8-bit RGBA (a tRNS colour
  // key becoming alpha), and keep of the alpha only which pixels are clear.
  Ctx ctx2(spng_ctx_new(0));
  spng_set_png_buffer(ctx2.get(), data.data(), data.size());
  size_t len;
  if ((err = spng_decoded_image_size(ctx2.get(), SPNG_FMT_RGBA8, &len))) spng_fail(path, err);
  Bytes rgba(len);
  if ((err = spng_decode_image(ctx2.get(), rgba.data(), len, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)))
    spng_fail(path, err);
  img.rgb.resize(n * 3);
  img.clear.assign(n, 0);
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) img.rgb[i * 3 + c] = rgba[i * 4 + c];
    // Any alpha above 0 makes the pixel solid in its stored colour, with no blending.
    if (rgba[i * 4 + 3] == 0) {
      img.clear[i] = 1;
      any = true;
    }
  }
  if (!any) img.clear.clear();
  return img;
}

Bytes png_bytes(uint32_t width, uint32_t height, const Bytes& pixels, const Palette& pal,
                std::optional<std::pair<int32_t, int32_t>> offset, const std::string& path) {
  Ctx ctx = encoder(width, height, SPNG_COLOR_TYPE_INDEXED);
  spng_plte plte{};
  // The full palette is written even if the picture uses few entries, so each index keeps its
  // meaning for a reader.
  plte.n_entries = 256;
  for (int i = 0; i < 256; ++i) {
    plte.entries[i].red = pal[i * 3];
    plte.entries[i].green = pal[i * 3 + 1];
    plte.entries[i].blue = pal[i * 3 + 2];
  }
  spng_set_plte(ctx.get(), &plte);
  if (offset) {
    // The final 0 is the pixel unit, the one that decode_png accepts when it reads the offset
    // back.
    spng_offs offs{offset->first, offset->second, 0};
    spng_set_offs(ctx.get(), &offs);
  }
  return encoded(ctx, pixels, path);
}

Bytes png_rgb_bytes(uint32_t width, uint32_t height, const Bytes& rgb, const std::string& path) {
  return encoded(encoder(width, height, SPNG_COLOR_TYPE_TRUECOLOR), rgb, path);
}

void write_png(const std::string& path, uint32_t width, uint32_t height, const Bytes& pixels,
               const Palette& pal, std::optional<std::pair<int32_t, int32_t>> offset) {
  write_file(path, png_bytes(width, height, pixels, pal, offset, path));
}

int nearest_index(const uint8_t* c, const Palette& pal) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 256; ++i) {
    long d = 0;
    for (int j = 0; j < 3; ++j) {
      const long delta = long(c[j]) - long(pal[size_t(i) * 3 + size_t(j)]);
      d += delta * delta;
    }
    // -1 marks that no entry has been measured yet. The strict comparison keeps the lowest index
    // when distances are equal.
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// Tries, for each pixel, its own index, then an exact colour match, then the nearest colour if
// allowed, and otherwise counts it as bad. With nearest, ok stays true even when bad is above 0.
MapResult map_to_palette(const Image& img, const Palette& pal, Bytes& pixels, bool nearest) {
  MapResult r;
  size_t n = size_t(img.width) * img.height;
  pixels.assign(n, 0);
  auto key = [](const uint8_t* c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; };
  // First entry of each colour wins.
  std::vector<std::pair<uint32_t, int>> first;
  for (int i = 255; i >= 0; --i) first.push_back({key(&pal[i * 3]), i});
  std::sort(first.begin(), first.end());
  std::map<uint32_t, int> closest;  // colours already mapped to their nearest
  auto lookup = [&](uint32_t k) -> int {
    auto it = std::lower_bound(first.begin(), first.end(), std::make_pair(k, -1));
    if (it == first.end() || it->first != k) return -1;
    // lower_bound on (k, -1) gives the smallest index among equals.
    return it->second;
  };
  for (size_t i = 0; i < n; ++i) {
    uint32_t k = key(&img.rgb[i * 3]);
    // A pixel keeps its index when the target palette has the same colour there, which matters for
    // duplicate colours: in the default palette entries 0 and 16 are both black, and a pixel of
    // index 16 stays 16 where the lookup would give 0.
    if (!img.index.empty()) {
      uint8_t ix = img.index[i];
      if (key(&pal[ix * 3]) == k) {
        pixels[i] = ix;
        continue;
      }
    }
    int ix = lookup(k);
    const bool clear = !img.clear.empty() && img.clear[i];
    if (ix < 0 && (nearest || clear)) {
      if (!clear) ++r.bad;
      // Scanning all 256 entries is done once per distinct colour; later pixels of that colour
      // reuse the answer.
      auto found = closest.find(k);
      if (found == closest.end()) found = closest.emplace(k, nearest_index(&img.rgb[i * 3], pal)).first;
      pixels[i] = uint8_t(found->second);
      continue;
    }
    if (ix < 0) {
      // Just the first failure in row order is located, but the loop goes on so that bad is the
      // full count. At width 5, pixel 13 is x = 3, y = 2. Failed pixels stay 0 in pixels.
      if (r.ok) {
        r.ok = false;
        r.x = uint32_t(i % img.width);
        r.y = uint32_t(i / img.width);
        r.colour = k;
      }
      ++r.bad;
      continue;
    }
    pixels[i] = uint8_t(ix);
  }
  return r;
}

// Colours fill the palette in file order, and entries that the file does not list stay black.
Palette read_gpl(const std::string& path) {
  Bytes data = read_file(path);
  std::istringstream in(std::string(data.begin(), data.end()));
  std::string line;
  Palette p{};
  int n = 0, line_no = 0;
  bool header = false;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!header) {
      if (line.rfind("GIMP Palette", 0) != 0)
        throw Failure{path + ": not a GIMP palette (no 'GIMP Palette' line)"};
      header = true;
      continue;
    }
    size_t s = line.find_first_not_of(" \t");
    if (s == std::string::npos || line[s] == '#') continue;
    // Only blanks come before s, so a match at s means that the line begins with the word.
    if (line.rfind("Name:", s) == s || line.rfind("Columns:", s) == s) continue;
    // Read as streams do, so that a number too large for any type is a
    // plain failure rather than undefined behaviour.
    long r, g, b;
    // Anything after the third number, such as a colour's name, is ignored.
    std::istringstream components(line);
    if (!(components >> r >> g >> b))
      throw Failure{path + ":" + std::to_string(line_no) + ": expected three colour components"};
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
      throw Failure{path + ":" + std::to_string(line_no) + ": colour component outside 0..255"};
    // Tested before storing, so colour 257 is refused before it could be written past the array.
    if (n == 256) throw Failure{path + ": more than 256 colours"};
    p[n * 3] = uint8_t(r);
    p[n * 3 + 1] = uint8_t(g);
    p[n * 3 + 2] = uint8_t(b);
    ++n;
  }
  if (!header) throw Failure{path + ": not a GIMP palette (empty file)"};
  return p;
}

// Writes what read_gpl reads back to the same 256 colours: it skips the name, columns and # lines,
// and ignores the index label after each colour.
std::string gpl_text(const Palette& pal, const std::string& name) {
  std::string s = "GIMP Palette\nName: " + name + "\nColumns: 16\n#\n";
  char buf[48];
  for (int i = 0; i < 256; ++i) {
    std::snprintf(buf, sizeof buf, "%3d %3d %3d\tindex %d\n", pal[i * 3], pal[i * 3 + 1], pal[i * 3 + 2], i);
    s += buf;
  }
  return s;
}

}  // namespace kit
