/*
 * Reads an iFiction card in one pass over its bytes and fills a PackageCard from the first story
 * in it, or leaves the card empty and gives a reason with a line number. The two functions at the
 * end differ only in whether an IFID must be present. Each runs a CardReader, whose element()
 * calls itself for nested elements, gathers their text and hands it to take(), which picks fields
 * by the path of open elements. One position, at_, is shared by all the parsing methods, and the
 * first fault recorded stops the reading.
 */
#include "format/card.h"

#include <utility>
#include <vector>

namespace format {

namespace {

// ---- the iFiction card ------------------------------------------------------
// A small reader of the XML that an iFiction record is: elements, attributes,
// text, character and the five named references, comments, CDATA and
// processing instructions. No DOCTYPE (so no entities of the file's own, and
// nothing fetched), at most MAX_DEPTH elements deep.
class CardReader {
 public:
  // Keeps a view of the bytes and a reference to the card, so both must outlive the reader.
  CardReader(ByteView bytes, PackageCard& card, bool ifid_needed)
      : s_(reinterpret_cast<const char*>(bytes.data), bytes.size), card_(card), ifid_needed_(ifid_needed) {}

  // Syntax is judged first, then what the card holds. The later checks run with at_ at the end of
  // the text, so their reasons carry the last line's number.
  bool read(std::string& reason) {
    // A UTF-8 byte order mark is stepped over, since element() would not find its '<' there.
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    if (!misc() || !element(0)) return failed(reason);
    if (!misc()) return failed(reason);
    if (at_ != s_.size()) fault("text after the root element");
    if (!fault_.empty()) return failed(reason);
    if (root_ != "ifindex") return failed(reason, "the root element is <" + root_ + ">, not <ifindex>");
    if (!story_) return failed(reason, "no <story> in <ifindex>");
    if (card_.ifid.empty() && ifid_needed_)
      return failed(reason, "no <ifid> in the story's <identification>");
    // Even where an IFID may be left out, one that is given must have the right form.
    if (!card_.ifid.empty() && !ifid_well_formed(card_.ifid))
      return failed(reason, "the IFID '" + card_.ifid + "' is not one");
    // Fields are trimmed before they are stored, so a title of nothing but blanks counts as
    // missing.
    if (card_.title.empty()) return failed(reason, "no <title> in the story's <bibliographic>");
    return true;
  }

 private:
  static constexpr unsigned MAX_DEPTH = 16;

  // An IFID is 8 to 63 letters, digits and hyphens.
  static bool ifid_well_formed(const std::string& id) {
    if (id.size() < 8 || id.size() > 63) return false;
    for (char c : id)
      if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'))
        return false;
    return true;
  }

  // A fault found while parsing takes precedence over why. The card is emptied because take() may
  // already have filled some fields; why is a copy, so it may be built from them.
  bool failed(std::string& reason, std::string why = "") {
    if (fault_.empty()) fault_ = why;
    reason = "line " + std::to_string(line()) + ": " + fault_;
    card_ = PackageCard{};
    return false;
  }
  // Returns false so that a parser can record the fault and give up in one statement; callers pass
  // the false upwards.
  bool fault(std::string why) {
    if (fault_.empty()) fault_ = std::move(why);
    return false;
  }
  unsigned line() const {
    unsigned n = 1;
    for (size_t i = 0; i < at_ && i < s_.size(); ++i) n += s_[i] == '\n';
    return n;
  }
  bool starts(std::string_view w) const { return s_.substr(at_, w.size()) == w; }
  // On failure at_ stays just behind the opening mark, so the reason names the line where the
  // unclosed part began.
  bool skip_to(std::string_view end, const char* what) {
    size_t found = s_.find(end, at_);
    if (found == std::string_view::npos) return fault(std::string(what) + " is not closed");
    at_ = found + end.size();
    return true;
  }
  void spaces() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
      ++at_;
  }
  // Bytes from 0x80 up are taken as they are, which lets UTF-8 names through undecoded. A colon is
  // an ordinary letter, so a prefix stays part of the name.
  static bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || (static_cast<unsigned char>(c) >= 0x80);
  }
  bool name(std::string& out) {
    size_t start = at_;
    while (at_ < s_.size() && name_char(s_[at_])) ++at_;
    if (at_ == start || (s_[start] >= '0' && s_[start] <= '9') || s_[start] == '-' || s_[start] == '.')
      return fault("a name is missing where one must be");
    out.assign(s_.substr(start, at_ - start));
    return true;
  }

  // Comments, processing instructions and white space between elements.
  bool misc() {
    for (;;) {
      spaces();
      if (starts("<!--")) {
        // The opening mark is passed before the search; otherwise the hyphens of "<!-->" would
        // serve as its end too.
        at_ += 4;
        if (!skip_to("-->", "a comment")) return false;
      } else if (starts("<?")) {
        at_ += 2;
        if (!skip_to("?>", "a processing instruction")) return false;
      } else if (starts("<!")) {
        return fault("a DOCTYPE or other declaration is not allowed");
      } else {
        return true;
      }
    }
  }

  // A reference after its '&'; appends what it stands for.
  bool reference(std::string& text) {
    size_t end = s_.find(';', at_);
    // The limit of 10 characters keeps a bare '&' from being paired with a semicolon far behind
    // it.
    if (end == std::string_view::npos || end - at_ > 10) return fault("a '&' starts no reference");
    std::string_view ref = s_.substr(at_, end - at_);
    at_ = end + 1;
    static constexpr std::pair<std::string_view, char> NAMED[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [named, c] : NAMED)
      if (ref == named) {
        text += c;
        return true;
      }
    if (ref.size() > 1 && ref[0] == '#') {
      // Only a small x means hexadecimal; with "#X41" the X is taken for a decimal digit and
      // refused.
      bool hex = ref[1] == 'x';
      unsigned long code = 0;
      std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) return fault("the reference &" + std::string(ref) + "; has no number");
      for (char c : digits) {
        int d = c >= '0' && c <= '9'          ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
        if (d < 0) return fault("the reference &" + std::string(ref) + "; is not a number");
        code = code * (hex ? 16 : 10) + unsigned(d);
        // Tested after each digit, so code stays small enough not to overflow however many digits
        // follow.
        if (code > 0x10FFFF) return fault("the reference &" + std::string(ref) + "; is beyond Unicode");
      }
      // Zero and the surrogates D800 to DFFF are refused; surrogates have no valid UTF-8 form.
      if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return fault("the reference &" + std::string(ref) + "; is no character");
      // As UTF-8.
      if (code < 0x80) {
        text += char(code);
      } else if (code < 0x800) {
        // &#233; is 0xE9: the upper bits give 0xC3 and the lower six 0xA9.
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        // &#8364; is 0x20AC and becomes E2 82 AC.
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
      } else {
        text += char(0xF0 | (code >> 18));
        text += char(0x80 | ((code >> 12) & 0x3F));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
      }
    } else {
      return fault("the reference &" + std::string(ref) + "; is unknown");
    }
    return true;
  }

  // Checks the form of the attributes and keeps none of them. It stops on the '>' or '/' without
  // consuming it, because element() decides there whether the tag has content.
  bool attributes() {
    std::vector<std::string> seen;
    for (;;) {
      size_t before = at_;
      spaces();
      if (at_ >= s_.size()) return fault("a tag is not closed");
      if (s_[at_] == '>' || s_[at_] == '/') return true;
      // Reached when no white space was passed, as in a="1"b="2". The test for the tag's end comes
      // first, since no space is needed there.
      if (at_ == before) return fault("attributes need a space between them");
      std::string attr;
      if (!name(attr)) return false;
      for (const std::string& other : seen)
        if (other == attr) return fault("the attribute " + attr + " is given twice");
      seen.push_back(attr);
      spaces();
      if (at_ >= s_.size() || s_[at_] != '=') return fault("the attribute " + attr + " has no value");
      ++at_;
      spaces();
      if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\''))
        return fault("the attribute " + attr + " is not quoted");
      char quote = s_[at_++];
      std::string value;
      while (at_ < s_.size() && s_[at_] != quote) {
        if (s_[at_] == '<') return fault("a '<' in the attribute " + attr);
        // Plain characters are just stepped over; references are still decoded, so that a bad one
        // is a fault here as in text.
        if (s_[at_++] == '&' && !reference(value)) return false;
      }
      if (at_ >= s_.size()) return fault("the attribute " + attr + " is not closed");
      ++at_;
    }
  }

  // The element at '<', its content and its end tag. path_ holds the names of
  // the elements around it, so that the fields are known by where they are.
  bool element(unsigned depth) {
    if (!starts("<")) return fault(depth == 0 ? "no root element" : "an element is missing");
    // The root has depth 0, so depths 0 to 15 are allowed. The bound also limits the recursion.
    if (depth >= MAX_DEPTH) return fault("elements nest deeper than " + std::to_string(MAX_DEPTH));
    ++at_;
    std::string tag;
    if (!name(tag) || !attributes()) return false;
    if (depth == 0) root_ = tag;
    path_.push_back(tag);
    // A story counts only directly below the root. story_ stays set afterwards, so later stories
    // are parsed for their form but give no fields.
    bool first_story = path_.size() == 2 && tag == "story" && !story_;
    if (first_story) story_ = in_first_story_ = true;
    if (starts("/>")) {
      at_ += 2;
    } else if (!starts(">")) {
      return fault("a '/' inside the tag <" + tag + ">");
    } else {
      ++at_;
      std::string text;
      for (;;) {
        // Tested before s_[at_] is read below, and again after each piece of content.
        if (at_ >= s_.size()) return fault("<" + tag + "> is not closed");
        if (starts("</")) break;
        if (starts("<!--")) {
          at_ += 4;
          if (!skip_to("-->", "a comment")) return false;
        } else if (starts("<![CDATA[")) {
          size_t start = at_ + 9;
          at_ = start;
          if (!skip_to("]]>", "a CDATA section")) return false;
          // at_ is now behind the three characters of "]]>", hence the 3. The content goes in raw:
          // an '&' in it starts no reference.
          text.append(s_.substr(start, at_ - 3 - start));
        } else if (starts("<?")) {
          at_ += 2;
          if (!skip_to("?>", "a processing instruction")) return false;
        } else if (starts("<!")) {
          return fault("a declaration inside <" + tag + ">");
        } else if (starts("<")) {
          if (!element(depth + 1)) return false;
          // A child's text is not added to its parent's; a br alone leaves a trace, a line break.
          // closed_ names the direct child here, since each element sets it after its own children
          // are done.
          if (closed_ == "br") text += '\n';
        } else if (s_[at_] == '&') {
          ++at_;
          if (!reference(text)) return false;
        } else {
          if (s_[at_] == '>' && at_ >= 2 && s_.substr(at_ - 2, 2) == "]]") return fault("']]>' in text");
          text += s_[at_++];
        }
      }
      at_ += 2;
      std::string closing;
      if (!name(closing)) return false;
      spaces();
      if (at_ >= s_.size() || s_[at_] != '>') return fault("the end tag </" + closing + " is not closed");
      ++at_;
      // Each call knows its own tag, so crossed elements such as <a><b></a></b> fail at the first
      // wrong end tag.
      if (closing != tag) return fault("</" + closing + "> closes <" + tag + ">");
      // Must come before path_ is popped, because take() reads this element's own name from
      // path_.back(). An element closed by "/>" has no text and skips it.
      take(text);
    }
    closed_ = tag;
    path_.pop_back();
    if (first_story) in_first_story_ = false;
    return true;
  }

  // The fields of the first story, each the first of its name.
  void take(const std::string& text) {
    // Four names deep is root, story, group and field, as in ifindex, story, bibliographic, title.
    // Six deep is needed for the version of an attached release.
    if (!in_first_story_ || (path_.size() != 4 && path_.size() != 6)) return;
    size_t a = text.find_first_not_of(" \t\r\n");
    // For " Hall " a is 1 and the last letter is at 4, so the length is 4. Text without any letter
    // gives an empty string.
    std::string trimmed =
        a == std::string::npos ? "" : text.substr(a, text.find_last_not_of(" \t\r\n") - a + 1);
    const std::string& group = path_[2];
    const std::string& field = path_.back();
    if (path_.size() == 6) {
      if (group == "releases" && path_[3] == "attached" && path_[4] == "release" && field == "version" &&
          card_.release.empty())
        card_.release = trimmed;
      return;
    }
    // A field is filled while it is still empty, so an empty element does not keep a later one of
    // the same name from counting.
    if (group == "identification" && field == "ifid" && card_.ifid.empty()) card_.ifid = trimmed;
    if (group == "bibliographic" && field == "title" && card_.title.empty()) card_.title = trimmed;
    if (group == "bibliographic" && field == "author" && card_.author.empty()) card_.author = trimmed;
    auto first = [&](const char* in, const char* name, std::string& to) {
      if (group == in && field == name && to.empty()) to = trimmed;
    };
    first("bibliographic", "headline", card_.headline);
    first("bibliographic", "firstpublished", card_.first_published);
    first("bibliographic", "description", card_.description);
    first("bibliographic", "language", card_.language);
    // The description of the cover and that of the story share an element name; only the group
    // tells them apart.
    first("cover", "description", card_.cover_description);
  }

  std::string_view s_;
  // Never beyond s_.size(): starts() relies on that, because substr throws for a position past the
  // end. At the end itself it yields an empty view.
  size_t at_ = 0;
  PackageCard& card_;
  const bool ifid_needed_;
  std::string fault_, root_;
  std::string closed_;  // the element that ended last
  std::vector<std::string> path_;
  bool story_ = false, in_first_story_ = false;
};

}  // namespace

// Whatever out held before is gone, also on failure. reason is written only on failure.
bool read_package_card(ByteView bytes, PackageCard& out, std::string& reason) {
  out = PackageCard{};
  return CardReader(bytes, out, true).read(reason);
}

bool read_game_card(ByteView bytes, PackageCard& out, std::string& reason) {
  out = PackageCard{};
  return CardReader(bytes, out, false).read(reason);
}

}  // namespace format
