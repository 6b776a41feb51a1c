// A fresh headless machine and engine, with the test letter set, for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/state.h"
#include "display/palette.h"
#include "display/text.h"
#include "format/builder.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    engine_reset();
    format::Bytes f = format::test_font();
    std::memcpy(database.font, f.data(), sizeof database.font);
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
