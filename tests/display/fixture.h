// A fresh headless machine and fresh display globals for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/palette.h"
#include "display/text.h"
#include "format/builder.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    std::memset(saved_palette, 0, 768);
    std::memset(text_palette, 0, 768);
    std::memset(black_palette, 0, 768);
    text_x = text_y = caret_x = caret_y = 0;
    format::Bytes f = format::test_font();
    std::memcpy(font, f.data(), sizeof font);
  }

  static std::vector<uint8_t> dac() {
    std::vector<uint8_t> p(768);
    dac_read(p.data());
    return p;
  }
  static std::vector<uint8_t> screen() {
    return std::vector<uint8_t>(video_memory(), video_memory() + 65536);
  }
  // Every pixel a different-looking colour, so moved or lost rows show.
  static void fill_pattern() {
    for (int i = 0; i < 65536; ++i) video_memory()[i] = uint8_t(i * 7 + i / 320);
  }
};
