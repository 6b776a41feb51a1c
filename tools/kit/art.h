// Pictures and palettes in the formats authors use: PNG (through libspng)
// and GIMP palette files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

using Bytes = std::vector<uint8_t>;
using Palette = std::array<uint8_t, 768>;  // 256 x RGB, 8-bit components

const Palette& default_palette();

struct Image {
  uint32_t width = 0, height = 0;
  Bytes rgb;                    // width * height * 3
  Bytes index;                  // indexed PNGs: one palette index per pixel
  std::optional<Palette> plte;  // indexed PNGs: their palette (missing entries black)
  size_t plte_entries = 0;
  std::optional<std::pair<int32_t, int32_t>> offset;  // oFFs chunk in pixels
  Bytes clear;  // 1 for each fully transparent pixel; empty when the picture has none
};

// Reads a PNG file; throws Failure with a readable reason.
Image read_png(const std::string& path);
// A PNG in memory; path names it in the reason.
Image decode_png(const Bytes& data, const std::string& path);
// An 8-bit indexed PNG in memory; throws Failure naming path.
Bytes png_bytes(uint32_t width, uint32_t height, const Bytes& pixels, const Palette& pal,
                std::optional<std::pair<int32_t, int32_t>> offset = std::nullopt,
                const std::string& path = "PNG");
// An 8-bit RGB PNG in memory (rgb: width * height * 3); throws Failure naming path.
Bytes png_rgb_bytes(uint32_t width, uint32_t height, const Bytes& rgb, const std::string& path = "PNG");
// Writes an 8-bit indexed PNG; throws Failure.
void write_png(const std::string& path, uint32_t width, uint32_t height, const Bytes& pixels,
               const Palette& pal, std::optional<std::pair<int32_t, int32_t>> offset = std::nullopt);

// Maps an image onto the palette. On a colour that the palette lacks,
// returns false with x, y and the colour of the first such pixel and the
// number of bad pixels; or, with nearest, takes the palette's nearest colour
// (the least sum of squared differences, the lowest index of equals) and
// counts those pixels in bad. A clear pixel always takes the nearest colour
// and is never bad: what stands there is for its user to decide.
struct MapResult {
  bool ok = true;
  uint32_t x = 0, y = 0;
  uint32_t colour = 0;
  size_t bad = 0;
};
MapResult map_to_palette(const Image& img, const Palette& pal, Bytes& pixels, bool nearest = false);
// The palette's nearest colour to an RGB one, as map_to_palette takes it.
int nearest_index(const uint8_t* rgb, const Palette& pal);

// GIMP palette (.gpl).
Palette read_gpl(const std::string& path);  // throws Failure
std::string gpl_text(const Palette& pal, const std::string& name);

// Every file the kit reads (a source, its art, a game's files, a source
// map, a coverage record) is a regular file of at most
// format::MAX_TOOL_INPUT_BYTES; pipes, devices and folders are refused.
// False with why ("a folder", "larger than 64 MB", ...) when path cannot be read.
bool read_input(const std::string& path, Bytes& data, std::string& why);
Bytes read_file(const std::string& path);  // throws Failure, "PATH: why"
void write_file(const std::string& path, const Bytes& data);
void write_file(const std::string& path, const std::string& text);
// A file in a folder, joined with '/', which every system takes: the kit
// names a file alike everywhere, in its messages too. An empty folder is
// the current one.
std::string join_path(const std::string& dir, const std::string& name);
// A file that a game's source or its source map names, inside dir, the
// folder it is named from (folder says which, for the message): a source or
// a map may come from anyone, and so reads nothing outside its own folder.
// Throws Failure for an absolute name or one with a ".." part.
std::string file_in_folder(const std::string& dir, const std::string& name, const std::string& folder);

}  // namespace kit
