/*
 * Finds the command word or object name that a line begins with. match_word compares one stored
 * word with the line; find_verb and find_object walk the vocabulary block and the resident
 * objects' name lists, pass it one word after another and keep the longest match. Both report how
 * many bytes the match used up.
 */
#include "language/words.h"

#include "database/database.h"

using format::ByteView;

namespace {

size_t word_length(ByteView word) {
  size_t n = 0;
  while (n < word.size && word.data[n] != 0) ++n;
  return n;
}

bool space_after(const char* line, size_t matched) { return line[matched] == ' '; }

}  // namespace

WordMatch match_word(const char* line, ByteView word) {
  WordMatch m{0, word_length(word)};
  if (m.length == 0) return m;
  // The word's bytes are all nonzero, so the line's terminator stops the
  // comparison before it can read past the line.
  for (size_t i = 0; i < m.length; ++i) {
    if (uint8_t(line[i]) != word.data[i]) return m;
  }
  m.matched = m.length;
  return m;
}

SplitWord split_command_word(ByteView word, WordPart part) {
  size_t length = word_length(word);
  size_t split = length;
  for (size_t i = 0; i < length; ++i) {
    if (word.data[i] == format::WORD_SPLIT) {
      split = i;
      break;
    }
  }
  SplitWord s{};
  s.two_part = split < length;
  // Without a 0 byte the total is just what is left, so find_verb's position lands exactly on the
  // block's end.
  s.total = length < word.size ? length + 1 : length;
  if (part == WordPart::FIRST) {
    s.part = ByteView{word.data, split};
    s.has_part = true;
  } else if (s.two_part) {
    // "PICK", 0xFE, "UP" has length 7 and split 4: the second part starts at 5 and is 2 bytes
    // long.
    s.part = ByteView{word.data + split + 1, length - split - 1};
    s.has_part = true;
  }
  return s;
}

VerbMatch find_verb(const char* line, WordPart part, WordSelection selection, uint16_t verb) {
  ByteView block = vocabulary();
  VerbMatch best{0, 0, false};
  size_t best_length = 0;
  uint16_t current = 1;
  size_t pos = 0;
  // A block without its end mark stops at its last byte instead of running on.
  while (pos < block.size && block.data[pos] != format::VOCAB_END) {
    SplitWord w = split_command_word(block.from(pos), part);
    bool admitted = selection == WordSelection::ANY ||
                    (selection == WordSelection::ONE_PART && !w.two_part) ||
                    (selection == WordSelection::TWO_PART && w.two_part);
    // Other entries are still walked, since counting entry ends is how current is known.
    if (part == WordPart::SECOND && current != verb) admitted = false;
    if (admitted && w.has_part) {
      WordMatch m = match_word(line, w.part);
      if (m.matched != 0 && m.matched > best_length && space_after(line, m.matched)) {
        best_length = m.matched;
        best.verb = current;
        if (part == WordPart::FIRST) best.two_part = w.two_part;
      }
    }
    pos += w.total;
    // A second 0 byte closes the entry: in "GO",0,"RUN",0,0 the words take 3 and 4 bytes, position
    // 7 holds 0, and entry 2 starts at 8.
    if (pos < block.size && block.data[pos] == 0) {
      ++current;
      ++pos;
    }
  }
  // This is 1 even when nothing matched, so check verb before skipping.
  best.used = best_length + 1;
  return best;
}

ObjectMatch find_object(const char* line) {
  // FLG_UNNAMED is in the mask but not in want, so objects with that flag are passed over.
  uint16_t mask = format::FLG_RESIDENT | format::FLG_UNNAMED;
  uint16_t want = format::FLG_RESIDENT;
  size_t prefix = 0;
  if (line[0] == '#' || line[0] == '@') {
    mask |= format::FLG_CARRIED;
    want |= line[0] == '#' ? format::FLG_CARRIED : 0;
    prefix = 1;
  }
  const char* text = line + prefix;
  ObjectMatch best{0, 0};
  size_t best_length = 0;
  for (uint16_t k = 1; k <= database.game_header.OBJ_NO; ++k) {
    if ((database.object_states[k - 1].FLG & mask) != want) continue;
    ByteView names = name_list(k);
    size_t pos = 0;
    while (pos < names.size && names.data[pos] != 0) {
      WordMatch m = match_word(text, names.from(pos));
      if (m.matched != 0 && m.matched > best_length && space_after(text, m.matched)) {
        best_length = m.matched;
        best.object = k;
      }
      pos += m.length + 1;
    }
  }
  // "#LAMP " uses 4 + 1 + 1 = 6 bytes; without a match just the prefix counts.
  best.used = best_length + (best.object != 0 ? 1 : 0) + prefix;
  return best;
}
