// What stands at a position of the normalised command line: a command word of
// the vocabulary block, or a name of an object whose block is in memory.
// Both lookups are prefix matches; the longest match wins, the first one in
// scanning order among equally long ones, and the line byte after a match
// must be a space.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/format.h"

struct WordMatch {
  size_t matched;  // the word's length when the line begins with it, else 0
  size_t length;   // bytes of the word before its 0 byte
};
// word runs from its first byte to its 0 byte or, when the data lacks one, to
// the view's end. An empty word never matches.
WordMatch match_word(const char* line, format::ByteView word);

enum class WordPart { FIRST, SECOND };

struct SplitWord {
  format::ByteView part;  // the requested part; empty for the second part of a one-part word
  bool has_part;          // false: a one-part word asked for its second part
  bool two_part;          // the word holds 0xFE before its 0 byte
  size_t total;           // bytes of the word including its 0 byte
};
// word is the rest of the vocabulary block from the word's first byte. A word
// that runs into the block's end (no 0 byte) ends there.
SplitWord split_command_word(format::ByteView word, WordPart part);

enum class WordSelection { ANY, ONE_PART, TWO_PART };

struct VerbMatch {
  uint16_t verb;  // 1-based verb entry, 0 when nothing matched
  size_t used;    // the winning length plus the space after it
  bool two_part;  // first-part search: the winning word has a second part
};
// A second-part search looks only at the words of entry `verb`.
VerbMatch find_verb(const char* line, WordPart part, WordSelection selection, uint16_t verb = 0);

struct ObjectMatch {
  uint16_t object;  // 0 when nothing matched
  size_t used;      // the name, its space and a '#' or '@' prefix
};
// '#' looks only at carried objects, '@' only at those in the room.
ObjectMatch find_object(const char* line);
