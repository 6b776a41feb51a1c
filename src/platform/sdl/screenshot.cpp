#include "platform/sdl/screenshot.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless/snapshot.h"

namespace sdl_screenshot {

namespace fs = std::filesystem;

namespace {

std::string env_dir(const char* name, const std::string& home, const char* fallback) {
  const char* v = std::getenv(name);
  if (v && v[0] == '/') return v;
  return home.empty() ? "" : home + "/" + fallback;
}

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
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace

std::string pictures_dir_from(const std::string& user_dirs, const std::string& home) {
  std::istringstream in(user_dirs);
  std::string line, found;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string value = line.substr(at + key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    found = value;
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  std::string bare_home = home;
  while (bare_home.size() > 1 && bare_home.back() == '/') bare_home.pop_back();
  if (found.empty() || found[0] != '/' || found == bare_home) return "";
  return found;
}

std::string pictures_folder() {
  const char* h = std::getenv("HOME");
  std::string home = h ? h : "";
  std::string config = env_dir("XDG_CONFIG_HOME", home, ".config");
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs");
    std::stringstream text;
    text << in.rdbuf();
    std::string pictures = pictures_dir_from(text.str(), home);
    if (!pictures.empty()) return pictures;
  }
  std::string data = env_dir("XDG_DATA_HOME", home, ".local/share");
  return data.empty() ? "" : data + "/veldrask/screenshots";
}

Saved save(const std::string& folder, const uint8_t* picture, const uint8_t dac[768],
           const std::vector<uint32_t>& window, int w, int h) {
  Saved r;
  std::error_code ec;
  if (folder.empty()) {
    r.problem = "no folder for pictures (HOME is not set)";
    return r;
  }
  fs::create_directories(folder, ec);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base;
  for (int n = 1; n < 1000; ++n) {
    std::string candidate = folder + "/veldrask-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
    if (!fs::exists(candidate + ".png", ec) && !fs::exists(candidate + "-window.png", ec)) {
      base = candidate;
      break;
    }
  }
  if (base.empty() || !headless_snapshot::write_png(base + ".png", picture, dac)) {
    r.problem = "cannot write into " + folder;
    return r;
  }
  r.picture = base + ".png";
  if (!write_rgb_png(base + "-window.png", window, w, h)) {
    r.problem = "cannot write " + base + "-window.png";
    return r;
  }
  r.window = base + "-window.png";
  return r;
}

}  // namespace sdl_screenshot
