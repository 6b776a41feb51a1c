/*
 * Parses a game's text file into rows of zero-terminated letters in a buffer the caller lends, and
 * looks rows up in the result. The reader cuts the file into lines, takes each for a name with a
 * text, a '|' continuation, a comment or a blank, and sends a named line to the code for its kind.
 * Texts end in row(), which checks and stores one row; aliases go through typed_line() instead.
 * Errors go to the caller's sink, whose answer decides whether reading goes on, so one pass can
 * report several.
 */
#include "format/game_texts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace format {

namespace {

constexpr uint8_t LAST_WINDOW_CHAR = 126;  // the window title is not drawn with the letter set

enum class Place : uint8_t { TEXT, REPLY, SCREEN };

// What the line being continued with '|' rows belongs to.
struct Value {
  // Null when no text is open, which is how a '|' row with nothing to continue is noticed.
  Rows* rows = nullptr;
  TextFit fit{};
  bool quotes_line = false;  // may hold {line}
  bool window = false;       // the window title: printable ASCII
  char what[24] = "";        // its name in the file, for messages
  const char* place = "";    // what it is shown in, for messages
};

constexpr const char* WINDOW_PLACE = "the text window above the command line";
// Indexed by the same text kind as TEXT_NAMES and TEXT_FITS, so the order here has to follow
// theirs; a swapped pair would only show in the wording of messages.
constexpr const char* TEXT_PLACES[TEXT_KINDS] = {
    "the title screen's row",
    "a window title",
    WINDOW_PLACE,
    "the screen",
    "its box",
    "its box",
    "its box",
    "its box",
    "its box",
    "its box",
};

// Reads one file in one call of run(). Between lines it remembers the open text (value_), whether
// '|' rows are to be passed over (skipping_), and how much of the arena is filled (used_). Results
// hold offsets into the arena, not pointers.
class Reader {
 public:
  Reader(ByteView file, uint16_t screens, GameTexts& out, char* arena, size_t arena_size, TextErrorSink sink,
         void* context)
      : file_(file),
        screens_(screens),
        out_(out),
        arena_(arena),
        arena_size_(arena_size),
        sink_(sink),
        context_(context) {}

  bool run() {
    // Clears whatever an earlier read left in the result, so the counts that named() and the
    // others test start at zero.
    out_ = GameTexts{};
    out_.arena = arena_;
    if (file_.size > MAX_TEXT_FILE_BYTES) {
      fail(0, "the file is larger than 65,535 bytes");
      return false;
    }
    // A line ends at LF, CR LF or a CR alone, whichever the editor wrote.
    size_t at = 0;
    while (at < file_.size && going_on_) {
      size_t end = at;
      while (end < file_.size && file_.data[end] != '\n' && file_.data[end] != '\r') ++end;
      // Counted before the line is read, so the first line is 1. That leaves 0 free to mean the
      // whole file in messages and "not given yet" in the tables of line numbers.
      ++line_;
      read_line(reinterpret_cast<const char*>(file_.data) + at,
                reinterpret_cast<const char*>(file_.data) + end);
      // CR LF is stepped over as one ending, which keeps the line numbers right: in "A\r\nB" end
      // is 1 and the next line starts at 3. At the end of the file the step may pass the size,
      // which ends the loop.
      at = end + (end + 1 < file_.size && file_.data[end] == '\r' && file_.data[end + 1] == '\n' ? 2 : 1);
    }
    if (going_on_) check_opening();
    return ok_;
  }

 private:
  // One error makes the whole read return false, even when reading goes on. Without a sink, or
  // when the sink returns false, run() stops after the current line and skips the check of the
  // opening.
  void fail(unsigned line, const char* message) {
    ok_ = false;
    if (!sink_ || !sink_(context_, line, message)) going_on_ = false;
  }

  // The message lives in a local buffer, so a sink that wants to keep it has to copy it. A longer
  // message is cut to fit. The attribute counts from 2 because the object itself is argument 1.
  void failf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char message[320];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    fail(line_, message);
  }

  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

  // Bytes of the file as a message may show them: at most `most` of them,
  // those that are no printable ASCII as \xNN, so that a message never
  // sends control bytes to the terminal it is printed on.
  struct Shown {
    // Room for 40 bytes that all become four characters, and the final 0; a caller must not pass a
    // larger `most`.
    char text[4 * 40 + 1];
    Shown(const char* p, size_t n, size_t most) {
      size_t at = 0;
      for (size_t i = 0; i < n && i < most; ++i) {
        const uint8_t b = uint8_t(p[i]);
        if (b >= 0x20 && b < 0x7F)
          text[at++] = char(b);
        else
          at += size_t(std::snprintf(text + at, sizeof text - at, "\\x%02X", unsigned(b)));
      }
      text[at] = 0;
    }
  };

  void read_line(const char* p, const char* end) {
    while (end > p && blank(end[-1])) --end;
    const char* first = p;
    while (first < end && blank(*first)) ++first;
    if (first == end || *first == '#') {
      // A blank line or a comment closes the open text, so a '|' row below it is an error rather
      // than a continuation. It also ends the skipping after a bad line.
      value_ = Value{};
      skipping_ = false;
      return;
    }
    if (*first == '|') {
      // The line above has already been reported; its continuation rows would only add errors that
      // follow from the first.
      if (skipping_) return;
      if (!value_.rows) {
        failf("a '|' row continues the text of the line above, and the line above has none");
        return;
      }
      rows(first + 1, end, value_);
      return;
    }
    value_ = Value{};
    // Each early return below leaves this set. start() clears it once a text is accepted, and
    // named() clears it for the lines that take no rows.
    skipping_ = true;  // until the line proves good
    const char* colon = first;
    while (colon < end && *colon != ':') ++colon;
    if (colon == end) {
      failf("a line is 'name: text', as in 'title: MY GAME'; this one has no ':'");
      return;
    }
    const char* name_end = colon;
    while (name_end > first && blank(name_end[-1])) --name_end;
    const char* text = colon + 1;
    named(first, size_t(name_end - first), text, end);
  }

  static bool is(const char* name, size_t length, const char* word) {
    return std::strlen(word) == length && std::memcmp(name, word, length) == 0;
  }

  // Whole names are tried first, then the two that carry a number after a space, "enter" and "end"
  // in the messages' words. One of these without its number matches nothing and ends as an unknown
  // name.
  void named(const char* name, size_t length, const char* text, const char* end) {
    for (unsigned k = 0; k < TEXT_KINDS; ++k) {
      if (!is(name, length, TEXT_NAMES[k])) continue;
      if (out_.text[k].count != 0 || text_line_[k] != 0) {
        failf("%s is given twice (first on line %u)", TEXT_NAMES[k], text_line_[k]);
        return;
      }
      // Noted before the rows are read, so a second line of this name is refused even when the
      // first one failed.
      text_line_[k] = line_;
      Value v;
      v.rows = &out_.text[k];
      v.fit = TEXT_FITS[k];
      v.window = k == TEXT_WINDOW;
      std::snprintf(v.what, sizeof v.what, "%s", TEXT_NAMES[k]);
      v.place = TEXT_PLACES[k];
      start(v, text, end);
      return;
    }
    for (unsigned k = 0; k < REPLY_KINDS; ++k) {
      if (!is(name, length, REPLY_NAMES[k])) continue;
      if (out_.replies[k] == MAX_REPLIES) {
        failf("more than %u %s entries; the engine picks one of at most %u", MAX_REPLIES, REPLY_NAMES[k],
              MAX_REPLIES);
        return;
      }
      Value v;
      // The entry is counted as it is claimed, before its rows are checked. Unlike the other
      // texts, a reply may be given again, up to MAX_REPLIES times, and each line fills the next
      // place.
      v.rows = &out_.reply[k][out_.replies[k]++];
      v.fit = WINDOW_TEXT_FIT;
      v.quotes_line = k != REPLY_NAG;
      std::snprintf(v.what, sizeof v.what, "%s", REPLY_NAMES[k]);
      v.place = WINDOW_PLACE;
      start(v, text, end);
      return;
    }
    const size_t enter = std::strlen(SCREEN_TEXT_NAME);
    // The length is compared first, so that the memcmp and the look at the following byte stay
    // inside the name.
    if (length > enter && std::memcmp(name, SCREEN_TEXT_NAME, enter) == 0 && name[enter] == ' ') {
      entry_text(name + enter, name + length, text, end);
      return;
    }
    const size_t end_name = std::strlen(END_TEXT_NAME);
    if (length > end_name && std::memcmp(name, END_TEXT_NAME, end_name) == 0 && name[end_name] == ' ') {
      end_text(name + end_name, name + length, text, end);
      return;
    }
    if (is(name, length, ALIAS_NAME)) {
      alias(text, end);
      skipping_ = false;  // its line takes no '|' rows
      return;
    }
    if (is(name, length, FULL_STOP_NAME)) {
      const char* word = skip_blanks(text, end);
      if (is(word, size_t(end - word), "yes")) {
        out_.drop_full_stop = true;
      } else if (!is(word, size_t(end - word), "no")) {
        failf("%s is 'yes' or 'no'", FULL_STOP_NAME);
      }
      skipping_ = false;
      return;
    }
    failf("unknown name '%s' (the names are in docs/texts.md: title, window, intro, victory, ...)",
          Shown(name, length, 40).text);
  }

  static const char* skip_blanks(const char* p, const char* end) {
    while (p < end && blank(*p)) ++p;
    return p;
  }

  // The number after "enter" or "end"; false (reported) when there is none.
  // One too large for anything stops counting, and is out of range all the
  // same.
  bool number_of(const char*& number, const char* number_end, const char* name, const char* what,
                 unsigned long& value) {
    // The caller's pointer moves past the blanks too, so a message that quotes the number shows it
    // without them.
    number = skip_blanks(number, number_end);
    value = 0;
    const char* p = number;
    for (; p < number_end && *p >= '0' && *p <= '9'; ++p) {
      // Growth stops above 100,000, so the value never passes 1,000,009 and cannot overflow. Any
      // value that stops there is still larger than a 16-bit screen number.
      if (value <= 100000) value = value * 10 + unsigned(*p - '0');
    }
    if (p == number || p != number_end) {
      failf("'%s' is followed by %s, as in '%s 2: ...'", name, what, name);
      return false;
    }
    return true;
  }

  void entry_text(const char* number, const char* number_end, const char* text, const char* end) {
    unsigned long screen = 0;
    if (!number_of(number, number_end, SCREEN_TEXT_NAME, "a screen number", screen)) return;
    if (screen >= screens_) {
      const Shown written(number, size_t(number_end - number), 40);
      failf("%s %s: the game has no screen %s (its screens are 0 to %d)", SCREEN_TEXT_NAME, written.text,
            written.text, int(screens_) - 1);
      return;
    }
    for (unsigned i = 0; i < out_.screen_texts; ++i) {
      if (out_.screen_text[i].screen == screen) {
        failf("%s %lu is given twice (first on line %u)", SCREEN_TEXT_NAME, screen, screen_line_[i]);
        return;
      }
    }
    if (out_.screen_texts == MAX_SCREEN_TEXTS) {
      failf("more than %u entry texts", MAX_SCREEN_TEXTS);
      return;
    }
    // Written at the index the entry is about to take, before the count goes up, so that
    // screen_line_[i] stays the line of screen_text[i].
    screen_line_[out_.screen_texts] = line_;
    ScreenText& s = out_.screen_text[out_.screen_texts++];
    // The cast loses nothing, since the number was found to be below screens_, itself 16 bits
    // wide.
    s.screen = uint16_t(screen);
    Value v;
    v.rows = &s.rows;
    v.fit = WINDOW_TEXT_FIT;
    std::snprintf(v.what, sizeof v.what, "%s %lu", SCREEN_TEXT_NAME, screen);
    v.place = WINDOW_PLACE;
    start(v, text, end);
  }

  void end_text(const char* number, const char* number_end, const char* text, const char* end) {
    unsigned long picture = 0;
    if (!number_of(number, number_end, END_TEXT_NAME, "the number of an end picture", picture)) return;
    if (picture < 1 || picture > END_MESSAGE_PICTURES) {
      failf("%s %s: the end pictures are numbered 1 to %u", END_TEXT_NAME,
            Shown(number, size_t(number_end - number), 40).text, END_MESSAGE_PICTURES);
      return;
    }
    // Pictures count from 1 in the file and from 0 in the arrays: "end 2" fills end_text[1].
    const unsigned at = unsigned(picture - 1);
    if (end_line_[at] != 0) {
      failf("%s %lu is given twice (first on line %u)", END_TEXT_NAME, picture, end_line_[at]);
      return;
    }
    end_line_[at] = line_;
    Value v;
    v.rows = &out_.end_text[at];
    v.fit = END_TEXT_FIT;
    std::snprintf(v.what, sizeof v.what, "%s %lu", END_TEXT_NAME, picture);
    v.place = "an end picture's text";
    start(v, text, end);
  }

  void start(const Value& v, const char* text, const char* end) {
    // Kept in value_ rather than used from v, so that '|' rows on later lines go on filling the
    // same Rows. When a row fails, rows() closes the text and turns skipping back on.
    value_ = v;
    skipping_ = false;
    rows(text, end, value_);
  }

  // One or more rows: text is what follows a ':' or a '|'.
  void rows(const char* text, const char* end, Value& v) {
    // Every '|' starts another row, so "A|B" gives two and "A|" gives "A" and an empty one. A name
    // with nothing after its ':' still gets one empty row.
    for (;;) {
      const char* bar = text;
      while (bar < end && *bar != '|') ++bar;
      if (!row(text, bar, v)) {
        value_ = Value{};
        skipping_ = true;
        return;
      }
      if (bar == end) return;
      text = bar + 1;
    }
  }

  bool row(const char* p, const char* end, Value& v) {
    // Only the one space after the ':' or '|' is dropped; further spaces stay and can indent a
    // row. Blanks at the end of the row go.
    if (p < end && *p == ' ') ++p;
    while (end > p && blank(end[-1])) --end;
    if (v.rows->count == v.fit.rows) {
      if (v.fit.rows == 1)
        failf("'%s' is one row; a '|' starts a second", v.what);
      else
        failf("'%s' has more than %u rows; %s holds %u", v.what, unsigned(v.fit.rows), v.place,
              unsigned(v.fit.rows));
      return false;
    }
    // Only the first row's place is kept. The others are found by walking from it, so a text's
    // rows must lie one after another in the arena; they do, because a new named line closes the
    // text before it.
    if (v.rows->count == 0) v.rows->at = uint32_t(used_);
    unsigned columns = 0;
    for (const char* c = p; c < end; ++c) {
      const size_t placeholder = std::strlen(LINE_PLACEHOLDER);
      // Tested before the letter check, which would refuse '{' in a text of the letter set: it is
      // 123 and the set ends at 122.
      if (size_t(end - c) >= placeholder && std::memcmp(c, LINE_PLACEHOLDER, placeholder) == 0) {
        if (!v.quotes_line) {
          failf(
              "%s stands only in the replies to a typed line (empty_line, no_verb, no_object, bad_second, "
              "refusal)",
              LINE_PLACEHOLDER);
          return false;
        }
        if (!put(LINE_MARK)) return false;
        // The loop's own ++c takes the last byte of the placeholder. The mark is not added to
        // columns, so the width limit covers only the letters written in the file.
        c += placeholder - 1;
        continue;
      }
      const uint8_t b = uint8_t(*c);
      const uint8_t last = v.window ? LAST_WINDOW_CHAR : uint8_t(FONT_LAST_CHAR);
      if (b < FONT_FIRST_CHAR || b > last || (v.window && b == '|')) {
        if (b > ' ' && b < 0x7F)
          failf("the letter set has no '%c' (it has ' ' to 'z')", *c);
        else
          failf("byte 0x%02X is no letter (the letter set has ' ' to 'z'; the file is plain ASCII)",
                unsigned(b));
        return false;
      }
      if (!put(*c)) return false;
      ++columns;
    }
    if (columns > v.fit.columns) {
      failf("a row of '%s' has %u letters; %s holds %u", v.what, columns, v.place, unsigned(v.fit.columns));
      return false;
    }
    if (!put(0)) return false;
    // Counted only after the row and its 0 are stored, so a row that failed halfway is never part
    // of the text.
    ++v.rows->count;
    return true;
  }

  bool put(char c) {
    // The one place that writes to the arena, and so the one check that keeps writes inside it.
    if (used_ >= arena_size_) {
      fail(line_, "the texts take more room than the reader was given");
      return false;
    }
    arena_[used_++] = c;
    return true;
  }

  // A line as the engine's normalisation leaves a typed one: capitals, one
  // space between words, none in front, one at the end. False (reported)
  // when it breaks a rule of a typed line.
  bool typed_line(const char* p, const char* end, const char* what, uint32_t& at) {
    at = uint32_t(used_);
    size_t letters = 0;
    // Starts true but puts nothing by itself: a space is written only when another word follows. "
    // go  north " is stored as "GO NORTH " and counts 8 letters, as the closing space is left out
    // of the count.
    bool after_space = true;
    for (; p < end; ++p) {
      char c = *p;
      if (c == ' ' || c == '\t') {
        after_space = true;
        continue;
      }
      const uint8_t b = uint8_t(c);
      if (b < FONT_FIRST_CHAR || b > FONT_LAST_CHAR) {
        if (b > ' ' && b < 0x7F)
          failf("%s has '%c', which cannot be typed (only ' ' to 'z')", what, c);
        else
          failf("%s has byte 0x%02X, which cannot be typed (only ' ' to 'z')", what, unsigned(b));
        return false;
      }
      if (after_space && letters > 0) {
        if (!put(' ')) return false;
        ++letters;
      }
      after_space = false;
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      if (!put(c)) return false;
      ++letters;
    }
    if (letters == 0) {
      failf("%s is empty", what);
      return false;
    }
    if (letters > MAX_ALIAS_LETTERS) {
      failf("%s has %u letters; a typed line holds at most %u", what, unsigned(letters),
            unsigned(MAX_ALIAS_LETTERS));
      return false;
    }
    return put(' ') && put(0);
  }

  void alias(const char* text, const char* end) {
    const char* equals = text;
    while (equals < end && *equals != '=') ++equals;
    if (equals == end) {
      failf("an alias is 'LINE = LINE' or 'LINE = {KEY}', as in 'alias: N = GO NORTH'");
      return;
    }
    if (out_.aliases == MAX_ALIASES) {
      failf("more than %u aliases", MAX_ALIASES);
      return;
    }
    Alias a{};
    if (!typed_line(text, equals, "the line an alias replaces", a.from)) return;
    for (unsigned i = 0; i < out_.aliases; ++i) {
      // Both lines are already normalised, so "n" and " N " count as the same alias.
      if (std::strcmp(arena_ + out_.alias[i].from, arena_ + a.from) == 0) {
        // Gives the repeated line's bytes back. They can still be read for the message, since
        // nothing is put in the arena in between; the 1 taken off the length drops the closing
        // space.
        used_ = a.from;
        failf("an alias for '%.*s' is given twice (first on line %u)", int(std::strlen(arena_ + a.from) - 1),
              arena_ + a.from, alias_line_[i]);
        return;
      }
    }
    const char* to = skip_blanks(equals + 1, end);
    if (to < end && *to == '{') {
      const char* close = to;
      while (close < end && *close != '}') ++close;
      // The '}' has to be the last byte of the line. A missing one leaves close at end and fails
      // the same test.
      if (close + 1 != end) {
        failf("an alias's key is written in braces, as in 'alias: I = {F5}'");
        return;
      }
      const char* name = to + 1;
      const size_t length = size_t(close - name);
      // Key names match in either case. The key is stored as its index plus 1, so 0 is left to
      // mean that the alias stands for a typed line, found at a.to.
      for (unsigned k = 0; k < ALIAS_KEYS && a.key == 0; ++k) {
        if (length != std::strlen(ALIAS_KEY_NAMES[k])) continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) {
          char x = name[i], y = ALIAS_KEY_NAMES[k][i];
          if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
          if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
          same = x == y;
        }
        if (same) a.key = uint8_t(k + 1);
      }
      if (a.key == 0) {
        failf("an alias cannot stand for the key {%s}; the keys are {Esc}, {F1} to {F5} and {F10}",
              Shown(name, length, 12).text);
        return;
      }
    } else if (!typed_line(to, end, "the line an alias stands for", a.to)) {
      return;
    }
    alias_line_[out_.aliases] = line_;
    out_.alias[out_.aliases++] = a;
  }

  // The opening text and the entry text of screen 0 stand in the text window
  // together when a game starts.
  void check_opening() {
    const Rows* entry = screen_text(out_, 0);
    const unsigned opening = entry ? entry->count : 0;
    const unsigned together = unsigned(out_.text[TEXT_INTRO].count) + opening;
    // Needed only when both texts are there, as row() has already held each to its own limit.
    if (out_.text[TEXT_INTRO].count != 0 && opening != 0 && together > WINDOW_TEXT_FIT.rows) {
      unsigned later = text_line_[TEXT_INTRO];
      for (unsigned i = 0; i < out_.screen_texts; ++i)
        if (out_.screen_text[i].screen == 0 && screen_line_[i] > later) later = screen_line_[i];
      line_ = later;
      failf(
          "the intro and the entry text of screen 0 have %u rows together; the text window shows 6 above the "
          "command line",
          together);
    }
  }

  ByteView file_;
  uint16_t screens_;
  GameTexts& out_;
  char* arena_;
  size_t arena_size_;
  size_t used_ = 0;
  TextErrorSink sink_;
  void* context_;
  unsigned line_ = 0;
  bool ok_ = true, going_on_ = true;
  Value value_;
  bool skipping_ = false;  // the '|' rows of a line that broke a rule
  // These four tables hold the line on which each item was given, for the messages about a second
  // one. Those for texts and end pictures are also the test for it, with 0 meaning none yet.
  unsigned text_line_[TEXT_KINDS] = {};
  unsigned screen_line_[MAX_SCREEN_TEXTS] = {};
  unsigned alias_line_[MAX_ALIASES] = {};
  unsigned end_line_[END_MESSAGE_PICTURES] = {};
};

}  // namespace

// The result points into arena, so the arena must outlive it and stay unchanged. On false the
// result may be partly filled.
bool read_game_texts(ByteView file, uint16_t screens, GameTexts& out, char* arena, size_t arena_size,
                     TextErrorSink sink, void* context) {
  Reader reader(file, screens, out, arena, arena_size, sink, context);
  return reader.run();
}

const char* text_row(const GameTexts& texts, const Rows& rows, unsigned i) {
  const char* row = texts.arena + rows.at;
  // Steps over i rows and their zeros: with "AB", 0, "C", 0 stored, row 1 starts 3 bytes in.
  // Nothing is checked here, so i must be below rows.count.
  for (; i > 0; --i) row += std::strlen(row) + 1;
  return row;
}

const Rows* screen_text(const GameTexts& texts, uint16_t screen) {
  for (unsigned i = 0; i < texts.screen_texts; ++i)
    if (texts.screen_text[i].screen == screen) return &texts.screen_text[i].rows;
  // Null means the screen has no entry text; otherwise the pointer is into texts and lasts as long
  // as it does.
  return nullptr;
}

}  // namespace format
