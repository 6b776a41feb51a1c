#include "cover.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "diag.h"
#include "format/package.h"
#include "platform/file_names.h"
#include "platform/host.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

// One output pixel's share of the source along one axis: the source pixels
// from `first` on, each weighted by how much of it the output pixel covers.
struct Taps {
  uint32_t first = 0;
  std::vector<float> weights;
};

// Going down this is a box filter; going up each source pixel stays a flat
// block and only the output pixels that straddle a block's edge blend, so
// pixel art keeps its look without nearest-neighbour's uneven pixel widths
// at factors like 1.6.
std::vector<Taps> taps(uint32_t from, uint32_t to) {
  std::vector<Taps> all(to);
  const double step = double(from) / to;
  for (uint32_t o = 0; o < to; ++o) {
    const double a = o * step, b = (o + 1) * step;
    Taps& t = all[o];
    t.first = std::min(from - 1, uint32_t(a));
    const uint32_t last = std::clamp(uint32_t(std::ceil(b)), t.first + 1, from);
    for (uint32_t s = t.first; s < last; ++s)
      t.weights.push_back(float((std::min(b, s + 1.0) - std::max(a, double(s))) / step));
  }
  return all;
}

// The game's files by name, in any letter case, from a folder or a game file.
class CoverSource {
 public:
  explicit CoverSource(const std::string& game) : label_(game) {
    std::error_code ec;
    if (fs::is_directory(host_path(game), ec)) {
      folder_ = true;
      return;
    }
    Bytes bytes;
    std::string why;
    if (!read_input(game, bytes, why)) throw Failure{game + ": " + why};
    std::string error;
    if (!format::read_package({bytes.data(), bytes.size()}, game, package_, error)) throw Failure{error};
  }

  // Null when the game has no such file.
  std::optional<Bytes> get(const char* name) const {
    if (!folder_) {
      const format::PackageFile* f = package_.find(name);
      if (!f) return std::nullopt;
      return f->bytes;
    }
    const std::string path = file_names::find(join_path(label_, name));
    std::error_code ec;
    if (!fs::exists(host_path(path), ec)) return std::nullopt;
    return read_file(path);
  }

  std::string name_of(const char* file) const { return join_path(label_, file); }

 private:
  std::string label_;
  bool folder_ = false;
  format::Package package_;
};

// The title picture where the engine puts it, on a screen of colour 0, in
// the game's palette; the reason when the game's files do not make one.
std::optional<Image> title_screen(const CoverSource& files, std::string& why) {
  const std::optional<Bytes> dat = files.get(format::GAME_FILE_NAMES[format::GF_GAME_DAT]);
  const std::optional<Bytes> gfx = files.get(format::GAME_FILE_NAMES[format::GF_TITLE]);
  if (!dat || !gfx) {
    why = std::string("it has no ") + format::GAME_FILE_NAMES[dat ? format::GF_TITLE : format::GF_GAME_DAT];
    return std::nullopt;
  }
  format::Header h;
  const format::ByteView dv{dat->data(), dat->size()};
  const format::ByteView pal =
      format::read_header(dv, h) ? dv.slice(h.PAL_OFFSET, format::PALETTE_SIZE) : format::ByteView{};
  if (pal.empty()) {
    why = "its GAME.DAT has no readable palette";
    return std::nullopt;
  }
  const format::ByteView gv{gfx->data(), gfx->size()};
  format::PictureHeader p;
  if (!format::read_picture_header(gv, p) || !format::picture_fits(gv) ||
      p.x + size_t(p.width) > format::SCREEN_W || p.y + size_t(p.rows) > format::SCREEN_H) {
    why = "its title picture is unreadable";
    return std::nullopt;
  }
  Image img;
  img.width = format::SCREEN_W;
  img.height = format::SCREEN_H;
  img.rgb.resize(format::SCREEN_BYTES * 3);
  Bytes screen(format::SCREEN_BYTES, 0);
  for (size_t r = 0; r < p.rows; ++r)
    std::copy_n(gv.data + format::PICTURE_HEADER + r * p.width, p.width,
                screen.begin() + long((p.y + r) * format::SCREEN_W + p.x));
  for (size_t i = 0; i < screen.size(); ++i)
    std::copy_n(pal.data + screen[i] * 3, 3, img.rgb.begin() + long(i * 3));
  return img;
}

}  // namespace

Image scaled(const Image& img, uint32_t size) {
  const uint32_t long_side = std::max(img.width, img.height);
  auto other = [&](uint32_t side) {
    return std::max<uint32_t>(1, uint32_t(std::lround(double(side) * size / long_side)));
  };
  Image out;
  out.width = img.width >= img.height ? size : other(img.width);
  out.height = img.height > img.width ? size : other(img.height);
  const std::vector<Taps> across = taps(img.width, out.width), down = taps(img.height, out.height);
  // Across first, into floats, then down.
  std::vector<float> rows(size_t(img.height) * out.width * 3);
  for (uint32_t y = 0; y < img.height; ++y)
    for (uint32_t x = 0; x < out.width; ++x)
      for (size_t k = 0; k < across[x].weights.size(); ++k)
        for (int c = 0; c < 3; ++c)
          rows[(size_t(y) * out.width + x) * 3 + c] +=
              across[x].weights[k] * img.rgb[(size_t(y) * img.width + across[x].first + k) * 3 + c];
  out.rgb.resize(size_t(out.width) * out.height * 3);
  for (uint32_t y = 0; y < out.height; ++y)
    for (uint32_t x = 0; x < out.width; ++x)
      for (int c = 0; c < 3; ++c) {
        float sum = 0;
        for (size_t k = 0; k < down[y].weights.size(); ++k)
          sum += down[y].weights[k] * rows[((down[y].first + k) * out.width + x) * 3 + c];
        out.rgb[(size_t(y) * out.width + x) * 3 + c] = uint8_t(std::clamp(std::lround(sum), 0L, 255L));
      }
  return out;
}

int run_cover(const std::string& game, const std::string& out, int size, std::ostream& err) {
  try {
    const CoverSource files(game);
    std::optional<Image> cover;
    if (const std::optional<Bytes> png = files.get(format::PACKAGE_COVER_NAME)) {
      cover = decode_png(*png, files.name_of(format::PACKAGE_COVER_NAME));
    } else {
      std::string why;
      cover = title_screen(files, why);
      if (!cover) throw Failure{game + ": no cover, and no title picture to draw one from: " + why};
    }
    const Image thumb = scaled(*cover, uint32_t(size));
    write_file(out, png_rgb_bytes(thumb.width, thumb.height, thumb.rgb, out));
    return 0;
  } catch (Failure& f) {
    err << "veldrask-kit cover: error: " << f.message << "\n";
    return 1;
  }
}

}  // namespace kit
