/*
 * Builds the game's card, an iFiction record in XML, along with the identifier and cover that go
 * with it. Each field the author gave is checked by a small test of its own; an unfit one is
 * reported and left out or replaced by a default, and the record is still put together to the end.
 * A cover comes either from the author's PNG, whose bytes are kept as they are, or from the title
 * picture, drawn onto a full screen. The card gives the size of the default cover without having
 * the picture, so the two have to agree on when there is one.
 */
#include <algorithm>
#include <cctype>
#include <random>

#include "compile_parts.h"
#include "format/save.h"

namespace kit {

namespace {

// The character functions of the C library take values of an unsigned char; a plain char above 127
// may be negative, which is undefined there.
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// 8-4-4-4-12 hexadecimal digits; written in capitals, as players' shelves
// compare them.
std::optional<std::string> uuid_of(const std::string& s) {
  if (s.size() != 36) return std::nullopt;
  std::string out;
  bool zero = true;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // One comparison catches both mistakes: a hyphen where a digit belongs, and a digit at 8, 13,
    // 18 or 23 where a hyphen belongs.
    if (dash != (s[i] == '-') || (!dash && !is_hex(s[i]))) return std::nullopt;
    if (!dash && s[i] != '0') zero = false;
    out += char(std::toupper(static_cast<unsigned char>(s[i])));
  }
  if (zero) return std::nullopt;  // the nil UUID names no game in particular
  return out;
}

// By the Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY" or "YYYY-MM-DD", a day that the calendar has.
bool is_date(const std::string& s) {
  // Gives -1 when a character is no digit, which the range tests below refuse together with zero.
  // It does not check the length itself, so the size test has to come before the first call.
  auto digits = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  if (s.size() != 4 && s.size() != 10) return false;
  const int year = digits(0, 4);
  if (year < 1) return false;
  if (s.size() == 4) return true;
  if (s[4] != '-' || s[7] != '-') return false;
  const int month = digits(5, 2), day = digits(8, 2);
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  // February gets its extra day here: 2024-02-29 passes with 28 + 1, 2023-02-29 does not.
  return day <= days[month - 1] + (month == 2 && leap(year) ? 1 : 0);
}

// A language tag: a primary part of two or three letters, then parts of
// one to eight letters or digits ("en", "de-CH", "sr-Latn").
bool is_language(const std::string& s) {
  size_t start = 0;
  for (bool first = true;; first = false) {
    size_t end = s.find('-', start);
    if (end == std::string::npos) end = s.size();
    const size_t n = end - start;
    // An empty part is refused too, so an empty tag, a hyphen at the end as in "en-" and two
    // hyphens in a row all fail here.
    if (first ? (n < 2 || n > 3) : (n < 1 || n > 8)) return false;
    for (size_t i = start; i < end; ++i)
      if (!std::isalnum(static_cast<unsigned char>(s[i])) ||
          (first && std::isdigit(static_cast<unsigned char>(s[i]))))
        return false;
    if (end == s.size()) return true;
    start = end + 1;
  }
}

// Why text cannot stand in the record, or empty: the record is UTF-8 XML,
// which holds no control characters; lines is whether it may break lines.
std::string unfit(const std::string& s, bool lines) {
  // The answers are worded to follow a subject, as game_card puts "the author" or the like in
  // front of them.
  if (s.empty()) return "is empty";
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c == '\n' && !lines) return "cannot hold a line break";
      // Tabs and carriage returns are refused as well, even where line breaks are allowed.
      if ((c < 0x20 && c != '\n') || c == 0x7F) return "cannot hold control characters";
      ++i;
      continue;
    }
    // The first byte tells how long the sequence is: C2 to DF start two bytes, E0 to EF three, F0
    // to F4 four. Other bytes cannot start one, and a sequence that the end of the text cuts off
    // is refused before its later bytes are read.
    const size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || c >= 0xF5 || i + n > s.size()) return "is not UTF-8";
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return "is not UTF-8";
    i += n;
  }
  return "";
}

std::string escaped(const std::string& s) {
  std::string out;
  // Each character is replaced once, in a single pass, so the ampersands this adds are not escaped
  // again.
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The card's title of a game without a title text or a window text.
const std::string UNTITLED = "Untitled";

// The title screen's row, without the spaces that centre it there.
std::string title_of(const Source& src) {
  // The title text is tried first, then the window's, and of each just the first string. One that
  // comes out empty or does not fit the record gives way to the next. The result is plain text,
  // which the caller has to escape.
  for (unsigned kind : {unsigned(format::TEXT_TITLE), unsigned(format::TEXT_WINDOW)}) {
    const std::optional<TextDecl>& t = src.words.text[kind];
    if (!t || t->strings.empty()) continue;
    std::string out;
    for (char c : t->strings[0].text) {
      const bool space = c == ' ' || c == '\n';
      // Drops leading blanks and shortens runs of them, with a line break counted as a blank: "
      // THE  CAVE" becomes "THE CAVE".
      if (space && (out.empty() || out.back() == ' ')) continue;
      out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && unfit(out, false).empty()) return out;
  }
  return UNTITLED;
}

}  // namespace

std::optional<format::Bytes> title_cover(const format::Bytes& begin_gfx, const Palette& palette) {
  const format::ByteView gfx{begin_gfx.data(), begin_gfx.size()};
  format::PictureHeader h;
  // A picture without rows or columns is what gfx_files writes for a game without a title picture,
  // so it means no cover. The screen limits keep the copy below inside the buffer.
  if (!format::read_picture_header(gfx, h) || !format::picture_fits(gfx) || h.rows == 0 || h.width == 0 ||
      h.x + h.width > format::SCREEN_W || h.y + h.rows > format::SCREEN_H)
    return std::nullopt;
  // Where the title screen shows it, on the black the screen is cleared to.
  Bytes screen(size_t(format::SCREEN_W) * format::SCREEN_H, 0);
  // Rows lie one after another in the file but a whole screen width apart in the buffer: on a
  // screen 320 wide, the first row of a picture at 20, 10 starts at 10 * 320 + 20 = 3220.
  for (size_t row = 0; row < h.rows; ++row)
    std::copy_n(gfx.data + format::PICTURE_HEADER + row * h.width, h.width,
                screen.begin() + long((h.y + row) * format::SCREEN_W + h.x));
  return png_bytes(format::SCREEN_W, format::SCREEN_H, screen, palette);
}

std::string title_cover_description(const std::string& title) {
  // A game whose own title is the word Untitled gets the general sentence too, since the two cases
  // look alike here.
  return title == UNTITLED ? "The game's title picture" : "The title picture of " + title;
}

std::string new_ifid() {
  std::random_device random;
  uint8_t b[16];
  for (size_t i = 0; i < sizeof b; i += 4) {
    // One draw fills four bytes, so four draws make up the sixteen.
    const uint32_t r = random();
    for (size_t k = 0; k < 4; ++k) b[i + k] = uint8_t(r >> (8 * k));
  }
  // Only the upper bits are fixed and the others stay random: B7 becomes 47 here, and FF becomes
  // BF in the line below.
  b[6] = uint8_t((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = uint8_t((b[8] & 0x3F) | 0x80);  // the variant of RFC 4122
  std::string out;
  for (size_t i = 0; i < sizeof b; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the groups of 8, 4, 4, 4 and 12 digits that uuid_of
    // accepts, so a pasted ifid line passes its check.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += "0123456789ABCDEF"[b[i] >> 4];
    out += "0123456789ABCDEF"[b[i] & 15];
  }
  return out;
}

// Writes ifid, cover_png and ifiction into out. Errors do not end it early, so one call reports on
// each field; the record made after an error is of no use, and Compiler::run returns false then.
void game_card(const Source& src, Reporter& report, GameFiles& out) {
  const CardDecl& card = src.card;
  // One text of the card, checked; empty when not given or unfit.
  auto text = [&](const std::optional<Str>& s, const char* what, bool lines) -> std::string {
    if (!s) return "";
    const std::string why = unfit(s->text, lines);
    if (why.empty()) return s->text;
    report.error(s->loc, std::string("the ") + what + " " + why);
    return "";
  };
  if (card.ifid) {
    if (std::optional<std::string> id = uuid_of(card.ifid->text))
      out.ifid = *id;
    else
      report.error(card.ifid->loc, "the ifid '" + card.ifid->text +
                                       "' is no UUID (8-4-4-4-12 hexadecimal digits, not all zero)");
  }
  const std::string author = text(card.author, "author", false);
  const std::string headline = text(card.headline, "headline", false);
  // The one text here that may run over several lines; its breaks are turned into markup further
  // down.
  const std::string description = text(card.description, "description", true);
  std::string cover_text = text(card.cover_text, "cover's description", false);
  std::string published;
  if (card.published) {
    if (is_date(card.published->text))
      published = card.published->text;
    else
      report.error(card.published->loc,
                   "the published date '" + card.published->text + "' is no date (YYYY or YYYY-MM-DD)");
  }
  std::string release;
  if (card.release) {
    if (format::release_name_well_formed(card.release->text))
      release = card.release->text;
    else
      report.error(card.release->loc, "the release '" + card.release->text + "' is no release name (1 to " +
                                          std::to_string(format::SAVE_RELEASE_BYTES) +
                                          " letters, digits, dots and hyphens, such as 1.1)");
  }
  // Stays in place when no language is given, and also after a tag that was refused.
  std::string language = "en";
  if (card.language) {
    if (is_language(card.language->text))
      language = card.language->text;
    else
      report.error(card.language->loc,
                   "the language '" + card.language->text + "' is no language tag (such as en or de-CH)");
  }
  // The default cover is the title screen (title_cover), at its own size.
  std::optional<std::pair<uint32_t, uint32_t>> cover_size;
  // The size is known before any cover exists: title_cover draws on a whole screen, however small
  // the title picture is. Compiler::run makes that cover after this function returns.
  if (src.title && !src.title->none) cover_size = {format::SCREEN_W, format::SCREEN_H};
  out.cover_png.reset();
  if (card.cover_file) {
    try {
      const std::string path = file_in_folder(src.dir, card.cover_file->text, SOURCE_FOLDER);
      const Bytes png = read_file(path);
      // Measured before the picture is decoded: a PNG's first chunk, its
      // header, says its size. What is no PNG the decoder says so of.
      static const uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                          0,    0,   0,   13,  'I',  'H',  'D',  'R'};
      // Sixteen bytes of signature and chunk start, then four each for width and height, make the
      // 24 needed here.
      const bool header =
          png.size() >= 24 && std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), png.begin());
      auto word = [&](size_t at) {
        // PNG stores numbers with the highest byte first: 0, 0, 1, 64 is 256 + 64 = 320. Without a
        // proper header the size reads as 0, which passes the limits and leaves the refusal to
        // read_png.
        return header ? uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3] : 0u;
      };
      const uint32_t width = word(16), height = word(20);
      // Both limits are tested before read_png, so an oversized picture is refused without
      // unpacking its pixels.
      if (png.size() > MAX_COVER_BYTES) {
        report.error(*card.cover, "the cover is " + std::to_string(png.size()) + " bytes, more than the " +
                                      std::to_string(MAX_COVER_BYTES) + " a cover may hold");
      } else if (width > MAX_COVER_SIDE || height > MAX_COVER_SIDE) {
        report.error(*card.cover, "the cover is " + std::to_string(width) + "x" + std::to_string(height) +
                                      " pixels, more than the " + std::to_string(MAX_COVER_SIDE) +
                                      " a side that a cover may have");
      } else {
        // Decoding shows that the whole picture can be read and gives its size; what is kept for
        // the folder is the author's file, byte for byte.
        const Image cover = read_png(path);
        out.cover_png = png;
        cover_size = {cover.width, cover.height};
      }
    } catch (Failure& f) {
      report.error(card.cover_file->loc, "the cover: " + f.message);
    }
  } else if (cover_size && cover_text.empty()) {
    // Who cannot see the cover is told what it is.
    cover_text = title_cover_description(title_of(src));
  }
  // This looks at the text the author gave, not at cover_text, which may have been filled in
  // above.
  if (card.cover_text && !cover_size)
    report.error(card.cover_text->loc,
                 "the cover's description describes nothing: the game has no title picture "
                 "and no cover picture");

  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<ifindex version=\"1.0\" xmlns=\"http://babel.ifarchive.org/protocol/iFiction/\">\n"
      "  <story>\n"
      "    <identification>\n";
  // The ifid goes in unescaped, as do the language, date and release below: their checks let
  // through no character that means something in XML. The free texts have no such limit and pass
  // through escaped().
  if (!out.ifid.empty()) x += "      <ifid>" + out.ifid + "</ifid>\n";
  x += "      <format>veldrask</format>\n"
       "    </identification>\n"
       "    <bibliographic>\n"
       "      <title>" +
       escaped(title_of(src)) +
       "</title>\n"
       "      <author>" +
       escaped(author.empty() ? "Anonymous" : author) +
       "</author>\n"
       "      <language>" +
       language + "</language>\n";
  if (!headline.empty()) x += "      <headline>" + escaped(headline) + "</headline>\n";
  if (!published.empty()) x += "      <firstpublished>" + published + "</firstpublished>\n";
  if (!description.empty()) {
    // The record breaks paragraphs with <br/>, not with the line breaks of
    // its text; \n and an empty line of the source are both one break.
    std::string d;
    // Escaping comes first; done after, it would spoil the <br/> marks added here. It also means
    // that a <br/> typed by the author cannot be mistaken for one of these. A break is added only
    // after text that does not already end in one, and those at the end are taken off, so
    // "A\n\nB\n" becomes A<br/>B.
    for (char c : escaped(description)) {
      if (c != '\n')
        d += c;
      else if (!d.empty() && d.compare(d.size() - std::min<size_t>(d.size(), 5), 5, "<br/>") != 0)
        d += "<br/>";
    }
    while (d.size() >= 5 && d.compare(d.size() - 5, 5, "<br/>") == 0) d.erase(d.size() - 5);
    x += "      <description>" + d + "</description>\n";
  }
  x += "    </bibliographic>\n";
  // Written only when there is a size, which comes from the author's cover or, failing that, from
  // the title picture.
  if (cover_size) {
    x += "    <cover>\n"
         "      <format>png</format>\n"
         "      <height>" +
         std::to_string(cover_size->second) +
         "</height>\n"
         "      <width>" +
         std::to_string(cover_size->first) + "</width>\n";
    if (!cover_text.empty()) x += "      <description>" + escaped(cover_text) + "</description>\n";
    x += "    </cover>\n";
  }
  if (!release.empty())
    x += "    <releases>\n"
         "      <attached>\n"
         "        <release>\n"
         "          <version>" +
         release +
         "</version>\n"
         "        </release>\n"
         "      </attached>\n"
         "    </releases>\n";
  x += "  </story>\n"
       "</ifindex>\n";
  out.ifiction = x;
}

}  // namespace kit
