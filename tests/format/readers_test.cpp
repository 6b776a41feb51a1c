/*
 * Checks that the readers take little-endian values, at odd offsets too, and refuse what would
 * pass the end of the view.
 */
#include <gtest/gtest.h>

#include "format/format.h"

using namespace format;

TEST(ByteView, FieldsOutsideTheViewAreRefused) {
  const uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0x00};
  ByteView v{bytes, sizeof bytes};
  uint16_t w = 0;
  uint32_t d = 0;
  EXPECT_TRUE(read_u16(v, 0, w));
  EXPECT_EQ(w, 0x1234);
  EXPECT_TRUE(read_u32(v, 0, d));
  EXPECT_EQ(d, 0x56781234u);
  EXPECT_TRUE(read_u16(v, 3, w));
  EXPECT_FALSE(read_u16(v, 4, w));
  EXPECT_FALSE(read_u32(v, 2, d));
  // A plain sum of offset and width would wrap round to a small number here.
  EXPECT_FALSE(read_u16(v, SIZE_MAX, w));
  EXPECT_FALSE(v.contains(SIZE_MAX - 1, 4));
  size_t len = 0;
  EXPECT_TRUE(string_length(v, 0, len));
  EXPECT_EQ(len, 4u);
  EXPECT_FALSE(string_length(ByteView{bytes, 4}, 0, len));
}
