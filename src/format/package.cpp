#include "format/package.h"

#include <zip.h>

#include <memory>
#include <utility>

#include "platform/file_names.h"

namespace format {

namespace {

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// Why a name inside the zip may not stand for a file of the game, or empty.
// The zip's names are paths with '/' between parts; every other spelling of
// "elsewhere" (a leading slash, a drive, a backslash that Windows would take
// for one, a part that climbs out) is refused rather than guessed at.
std::string name_fault(std::string_view name) {
  if (name.empty()) return "has an entry without a name";
  for (unsigned char c : name) {
    if (c == '\\') return "entry " + quoted(name) + " has a backslash in its name";
    if (c < 0x20 || c == 0x7f) return "entry " + quoted(name) + " has a control character in its name";
  }
  if (name.front() == '/') return "entry " + quoted(name) + " is an absolute path";
  if (name.size() >= 2 && name[1] == ':') return "entry " + quoted(name) + " names a drive";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part == "..") return "entry " + quoted(name) + " leaves the package";
    if (part == "." || (part.empty() && end != name.size()))
      return "entry " + quoted(name) + " has an empty or '.' part in its path";
    start = end + 1;
  }
  return "";
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// ---- the iFiction card ------------------------------------------------------
// A small reader of the XML that an iFiction record is: elements, attributes,
// text, character and the five named references, comments, CDATA and
// processing instructions. No DOCTYPE (so no entities of the file's own, and
// nothing fetched), at most MAX_DEPTH elements deep.
class CardReader {
 public:
  CardReader(ByteView bytes, PackageCard& card)
      : s_(reinterpret_cast<const char*>(bytes.data), bytes.size), card_(card) {}

  bool read(std::string& reason) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    if (!misc() || !element(0)) return failed(reason);
    if (!misc()) return failed(reason);
    if (at_ != s_.size()) fault("text after the root element");
    if (!fault_.empty()) return failed(reason);
    if (root_ != "ifindex") return failed(reason, "the root element is <" + root_ + ">, not <ifindex>");
    if (!story_) return failed(reason, "no <story> in <ifindex>");
    if (card_.ifid.empty()) return failed(reason, "no <ifid> in the story's <identification>");
    if (!ifid_well_formed(card_.ifid)) return failed(reason, "the IFID '" + card_.ifid + "' is not one");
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

  bool failed(std::string& reason, std::string why = "") {
    if (fault_.empty()) fault_ = why;
    reason = "line " + std::to_string(line()) + ": " + fault_;
    card_ = PackageCard{};
    return false;
  }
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
        if (code > 0x10FFFF) return fault("the reference &" + std::string(ref) + "; is beyond Unicode");
      }
      if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return fault("the reference &" + std::string(ref) + "; is no character");
      // As UTF-8.
      if (code < 0x80) {
        text += char(code);
      } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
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

  bool attributes() {
    std::vector<std::string> seen;
    for (;;) {
      size_t before = at_;
      spaces();
      if (at_ >= s_.size()) return fault("a tag is not closed");
      if (s_[at_] == '>' || s_[at_] == '/') return true;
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
    if (depth >= MAX_DEPTH) return fault("elements nest deeper than " + std::to_string(MAX_DEPTH));
    ++at_;
    std::string tag;
    if (!name(tag) || !attributes()) return false;
    if (depth == 0) root_ = tag;
    path_.push_back(tag);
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
        if (at_ >= s_.size()) return fault("<" + tag + "> is not closed");
        if (starts("</")) break;
        if (starts("<!--")) {
          at_ += 4;
          if (!skip_to("-->", "a comment")) return false;
        } else if (starts("<![CDATA[")) {
          size_t start = at_ + 9;
          at_ = start;
          if (!skip_to("]]>", "a CDATA section")) return false;
          text.append(s_.substr(start, at_ - 3 - start));
        } else if (starts("<?")) {
          at_ += 2;
          if (!skip_to("?>", "a processing instruction")) return false;
        } else if (starts("<!")) {
          return fault("a declaration inside <" + tag + ">");
        } else if (starts("<")) {
          if (!element(depth + 1)) return false;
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
      if (closing != tag) return fault("</" + closing + "> closes <" + tag + ">");
      take(text);
    }
    path_.pop_back();
    if (first_story) in_first_story_ = false;
    return true;
  }

  // The fields of the first story, each the first of its name.
  void take(const std::string& text) {
    if (!in_first_story_ || path_.size() != 4) return;
    size_t a = text.find_first_not_of(" \t\r\n");
    std::string trimmed =
        a == std::string::npos ? "" : text.substr(a, text.find_last_not_of(" \t\r\n") - a + 1);
    const std::string& group = path_[2];
    const std::string& field = path_[3];
    if (group == "identification" && field == "ifid" && card_.ifid.empty()) card_.ifid = trimmed;
    if (group == "bibliographic" && field == "title" && card_.title.empty()) card_.title = trimmed;
    if (group == "bibliographic" && field == "author" && card_.author.empty()) card_.author = trimmed;
  }

  std::string_view s_;
  size_t at_ = 0;
  PackageCard& card_;
  std::string fault_, root_;
  std::vector<std::string> path_;
  bool story_ = false, in_first_story_ = false;
};

}  // namespace

const PackageFile* Package::find(std::string_view name) const {
  for (const PackageFile& f : files)
    if (file_names::same_but_case(f.name, name)) return &f;
  return nullptr;
}

bool read_package_card(ByteView bytes, PackageCard& out, std::string& reason) {
  out = PackageCard{};
  return CardReader(bytes, out).read(reason);
}

bool write_package(const std::vector<PackageFile>& files, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  zip_t* zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr) : nullptr;
  if (!zip) {
    error = zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    if (buffer) zip_source_free(buffer);
    return false;
  }
  zip_error_fini(&zerr);
  // Kept past zip_close, which would free it, to read the archive back.
  zip_source_keep(buffer);
  auto fail = [&](zip_error_t* e) {
    error = zip_error_strerror(e);
    zip_discard(zip);
    zip_source_free(buffer);
    return false;
  };
  for (const PackageFile& f : files) {
    zip_source_t* data = zip_source_buffer(zip, f.bytes.data(), f.bytes.size(), 0);
    if (!data) return fail(zip_get_error(zip));
    zip_int64_t at = zip_file_add(zip, f.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (at < 0) {
      zip_source_free(data);
      return fail(zip_get_error(zip));
    }
    if (zip_set_file_compression(zip, zip_uint64_t(at), ZIP_CM_DEFLATE, 9) != 0)
      return fail(zip_get_error(zip));
  }
  if (zip_close(zip) != 0) return fail(zip_get_error(zip));
  zip_stat_t st;
  zip_stat_init(&st);
  bool ok = zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0;
  if (ok) {
    out.resize(size_t(st.size));
    ok = zip_source_read(buffer, out.data(), st.size) == zip_int64_t(st.size);
    zip_source_close(buffer);
  }
  if (!ok) error = zip_error_strerror(zip_source_error(buffer));
  zip_source_free(buffer);
  if (!ok) out.clear();
  return ok;
}

bool read_package(ByteView bytes, std::string_view label, Package& out, std::string& error,
                  const PackageLimits& limits) {
  out = Package{};
  auto refuse = [&](const std::string& rule) {
    out = Package{};
    error = std::string(label) + ": " + rule;
    return false;
  };

  // libzip takes no bytes at all for an empty archive; a zip file has its
  // end record at least.
  if (bytes.size == 0) return refuse("not a zip file");
  zip_error_t zerr;
  zip_error_init(&zerr);
  // libzip reads the buffer in place; the bytes outlive the archive, which
  // is closed before this function returns.
  zip_source_t* src = zip_source_buffer_create(bytes.data, bytes.size, 0, &zerr);
  if (!src) {
    zip_error_fini(&zerr);
    return refuse("cannot be read (out of memory)");
  }
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
  if (!zip) {
    zip_source_free(src);
    int code = zip_error_code_zip(&zerr);
    std::string why = zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    if (code == ZIP_ER_NOZIP) return refuse("not a zip file");
    // libzip finds names that are the very same before the reader sees any.
    if (code == ZIP_ER_EXISTS) return refuse("two entries have the same name");
    return refuse("a damaged zip file (" + why + ")");
  }
  zip_error_fini(&zerr);

  zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || zip_uint64_t(count) > limits.entries)
    return refuse(std::to_string(count) + " entries, more than the " + std::to_string(limits.entries) +
                  " a game file may hold");

  size_t total = 0;
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      return refuse("entry " + std::to_string(i + 1) + " cannot be read (" + zip_strerror(zip.get()) + ")");
    const std::string name = st.name;
    if (std::string fault = name_fault(name.back() == '/' ? name.substr(0, name.size() - 1) : name);
        !fault.empty())
      return refuse(fault);
    // Folders count against the entries but hold nothing to serve.
    const bool folder = name.back() == '/';
    size_t same = 0;
    for (zip_uint64_t j = 0; j < zip_uint64_t(count); ++j) {
      const char* other = zip_get_name(zip.get(), j, ZIP_FL_ENC_RAW);
      if (other && file_names::same_but_case(other, name)) ++same;
    }
    if (same > 1) return refuse(std::to_string(same) + " entries named " + name);
    if (folder) {
      if (st.size != 0) return refuse("folder entry " + quoted(name) + " holds data");
      continue;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      return refuse("entry " + quoted(name) + " is encrypted");
    // Every build of the reader has deflate; other methods only some.
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
        st.comp_method != ZIP_CM_DEFLATE)
      return refuse("entry " + quoted(name) + " is compressed with method " + std::to_string(st.comp_method) +
                    ", not deflate");
    if (st.size > limits.entry_bytes)
      return refuse("entry " + quoted(name) + " is " + std::to_string(st.size) + " bytes, more than the " +
                    std::to_string(limits.entry_bytes) + " an entry may hold");
    if (st.size > limits.total_bytes - total)
      return refuse("its entries come to more than the " + std::to_string(limits.total_bytes) +
                    " bytes a game file may hold");
    total += size_t(st.size);

    PackageFile file{name, std::vector<uint8_t>(size_t(st.size))};
    std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(zip.get(), i, 0));
    if (!in) return refuse("entry " + quoted(name) + " cannot be read (" + zip_strerror(zip.get()) + ")");
    // The size is the zip's word: read one byte past it, so that an entry
    // whose data runs longer is caught rather than cut short. libzip checks
    // the CRC when the data ends.
    uint8_t extra = 0;
    zip_int64_t got = file.bytes.empty() ? 0 : zip_fread(in.get(), file.bytes.data(), file.bytes.size());
    zip_int64_t more = got == zip_int64_t(file.bytes.size()) ? zip_fread(in.get(), &extra, 1) : -1;
    if (got != zip_int64_t(file.bytes.size()) || more != 0)
      return refuse("entry " + quoted(name) + " is damaged (" + zip_file_strerror(in.get()) + ")");
    out.files.push_back(std::move(file));
  }

  for (unsigned f = 0; f < GAME_FILE_COUNT; ++f)
    if (!out.find(GAME_FILE_NAMES[f])) return refuse(std::string("no ") + GAME_FILE_NAMES[f]);
  const PackageFile* card = out.find(PACKAGE_CARD_NAME);
  if (!card) return refuse(std::string("no ") + PACKAGE_CARD_NAME);
  if (card->bytes.size() > limits.card_bytes)
    return refuse(std::string(PACKAGE_CARD_NAME) + " is " + std::to_string(card->bytes.size()) +
                  " bytes, more than the " + std::to_string(limits.card_bytes) + " a card may hold");
  std::string reason;
  PackageCard fields;
  if (!read_package_card(ByteView{card->bytes.data(), card->bytes.size()}, fields, reason))
    return refuse(std::string(PACKAGE_CARD_NAME) + " is broken: " + reason);
  out.card = std::move(fields);
  return true;
}

}  // namespace format
