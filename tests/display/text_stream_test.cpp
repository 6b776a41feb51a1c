/*
 * Prints to the text window and compares the lines a listener hears with those expected: where a
 * line ends, which kind it carries and what is not delivered. In the table-driven test each case
 * prints, record appends what it is handed to heard, and heard is then matched against the case's
 * lines. heard is shared by all the tests here, so it has to be emptied before a new check.
 * text_stream_reset drops the listeners as well, so record must be registered again before
 * anything more can be heard.
 */
#include "display/text_stream.h"

#include <functional>
#include <string>
#include <vector>

#include "display/text.h"
#include "fixture.h"

namespace {

struct Line {
  TextKind kind;
  std::string text;
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* out) {
  // Indexed by the numeric value of the kind, so the names must stand in TextKind's own order.
  static const char* const names[] = {"STORY", "COMMAND", "BOX", "MARK", "GAME", "SILENT"};
  *out << names[int(line.kind)] << " \"" << line.text << "\"";
}

std::vector<Line> heard;

// The text must end in a NUL exactly at length, with none before it. It is copied into heard, so
// the checks do not depend on the buffer after the call.
void record(void*, TextKind kind, const char* text, size_t length) {
  EXPECT_EQ(std::string(text).size(), length);
  heard.push_back({kind, std::string(text, length)});
}

constexpr TextKind S = TextKind::STORY, B = TextKind::BOX, M = TextKind::MARK, C = TextKind::COMMAND;

struct Case {
  const char* name;
  std::function<void()> print;
  std::vector<Line> lines;
};

// Exactly one row: 40 letters of 8 pixels fill the 320-pixel width, so the next letter wraps.
const std::string forty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

// Each case starts at the top of the text window.
const Case cases[] = {
    {"lines end at line feeds",
     [] { print_text("You see a lamp.\n\rIt is dark.\n\r"); },
     {{S, "You see a lamp."}, {S, "It is dark."}}},
    {"one line from several prints",
     [] {
       print_text("You cant ");
       print_text("take lamp");
       print_char('\n');
       print_char('\r');
     },
     {{S, "You cant take lamp"}}},
    {"a wrapped line stays one line",
     [] { print_text((forty + "OPQRST\n\r").c_str()); },
     {{S, forty + "OPQRST"}}},
    {"a line feed after a full row is no blank line",
     [] {
       print_text_n(forty.c_str(), 40);
       print_char('\n');
     },
     {{S, forty}}},
    {"scrolling keeps the lines whole",
     [] {
       // Rows 174 and 187 are the last two, so the feed after "lower" already scrolls, and so does
       // the one after "part". The long text then wraps on row 187 itself, which scrolls in the
       // middle of a line.
       move_text_cursor(0, 174);
       print_text("upper\n\rlower\n\rthird ");
       print_text("part\n\r");
       move_text_cursor(0, 187);
       print_text((forty + "wrapped at the bottom\n\r").c_str());
     },
     {{S, "upper"}, {S, "lower"}, {S, "third part"}, {S, forty + "wrapped at the bottom"}}},
    {"blank lines stay, trailing blanks go",
     [] { print_text("\n\rStop playing   \n\r\n\r"); },
     {{S, ""}, {S, "Stop playing"}, {S, ""}}},
    {"a jump of the cursor ends a line",
     [] {
       print_text("first");
       move_text_cursor(0, 135);
       print_text("second\n");
     },
     {{S, "first"}, {S, "second"}}},
    {"letters after a carriage return overwrite the row",
     [] { print_text("abc\rXY\n"); },
     {{S, "abc"}, {S, "XY"}}},
    {"characters without a letter are no text",
     [] {
       // The literal is split because a hex escape takes in every hex digit after it: unsplit, the
       // c would become part of \x01.
       print_text(
           "a{b\x01"
           "c\xff\n");
     },
     {{S, "abc"}}},
    {"a change of kind ends a line",
     [] {
       print_text("story ");
       set_text_kind(TextKind::BOX);
       print_text("box\n");
       set_text_kind(TextKind::STORY);
     },
     {{S, "story"}, {B, "box"}}},
    {"silent prints are no text",
     [] {
       const TextKind kind = set_text_kind(TextKind::SILENT);
       print_text("\rtake lam   \n\r");
       set_text_kind(kind);
       // Arrives under the kind passed here, whatever was printed silently before, and loses its
       // trailing blanks like a printed line.
       text_stream_line(TextKind::COMMAND, "take lamp  ");
       print_text("Taken.\n\r");
     },
     {{C, "take lamp"}, {S, "Taken."}}},
    {"an unfinished line waits for a flush",
     [] {
       print_text("Y/N");
       text_stream_flush();
       // Nothing is left to deliver by now, and no blank line may come of it.
       text_stream_flush();
     },
     {{S, "Y/N"}}},
    {"the mark names the item on its row",
     [] {
       set_text_kind(TextKind::BOX);
       move_text_cursor(115, 69);
       print_text("RETURN TO GAME\n");
       move_text_cursor(115, 82);
       print_text("CREDITS\n");
       // Finds the item by the y of its row and repeats its text as a MARK. Leading blanks go: row
       // 135 is heard as a BOX line with its four spaces, but marked as "START GAME".
       text_stream_mark(82);
       text_stream_mark(95);  // no item there
       move_text_cursor(0, 135);
       print_text("    START GAME\n\r");
       text_stream_mark(135);
       set_text_kind(TextKind::STORY);
     },
     {{B, "RETURN TO GAME"}, {B, "CREDITS"}, {M, "CREDITS"}, {B, "    START GAME"}, {M, "START GAME"}}},
};

class TextStream : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    text_stream_reset();
    heard.clear();
    ASSERT_TRUE(add_text_listener(record, nullptr));
  }
  void TearDown() override { text_stream_reset(); }
};

TEST_F(TextStream, PrintsBecomeLines) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    text_stream_reset();
    add_text_listener(record, nullptr);
    heard.clear();
    move_text_cursor(0, TEXT_WINDOW_TOP);
    c.print();
    EXPECT_EQ(heard, c.lines);
  }
}

TEST_F(TextStream, AParagraphWithoutBreaksComesInPieces) {
  const std::string paragraph(2500, 'x');
  print_text(paragraph.c_str());
  text_stream_flush();
  // Wrapping ends no line, so only a limit on length can cut this one. The count is asserted
  // because the next check indexes three entries; their sizes must add up to 2500, with nothing
  // lost or repeated.
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].text.size() + heard[1].text.size() + heard[2].text.size(), paragraph.size());
}

TEST_F(TextStream, ListenersComeAndGo) {
  int second = 0;
  auto count = [](void* context, TextKind, const char*, size_t) { ++*static_cast<int*>(context); };
  ASSERT_TRUE(add_text_listener(count, &second));
  print_text("both\n");
  remove_text_listener(record, nullptr);
  print_text("one\n");
  EXPECT_EQ(heard, (std::vector<Line>{{S, "both"}}));
  EXPECT_EQ(second, 2);
  // One count listener is still registered, so the loop starts at 1 and fills the remaining
  // places. The same function and context may be added repeatedly, each taking a place, until the
  // table is full.
  for (int i = 1; i < MAX_TEXT_LISTENERS; ++i) EXPECT_TRUE(add_text_listener(count, &second));
  EXPECT_FALSE(add_text_listener(count, &second));
}

// A run cut short (a fuzz input, a test, a game the harness abandons) leaves
// the stream anywhere; the next game's listener hears only the next game.
TEST_F(TextStream, EngineResetForgetsWhatWasPrintedButKeepsListeners) {
  const Case left[] = {
      {"a line under way", [] { print_text("You see a"); }, {}},
      {"a box's kind", [] { set_text_kind(B); }, {}},
      {"a menu's rows",
       [] {
         const TextKind kind = set_text_kind(B);
         move_text_cursor(0, 135);
         print_text("    START GAME\n\r");
         set_text_kind(kind);
       },
       {}},
  };
  for (const Case& c : left) {
    SCOPED_TRACE(c.name);
    text_stream_reset();
    add_text_listener(record, nullptr);
    move_text_cursor(0, TEXT_WINDOW_TOP);
    c.print();
    // The menu case has already delivered its BOX line, which is not what is tested.
    heard.clear();
    // record is not registered again after this, so hearing the new line also shows that the
    // listeners survived.
    engine_reset();
    print_at(0, TEXT_WINDOW_TOP, "A new game\n\r");
    // Would add a MARK for "START GAME" if the old menu's rows were still remembered.
    text_stream_mark(135);
    EXPECT_EQ(heard, (std::vector<Line>{{S, "A new game"}}));
  }
}

}  // namespace
