// The typed line as a sentence: verb, first object and, for a two-part verb,
// its second part and a second object.
#pragma once

#include <cstdint>

enum class ParseResult {
  OK,
  EMPTY_LINE,  // nothing but spaces
  NO_VERB,     // no command word at the start
  NO_OBJECT,   // a verb, but no object that can be named after it
  BAD_SECOND,  // verb and first object, but the rest completes nothing
};

struct Sentence {
  uint16_t verb;
  uint16_t object1;
  uint16_t object2;  // 0 without a second object
};

// Capitals, single spaces, no leading space and one trailing space, in place.
// The buffer needs room for one byte more than the text and its terminator.
void normalise_line(char* line);

// Normalises line (the change stays, whatever the result) and reads it. The
// sentence is meaningful with OK; with NO_OBJECT or BAD_SECOND it holds
// what was found before the line failed.
ParseResult parse_sentence(char* line, Sentence& sentence);
