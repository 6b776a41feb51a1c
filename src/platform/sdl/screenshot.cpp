/*
 * Writes one screenshot as two PNG files that share a name: the game's picture through
 * snapshot::write_png, and the window through write_rgb_png. save picks a free name first, then
 * writes the picture, then the window, and stops at the first failure with the reason in problem.
 */
#include "platform/sdl/screenshot.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host.h"
#include "platform/snapshot.h"

namespace sdl_screenshot {

namespace fs = std::filesystem;

namespace {

// pixels must hold at least w * h entries, row after row without padding; 0x00FF8000 becomes the
// bytes FF, 80, 00.
bool write_rgb_png(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    rgb[i * 3] = uint8_t(pixels[i] >> 16);
    rgb[i * 3 + 1] = uint8_t(pixels[i] >> 8);
    rgb[i * 3 + 2] = uint8_t(pixels[i]);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  bool ok = ctx && spng_set_png_file(ctx, file) == 0;
  spng_ihdr ihdr = {};
  ihdr.width = uint32_t(w);
  ihdr.height = uint32_t(h);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  ok = ok && spng_set_ihdr(ctx, &ihdr) == 0;
  ok = ok && spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
  spng_ctx_free(ctx);
  // fclose stands first so that the file is closed even after a failed step; its own result counts
  // too, since the last bytes may only be written then.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace

std::string pictures_folder() {
  std::string pictures = host_user_folder(HostFolder::pictures);
  if (!pictures.empty()) return pictures;
  std::string data = host_user_folder(HostFolder::data);
  return data.empty() ? "" : data + "/screenshots";
}

Saved save(const std::string& folder, const uint8_t* picture, const uint8_t dac[768],
           const std::vector<uint32_t>& window, int w, int h) {
  Saved r;
  std::error_code ec;
  if (folder.empty()) {
    r.problem = "no folder for pictures (HOME is not set)";
    return r;
  }
  // An error here is not looked at: without the folder the first write fails and reports it.
  fs::create_directories(host_path(folder), ec);
  std::time_t now = std::time(nullptr);
  std::tm local = host_local_time(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base;
  for (int n = 1; n < 1000; ++n) {
    std::string candidate = folder + "/veldrask-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
    // Both names must be free, or one half of an earlier pair would be overwritten; the second try
    // in the same second ends in "-2".
    if (!fs::exists(host_path(candidate + ".png"), ec) &&
        !fs::exists(host_path(candidate + "-window.png"), ec)) {
      base = candidate;
      break;
    }
  }
  if (base.empty() || !snapshot::write_png(base + ".png", picture, dac)) {
    r.problem = "cannot write into " + folder;
    return r;
  }
  r.picture = base + ".png";
  if (!write_rgb_png(base + "-window.png", window, w, h)) {
    // The picture already written stays, and r.picture still names it beside the problem.
    r.problem = "cannot write " + base + "-window.png";
    return r;
  }
  r.window = base + "-window.png";
  return r;
}

}  // namespace sdl_screenshot
