#include <algorithm>

#include "compile_parts.h"

namespace kit {

// The letter set runs from ' ' to 'z'; a UTF-8 sequence counts as one
// character, shown as written.
std::string missing_letters(const std::string& text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = uint8_t(text[i]);
    size_t n = 1;
    if (c >= 0xC0)
      while (i + n < text.size() && (uint8_t(text[i + n]) & 0xC0) == 0x80) ++n;
    const std::string ch = text.substr(i, n);
    if ((c < format::FONT_FIRST_CHAR || c > format::FONT_LAST_CHAR) && c != '\n' && c != '\r' &&
        std::find(found.begin(), found.end(), ch) == found.end())
      found.push_back(ch);
    i += n;
  }
  std::string list;
  for (const std::string& ch : found) list += (list.empty() ? "'" : ", '") + ch + "'";
  return list;
}

// The engine draws nothing for a byte without a letter, so a typographic
// apostrophe or an accent would vanish without a word; raw strings are the
// author's own bytes and pass as they are.
void check_letters(Reporter& report, const Str& s, const std::string& laid_out) {
  const std::string missing = s.raw ? "" : missing_letters(laid_out);
  if (!missing.empty())
    report.warning(s.loc, "the letter set has no " + missing + " (only ' ' to 'z'); nothing is shown for it");
}

void check_word(Reporter& report, Loc l, const std::string& w, const char* what) {
  if (w.size() > format::MAX_WORD_PART)
    report.warning(l, std::string(what) + " '" + w + "' is longer than 29 letters");
  for (char c : w)
    if (c >= 'a' && c <= 'z') {
      report.warning(l, std::string(what) + " '" + w + "' has small letters, which typed lines never have");
      break;
    }
  const std::string untypable = missing_letters(w);
  if (!untypable.empty())
    report.warning(l, std::string(what) + " '" + w + "' has " + untypable +
                          ", which cannot be typed, so it never matches");
  // A raw word's part may be empty: nothing to say about its spaces then.
  if (w.find("  ") != std::string::npos || (!w.empty() && (w.front() == ' ' || w.back() == ' ')))
    report.warning(l, std::string(what) + " '" + w +
                          "' has spaces that a typed line never has (they are squeezed to one)");
}

// Argument offsets must stay below 32 KB, and command records within the
// 16-bit offsets of the command list.
void check_object_block(Reporter& report, const ObjectDecl& o, const format::Bytes& b) {
  format::ByteView v{b.data(), b.size()};
  uint32_t comm = 0;
  uint16_t n = 0;
  format::read_u32(v, format::OB_COMM_PTR, comm);
  format::read_u16(v, comm, n);
  for (uint16_t i = 0; i < n; ++i) {
    uint16_t rec = 0;
    format::read_u16(v, comm + 2 + 2 * i, rec);
    for (size_t at = comm + rec + format::COMMAND_RECORD_HEADER;; at += format::PROCEDURE_ENTRY_SIZE) {
      uint16_t num = 0;
      uint32_t off = 0;
      if (!format::read_u16(v, at, num) || num == 0) break;
      format::read_u32(v, at + 2, off);
      if (off >= format::ARG_OFFSET_LIMIT) {
        report.error(o.loc, "object '" + o.name +
                                "' has more than 32 KB of commands and texts; move some to another object");
        return;
      }
    }
  }
  if (b.size() / format::PARAGRAPH > 0xFFFF)
    report.error(o.loc, "object '" + o.name + "' is larger than 1 MB");
}

void check_tables(Reporter& report, const Source& src, const format::Game& game, bool earlier_errors) {
  // An object whose closing brace is missing never reaches the list.
  if (!earlier_errors && src.objects.empty()) report.error({}, "a game needs at least one object");
  if (!earlier_errors && src.screens.empty()) report.error({}, "a game needs at least one screen");
  if (game.objects.size() > format::MAX_TABLE_ENTRIES) report.error({}, "too many objects (at most 10,922)");
  if (game.screens.size() > format::MAX_TABLE_ENTRIES) report.error({}, "too many screens (at most 10,922)");
  if (format::vocabulary_bytes(game.verbs).size() > format::MAX_COMM_SIZE)
    report.error({}, "the verbs take more than 65,535 bytes");
}

}  // namespace kit
