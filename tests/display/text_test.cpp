/*
 * Checks the text printer by what it leaves in video memory and in the session's cursor and caret
 * fields. Rows are 13 pixels apart, the last at 187, and a letter is 8 pixels wide. A full row
 * leaves the cursor at x 320, and the wrap comes with a later character. The print functions
 * return one more than the characters they took, so empty text gives 1.
 */
#include "display/text.h"

#include "display/picture.h"
#include "fixture.h"
#include "support/screen_text.h"

using test_support::screen_line;
using test_support::screen_text;

class Text : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    clear_video(65536);
  }
  static std::string line(int y) { return screen_line(video_memory(), y); }
};

TEST_F(Text, FortyLettersMakeALine) {
  move_text_cursor(0, 109);
  std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmno";  // 41
  EXPECT_EQ(print_text(letters.c_str()), 42);
  EXPECT_EQ(line(109), letters.substr(0, 40));
  // The 41st letter wraps from row 109 to 109 + 13 = 122 and leaves the cursor at x 8.
  EXPECT_EQ(line(122), "o");
  EXPECT_EQ(session.text_x, 8);
  EXPECT_EQ(session.text_y, 122);
}

TEST_F(Text, LineBreakOnTheBottomLineScrollsTheWindow) {
  move_text_cursor(0, 174);
  print_text("upper\n\rlower");
  EXPECT_EQ(session.text_y, 187);
  EXPECT_EQ(line(187), "lower");
  print_text("\n\r");
  EXPECT_EQ(session.text_x, 0);
  EXPECT_EQ(session.text_y, 187);
  EXPECT_EQ(line(161), "upper");
  EXPECT_EQ(line(174), "lower");
  // The row uncovered by the scroll must be blank: all pixels from y 187 to the bottom of the
  // 320x200 screen.
  for (int i = 187 * 320; i < 64000; ++i) ASSERT_EQ(video_memory()[i], 0);
}

TEST_F(Text, LineFeedAloneKeepsTheColumn) {
  move_text_cursor(16, 174);
  print_text("\n");
  EXPECT_EQ(session.text_x, 16);
  EXPECT_EQ(session.text_y, 187);
  print_text("A");
  // The letter moves up to row 174 with the picture while the cursor stays on 187.
  print_text("\n");  // scrolls
  EXPECT_EQ(session.text_y, 187);
  EXPECT_EQ(screen_text(video_memory(), 16, 174, 1), "A");
}

TEST_F(Text, LettersOutsideTheSetDrawNothing) {
  move_text_cursor(40, 122);
  auto before = screen();
  // Characters that draw nothing still count: eight of them give 9.
  EXPECT_EQ(print_text("{{|}~\x7f\x01\xff"), 9);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(session.text_x, 40);
  EXPECT_EQ(session.text_y, 122);
  move_text_cursor(320, session.text_y);
  print_text("{");
  EXPECT_EQ(session.text_x, 0) << "a cursor beyond the edge still wraps";
  EXPECT_EQ(session.text_y, 135);
  EXPECT_EQ(screen(), before);
}

TEST_F(Text, LineFeedAfterAFullLine) {
  move_text_cursor(0, 109);
  print_text(std::string(40, 'x').c_str());
  EXPECT_EQ(session.text_x, 320);
  print_text("\n");
  EXPECT_EQ(session.text_x, 320);
  // print_text does not wrap on the feed itself: y goes from 109 to 122 with x still 320. The "y"
  // then wraps first, to 135, which leaves row 122 empty.
  EXPECT_EQ(session.text_y, 122);
  print_text("y");
  EXPECT_EQ(line(135), "y");
  EXPECT_EQ(line(122), "");
  EXPECT_EQ(session.text_x, 8);
}

TEST_F(Text, PrintCharWrapsAfterControlCharactersToo) {
  move_text_cursor(320, 109);
  print_char('\n');
  EXPECT_EQ(session.text_x, 0);
  // Unlike print_text, print_char wraps after the feed: 109 to 122 for the feed, then to 135 for
  // the wrap.
  EXPECT_EQ(session.text_y, 135);
  print_char('*');
  EXPECT_EQ(screen_text(video_memory(), 0, 135, 1), "*");
  print_char('\r');
  EXPECT_EQ(session.text_x, 0);
  print_char('{');
  EXPECT_EQ(session.text_x, 0);
}

TEST_F(Text, PrintTextNStopsAtTheCountOrTheEnd) {
  move_text_cursor(0, 109);
  // The NUL ends the text after four letters, well before the count of 10, so the result is 5.
  EXPECT_EQ(print_text_n("LAMP\0XX", 10), 5);
  EXPECT_EQ(print_text_n("ROPE", 2), 3);
  EXPECT_EQ(print_text_n("", 2), 1);
  EXPECT_EQ(line(109), "LAMPRO");
}

TEST_F(Text, EmptyTextOnlyHidesTheCaret) {
  move_text_cursor(24, 148);
  show_caret();
  auto with_caret = screen();
  EXPECT_EQ(print_text(""), 1);
  EXPECT_EQ(session.caret_x, 0);
  auto after = screen();
  int changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != with_caret[i];
  EXPECT_EQ(changed, 9) << "only the caret's pixels";
  EXPECT_EQ(session.text_x, 24);
  EXPECT_EQ(session.text_y, 148);
}

TEST_F(Text, OneCaretAtATime) {
  auto blank = screen();
  hide_caret();
  EXPECT_EQ(screen(), blank) << "no caret, nothing to hide";
  move_text_cursor(0, 109);
  show_caret();
  move_text_cursor(80, 122);
  show_caret();
  std::vector<uint8_t> expected = blank;
  // The caret is a line of nine pixels in colour 15, 12 rows below the cursor's y: 122 + 12 = 134.
  // Only the second caret is expected, as showing it must erase the first.
  for (int x = 80; x <= 88; ++x) expected[size_t(134 * 320 + x)] = 15;
  EXPECT_EQ(screen(), expected);
  // The stored position is one more than the cursor's in x and y; a caret_x of 0 means that no
  // caret is shown.
  EXPECT_EQ(session.caret_x, 81);
  EXPECT_EQ(session.caret_y, 123);
  hide_caret();
  EXPECT_EQ(screen(), blank);
  EXPECT_EQ(session.caret_x, 0);
}

TEST_F(Text, PrintingHidesTheCaretFirst) {
  move_text_cursor(0, 109);
  show_caret();
  print_text("A");
  EXPECT_EQ(session.caret_x, 0);
  // Row 121 is 109 + 12, where the caret stood. Its ninth pixel, x 8, lies outside the letter's
  // cell, so drawing the letter alone would not clear it.
  for (int x = 0; x <= 8; ++x) EXPECT_EQ(video_memory()[121 * 320 + x], 0);
}
