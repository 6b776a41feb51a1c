/*
 * These tests run the drawing functions on the headless screen and compare video memory with
 * results worked out separately. They typically fill the screen with a pattern, copy it, change
 * the copy by hand to what should result, draw, and compare all 65536 bytes, so a stray write
 * beyond the 64000 visible ones shows too. The parameterised tests at the end check the record of
 * row changes instead: it is cleared, something is drawn, and each row's reported source is held
 * against the pixels from before.
 */
#include "display/picture.h"

#include "fixture.h"

using format::Bytes;
using format::ByteView;
using format::Picture;

// The view is built from the pointer and length of b, so b must outlive its use. A temporary
// passed inside a draw call lives until that call has returned.
static ByteView view(const Bytes& b) { return ByteView{b.data(), b.size()}; }

// Pixel by pixel: what a picture of these bytes must leave on a screen.
static std::vector<uint8_t> drawn_by_hand(std::vector<uint8_t> screen, const Picture& p, size_t pixel_bytes) {
  // Stops at the shorter of the data and the rectangle. With a width of zero the product is zero,
  // so the modulo and the division by width are not reached.
  for (size_t i = 0; i < pixel_bytes && i < size_t(p.rows) * p.width; ++i) {
    long x = long(p.x) + long(i % p.width), y = long(p.y) + long(i / p.width);
    // Picture coordinates are unsigned, so only the right and bottom edges need a test. A clipped
    // pixel still uses up its byte of data.
    if (x < 320 && y < 200) screen[size_t(y * 320 + x)] = p.pixels[i];
  }
  return screen;
}

// Every third byte is 0 and the others lie between 100 and 149, so the data starts 0, 101, 102, 0,
// 104. The zeros make a test fail if colour 0 were skipped as transparent instead of drawn.
static Picture striped(uint16_t x, uint16_t y, uint16_t width, uint16_t rows) {
  Picture p;
  p.x = x, p.y = y, p.width = width, p.rows = rows;
  for (size_t i = 0; i < size_t(rows) * width; ++i)
    p.pixels.push_back(uint8_t(i % 3 == 0 ? 0 : 100 + i % 50));
  return p;
}

struct DrawCase {
  const char* name;
  Picture picture;
  long cut;  // pixel bytes taken off the end of the record
};
// GoogleTest finds this by overload and prints the case's name in place of a dump of the object's
// bytes.
static void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class DrawPicture : public DisplayTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawPicture, DrawsExactlyTheVisiblePixelsItHas) {
  const DrawCase& c = GetParam();
  fill_pattern();
  Bytes record = c.picture.bytes();
  // For DataEndsMidRow, 150 - 45 leaves 105 bytes: three full rows of 30 and half of the fourth.
  // OnlyTheHeader leaves 0.
  size_t pixel_bytes = c.picture.pixels.size() - size_t(c.cut);
  record.resize(record.size() - size_t(c.cut));
  std::vector<uint8_t> expected = drawn_by_hand(screen(), c.picture, pixel_bytes);
  draw_picture(view(record));
  EXPECT_EQ(screen(), expected);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DrawPicture,
                         ::testing::Values(DrawCase{"Inside", striped(10, 20, 30, 40), 0},
                                           DrawCase{"WholeScreen", striped(0, 0, 320, 200), 0},
                                           DrawCase{"LeavesRight", striped(300, 5, 50, 4), 0},
                                           DrawCase{"LeavesBottom", striped(5, 190, 4, 30), 0},
                                           DrawCase{"LeavesCorner", striped(310, 195, 20, 10), 0},
                                           DrawCase{"FarOutside", striped(65000, 65000, 3, 3), 0},
                                           DrawCase{"NoRows", striped(10, 10, 30, 0), 0},
                                           DrawCase{"NoWidth", striped(10, 10, 0, 30), 0},
                                           DrawCase{"DataEndsMidRow", striped(10, 10, 30, 5), 45},
                                           DrawCase{"OnlyTheHeader", striped(10, 10, 30, 5), 150}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayTest, RecordsShorterThanTheirHeaderDrawNothing) {
  fill_pattern();
  auto before = screen();
  Bytes record = striped(0, 0, 4, 4).bytes();
  // A glyph starts with two 16-bit fields, rows and width, so 3 bytes are one short of them. A
  // picture's position and size are four such fields, and 7 bytes are one short of those.
  draw_picture(ByteView{record.data(), 7});
  draw_glyph(0, 0, ByteView{record.data(), 3});
  draw_picture_part(ByteView{record.data(), 7}, 0, 0, 4, 4);
  EXPECT_EQ(screen(), before);
}

TEST_F(DisplayTest, GlyphsDrawAtTheGivenPlaceClipped) {
  fill_pattern();
  Bytes glyph = {2, 0, 3, 0, 1, 2, 3, 4, 5, 6};  // 2 rows of 3
  std::vector<uint8_t> expected = screen();
  // Only 1 and 2 fit in the corner. Unclipped, the 3 would land at offset 64000, just past the
  // visible screen, where the full comparison still sees it.
  expected[199 * 320 + 318] = 1, expected[199 * 320 + 319] = 2;
  draw_glyph(318, 199, view(glyph));
  // Starting at -2, -1, the glyph has only its last pixel, row 1 and column 2, on the screen, at
  // 0, 0.
  expected[0] = 6;
  draw_glyph(-2, -1, view(glyph));
  EXPECT_EQ(screen(), expected);
}

TEST_F(DisplayTest, PictureTakenOffShowsExactlyTheBackground) {
  Picture background = striped(0, 0, 320, 109);
  Picture object = format::solid_picture(40, 30, 25, 17, 200);
  Bytes bg = background.bytes(), ob = object.bytes();
  draw_picture(view(bg));
  auto background_only = screen();
  draw_picture(view(ob));
  // Without this, an object that drew nothing would let the final comparison pass.
  ASSERT_NE(screen(), background_only);
  // The size is given as rows first, then width, unlike the order in striped.
  draw_picture_part(view(bg), object.x, object.y, object.rows, object.width);
  EXPECT_EQ(screen(), background_only);
}

TEST_F(DisplayTest, PictureTakenOffReadsOnlyInsideTheBackground) {
  // The rectangle reaches beyond the background, whose data is also short:
  // only the part both cover is repainted.
  Picture background = striped(10, 10, 20, 20);
  Bytes bg = background.bytes();
  bg.resize(bg.size() - 20 * 5);  // the last five rows are missing
  fill_pattern();
  std::vector<uint8_t> expected = screen();
  // Three hundred bytes remain, covering rows 10 to 24, and the background's columns end at 29.
  // The overlap is therefore x 25 to 29 and y 20 to 24, whose last pixel is index 14 * 20 + 19 =
  // 299, the last byte left.
  for (int y = 20; y < 25; ++y)
    for (int x = 25; x < 30; ++x)
      expected[size_t(y * 320 + x)] = background.pixels[size_t((y - 10) * 20 + x - 10)];
  draw_picture_part(view(bg), 25, 20, 40, 60);
  EXPECT_EQ(screen(), expected);
}

TEST_F(DisplayTest, LinesIncludeBothEndsAndStayOnTheScreen) {
  fill_pattern();
  std::vector<uint8_t> expected = screen();
  // The third argument is the end coordinate, not a length, so equal ends give one pixel.
  hline(5, 7, 5, 1);
  expected[7 * 320 + 5] = 1;
  vline(9, 3, 3, 2);
  expected[3 * 320 + 9] = 2;
  hline(77, 54, 241, 252);
  for (int x = 77; x <= 241; ++x) expected[size_t(54 * 320 + x)] = 252;
  vline(241, 54, 159, 252);
  for (int y = 54; y <= 159; ++y) expected[size_t(y * 320 + 241)] = 252;
  hline(310, 199, 400, 3);
  for (int x = 310; x < 320; ++x) expected[size_t(199 * 320 + x)] = 3;
  vline(319, 195, 250, 4);
  for (int y = 195; y < 200; ++y) expected[size_t(y * 320 + 319)] = 4;
  // These three lie wholly outside. Unclipped, the first would write from offset 64000 and the
  // second would wrap to column 0 of the next row.
  hline(0, 200, 10, 5);
  vline(320, 0, 10, 5);
  hline(-20, -1, 10, 5);
  EXPECT_EQ(screen(), expected);
}

TEST_F(DisplayTest, SavedRectangleIsBlackUntilRestored) {
  fill_pattern();
  auto before = screen();
  unsigned live = headless::live_allocations();
  size_t bytes = headless::live_bytes();
  SavedRect* r = save_rect(77, 54, 165, 110);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(headless::live_allocations(), live + 1);
  // One block holds a byte for each pixel and 6 more: 18150 + 6 = 18156.
  EXPECT_EQ(headless::live_bytes(), bytes + 165 * 110 + 6);
  auto during = screen();
  for (int i = 0; i < 65536; ++i) {
    int x = i % 320, y = i / 320;
    bool inside = i < 64000 && x >= 77 && x < 242 && y >= 54 && y < 164;
    ASSERT_EQ(during[size_t(i)], inside ? 0 : before[size_t(i)]) << "x " << x << " y " << y;
  }
  // Restoring also frees the block, so a SavedRect can be restored only once.
  restore_rect(r);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(headless::live_allocations(), live);
}

TEST_F(DisplayTest, SavedRectangleLeavingTheScreenKeepsOnlyItsVisiblePart) {
  fill_pattern();
  auto before = screen();
  SavedRect* r = save_rect(300, 190, 100, 100);
  ASSERT_NE(r, nullptr);
  // Of the 100 by 100 asked for, 20 columns and 10 rows are visible. The corner is black and the
  // row above keeps its pattern.
  EXPECT_EQ(video_memory()[199 * 320 + 319], 0);
  EXPECT_EQ(video_memory()[189 * 320 + 319], before[189 * 320 + 319]);
  restore_rect(r);
  EXPECT_EQ(screen(), before);
}

TEST_F(DisplayTest, SaveWithoutMemoryLeavesTheScreenAlone) {
  fill_pattern();
  auto before = screen();
  headless::set_fail_alloc(1);
  // The allocation has to succeed before anything is blacked out, since without the saved pixels
  // nothing could bring the screen back. restore_rect must accept the null that results.
  SavedRect* r = save_rect(77, 54, 165, 110);
  EXPECT_EQ(r, nullptr);
  restore_rect(r);
  EXPECT_EQ(screen(), before);
}

TEST_F(DisplayTest, TextWindowScrollLeavesTheRoomPictureAlone) {
  fill_pattern();
  auto before = screen();
  scroll_up(0, 109, 320, 91, 13);
  auto after = screen();
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 109 * 320, before.begin()));
  // Rows 109 to 186 receive rows 122 to 199, and the 13 rows from 187 that have no source turn
  // black.
  EXPECT_TRUE(std::equal(after.begin() + 109 * 320, after.begin() + 187 * 320, before.begin() + 122 * 320));
  EXPECT_TRUE(
      std::all_of(after.begin() + 187 * 320, after.begin() + 64000, [](uint8_t p) { return p == 0; }));
  EXPECT_TRUE(std::equal(after.begin() + 64000, after.end(), before.begin() + 64000)) << "beyond the picture";
}

TEST_F(DisplayTest, ClearVideoClearsTheGivenBytes) {
  fill_pattern();
  clear_video(65535);
  auto s = screen();
  EXPECT_TRUE(std::all_of(s.begin(), s.begin() + 65535, [](uint8_t p) { return p == 0; }));
  // The pattern puts 197 in the last byte, so a zero here would mean one byte too many was
  // cleared.
  EXPECT_NE(s[65535], 0);
}

// ---- the record of rows ------------------------------------------------------------

struct RowsCase {
  const char* name;
  void (*draw)();
  void (*before)();  // run before the screen is taken and the record forgotten; may be null
  int first, end;    // the rows the drawing may report drawn; every other one must be kept or moved
};
static void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

// RowsCase holds plain function pointers, which only lambdas without captures convert to, so the
// pointer is shared through this variable.
static SavedRect* saved;  // a case's rectangle, given back after it

class RecordOfRows : public DisplayTest, public ::testing::WithParamInterface<RowsCase> {};

// A row the record does not call drawn shows what its source row showed
// before, pixel for pixel: a write left out of the record would let the way
// back keep a row it no longer has. Drawn rows stay within what was written.
TEST_P(RecordOfRows, EveryRowNotReportedDrawnShowsItsSource) {
  const RowsCase& c = GetParam();
  fill_pattern();
  if (c.before) c.before();
  const std::vector<uint8_t> before = screen();
  // Comes after c.before, so that the setup's own writes do not count as changes.
  forget_row_changes();
  c.draw();
  const std::vector<uint8_t> after = screen();
  const RowChanges changes = row_changes();
  for (int r = 0; r < 200; ++r) {
    SCOPED_TRACE(r);
    const int16_t source = changes.source[r];
    if (source == ROW_DRAWN) {
      EXPECT_TRUE(r >= c.first && r < c.end) << "reported drawn";
      continue;
    }
    // The source indexes the old screen in the next check, so a value out of range has to end the
    // test here.
    ASSERT_TRUE(source >= 0 && source < 200);
    EXPECT_TRUE(
        std::equal(after.begin() + r * 320, after.begin() + r * 320 + 320, before.begin() + source * 320));
    // A moved row must lie inside the half-open range from first to end; outside it each row is
    // its own source.
    if (r < changes.first || r >= changes.end) {
      EXPECT_EQ(source, r) << "outside the changed rows";
    }
  }
  // Null for cases that saved nothing or have already restored.
  restore_rect(saved);
  saved = nullptr;
}

static Bytes picture_at(uint16_t x, uint16_t y, uint16_t width, uint16_t rows) {
  return striped(x, y, width, rows).bytes();
}

// The ranges are outer bounds, so Lines also tolerates the untouched rows between 8 and 29. A
// scroll of part of the width mixes two old rows in one, so such a row has no single source and
// may be reported drawn. Clearing 641 bytes covers two rows and one pixel of a third, hence an end
// of 3.
INSTANTIATE_TEST_SUITE_P(
    Writers, RecordOfRows,
    ::testing::Values(
        RowsCase{"Nothing", [] {}, nullptr, 0, 0},
        RowsCase{"Picture", [] { draw_picture(view(picture_at(10, 20, 30, 40))); }, nullptr, 20, 60},
        RowsCase{"PictureLeavingTheBottom", [] { draw_picture(view(picture_at(5, 190, 4, 30))); }, nullptr,
                 190, 200},
        RowsCase{"Glyph",
                 [] {
                   draw_glyph(8, 50, ByteView{database.font + 33 * format::FONT_SLOT, format::FONT_SLOT});
                 },
                 nullptr, 50, 63},
        RowsCase{"PicturePart",
                 [] {
                   const Bytes bg = picture_at(0, 0, 320, 109);
                   draw_picture_part(view(bg), 25, 20, 40, 60);
                 },
                 nullptr, 20, 60},
        RowsCase{"Lines",
                 [] {
                   hline(5, 7, 50, 1);
                   vline(9, 30, 33, 2);
                   hline(0, 200, 10, 5);
                   vline(320, 0, 10, 5);
                   hline(-20, -1, 10, 5);
                 },
                 nullptr, 7, 34},
        RowsCase{"SavedRectangle", [] { saved = save_rect(77, 54, 165, 20); }, nullptr, 54, 74},
        RowsCase{"RestoredRectangle",
                 [] {
                   restore_rect(saved);
                   saved = nullptr;
                 },
                 [] { saved = save_rect(300, 190, 100, 100); }, 190, 200},
        RowsCase{"TextWindowScrolledTwice",
                 [] {
                   // Two scrolls must combine into one source: row 109 shows what row 135 showed
                   // at the start. Only the last 26 rows, from 174, may count as drawn.
                   scroll_up(0, 109, 320, 91, 13);
                   scroll_up(0, 109, 320, 91, 13);
                 },
                 nullptr, 174, 200},
        RowsCase{"LinesPrintedAndScrolled",
                 [] {
                   // Three newlines can scroll at most three times by 13, which could carry the
                   // text from row 174 up to 135.
                   move_text_cursor(0, 174);
                   print_text("ONE\nTWO\nTHREE\nFOUR");
                 },
                 nullptr, 135, 200},
        RowsCase{"PartOfTheWindowScrolled", [] { scroll_up(10, 109, 100, 91, 13); }, nullptr, 109, 200},
        RowsCase{"ClearedInPart", [] { clear_video(641); }, nullptr, 0, 3},
        RowsCase{"Cleared", [] { clear_video(WHOLE_SCREEN_CLEAR); }, nullptr, 0, 200}),
    [](const auto& info) { return std::string(info.param.name); });
