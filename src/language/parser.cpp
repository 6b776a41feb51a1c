/*
 * Turns a typed line into verb and object numbers by reading it from left to right, each lookup
 * starting where the match before it ended. The line is normalised first, because the lookups
 * expect capitals and a space after every word. A first pass takes either kind of verb; when it
 * leaves text over or lacks a second object, one more pass rereads the line with the other kind.
 */
#include "language/parser.h"

#include "base/strings.h"
#include "language/words.h"

void normalise_line(char* line) {
  // Starting as if after a space drops leading spaces and leaves a blank line empty, with no space
  // appended; "  go  in" becomes "GO IN ".
  bool after_space = true;
  size_t i = 0;
  while (line[i] != 0) {
    if (line[i] == ' ') {
      if (after_space) {
        delete_char_at(line + i);
        continue;
      }
      after_space = true;
    } else {
      after_space = false;
      if (line[i] >= 'a' && line[i] <= 'z') line[i] = char(line[i] - 0x20);
    }
    ++i;
  }
  if (!after_space) {
    line[i] = ' ';
    line[i + 1] = 0;
  }
}

namespace {

enum class Pass { DONE, RETRY };

// One reading with the given selection. RETRY asks for the second pass, whose
// selection is the other kind of word.
Pass read_sentence(const char* line, WordSelection selection, bool second_pass, ParseResult& result,
                   Sentence& sentence, WordSelection& retry_with) {
  const char* at = line;
  VerbMatch verb = find_verb(at, WordPart::FIRST, selection);
  if (verb.verb == 0) {
    result = ParseResult::NO_VERB;
    return Pass::DONE;
  }
  at += verb.used;
  ObjectMatch first = find_object(at);
  if (first.object == 0) {
    // The verb stays known, for whoever tells what the line did.
    sentence = Sentence{verb.verb, 0, 0};
    result = ParseResult::NO_OBJECT;
    return Pass::DONE;
  }
  at += first.used;
  sentence = Sentence{verb.verb, first.object, 0};

  auto incomplete = [&](WordSelection other) {
    if (second_pass) {
      result = ParseResult::BAD_SECOND;
      return Pass::DONE;
    }
    retry_with = other;
    return Pass::RETRY;
  };

  if (!verb.two_part) {
    if (*at == 0) {
      result = ParseResult::OK;
      return Pass::DONE;
    }
    // Text is left after a one-part verb and its object, so a two-part verb may fit the whole
    // line.
    return incomplete(WordSelection::TWO_PART);
  }
  if (*at == 0) return incomplete(WordSelection::ONE_PART);
  VerbMatch second_part = find_verb(at, WordPart::SECOND, selection, verb.verb);
  if (second_part.verb == 0) return incomplete(WordSelection::ONE_PART);
  at += second_part.used;
  ObjectMatch second = find_object(at);
  if (second.object == 0) return incomplete(WordSelection::ONE_PART);
  sentence.object2 = second.object;
  result = ParseResult::OK;
  return Pass::DONE;
}

}  // namespace

ParseResult parse_sentence(char* line, Sentence& sentence) {
  normalise_line(line);
  if (line[0] == 0) return ParseResult::EMPTY_LINE;
  ParseResult result = ParseResult::NO_VERB;
  WordSelection retry_with = WordSelection::ANY;
  if (read_sentence(line, WordSelection::ANY, false, result, sentence, retry_with) == Pass::RETRY) {
    // If this pass finds no verb of the other kind, the result is NO_VERB and sentence still holds
    // the first pass's finds.
    read_sentence(line, retry_with, true, result, sentence, retry_with);
  }
  return result;
}
