// The 320x200 picture as the player sees it, as a PNG file: the replay's
// snapshots and the desktop game's screenshots.
#pragma once

#include <cstdint>
#include <string>

namespace snapshot {

// Writes an 8-bit indexed PNG of the first 64,000 bytes of pixels, with the
// 6-bit DAC as its 256-entry palette. False when the file cannot be written.
bool write_png(const std::string& path, const uint8_t* pixels, const uint8_t dac[768]);

// The DAC holds 6 bits per component; repeating the top bits below the shift
// maps 0 to 0 and 63 to 255 exactly.
constexpr uint8_t expand_component(uint8_t c) { return uint8_t((c << 2) | (c >> 4)); }

}  // namespace snapshot
