// The typed line as a sentence: verb, first object and, for a two-part verb,
// its second part and a second object.
#pragma once

#include <cstdint>

constexpr int16_t PARSE_OK = 0;
constexpr int16_t PARSE_NO_OBJECT = 5;   // a verb, but no object that can be named after it
constexpr int16_t PARSE_BAD_SECOND = 6;  // verb and first object, but the rest completes nothing
constexpr int16_t PARSE_NO_VERB = 7;     // no command word at the start (an empty line too)

struct Sentence {
  uint16_t verb;
  uint16_t object1;
  uint16_t object2;  // 0 without a second object
};

// Capitals, single spaces, no leading space and one trailing space, in place.
// The buffer needs room for one byte more than the text and its terminator.
void normalise_line(char* line);

// Normalises line (the change stays, whatever the result) and reads it. The
// sentence is meaningful with PARSE_OK; with PARSE_NO_OBJECT or
// PARSE_BAD_SECOND it holds what was found before the line failed.
int16_t parse_sentence(char* line, Sentence& sentence);
