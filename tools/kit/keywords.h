// The words of the source language, by where they stand: the parser reads
// them from here, and so does what the studio's highlighter is made from.
// Words that other tables give (the game's own texts, the reply groups,
// the statements that are internal functions, the flags) are taken from
// those tables rather than spelled again.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "flag_names.h"
#include "format/game_texts.h"
#include "source.h"

namespace kit {

enum class KeywordPlace : uint8_t {
  DECLARATION,  // a declaration of the game
  OBJECT_ITEM,  // inside an object's braces
  DIALOG_ITEM,  // inside a dialog's braces
  STATEMENT,    // a statement of a command or a dialog's do
  WORD,         // a word inside a declaration, a statement or a test
  CONSTANT,     // a name the language gives a value
};
constexpr unsigned KEYWORD_PLACES = unsigned(KeywordPlace::CONSTANT) + 1;

struct Keyword {
  const char* word;
  KeywordPlace place;
};

// The words no other table gives.
constexpr Keyword OWN_KEYWORDS[] = {
    {"palette", KeywordPlace::DECLARATION}, {"font", KeywordPlace::DECLARATION},
    {"final", KeywordPlace::DECLARATION},   {"endmsg", KeywordPlace::DECLARATION},
    {"flag", KeywordPlace::DECLARATION},    {"verb", KeywordPlace::DECLARATION},
    {"screen", KeywordPlace::DECLARATION},  {"object", KeywordPlace::DECLARATION},
    {"replies", KeywordPlace::DECLARATION}, {"aliases", KeywordPlace::DECLARATION},
    {"articles", KeywordPlace::DECLARATION},

    {"name", KeywordPlace::OBJECT_ITEM},    {"names", KeywordPlace::OBJECT_ITEM},
    {"screen", KeywordPlace::OBJECT_ITEM},  {"flags", KeywordPlace::OBJECT_ITEM},
    {"condition", KeywordPlace::OBJECT_ITEM}, {"start", KeywordPlace::OBJECT_ITEM},
    {"dialog", KeywordPlace::OBJECT_ITEM},  {"on", KeywordPlace::OBJECT_ITEM},

    {"text", KeywordPlace::DIALOG_ITEM},    {"do", KeywordPlace::DIALOG_ITEM},
    {"answer", KeywordPlace::DIALOG_ITEM},

    {"if", KeywordPlace::STATEMENT},        {"proc", KeywordPlace::STATEMENT},

    {"and", KeywordPlace::WORD},            {"else", KeywordPlace::WORD},
    {"not", KeywordPlace::WORD},            {"is", KeywordPlace::WORD},
    {"has", KeywordPlace::WORD},            {"flags", KeywordPlace::WORD},
    {"at", KeywordPlace::WORD},             {"nearest", KeywordPlace::WORD},
    {"ink", KeywordPlace::WORD},            {"paper", KeywordPlace::WORD},
    {"text", KeywordPlace::WORD},           {"key", KeywordPlace::WORD},
    {"raw", KeywordPlace::WORD},            {"none", KeywordPlace::CONSTANT},
    {"here", KeywordPlace::CONSTANT},       {"nowhere", KeywordPlace::CONSTANT},
    {"self", KeywordPlace::CONSTANT},
};

// Every word of the language that stands at place.
inline std::set<std::string> keywords_at(KeywordPlace place) {
  std::set<std::string> out;
  for (const Keyword& k : OWN_KEYWORDS)
    if (k.place == place) out.insert(k.word);
  switch (place) {
    case KeywordPlace::DECLARATION:
      out.insert(std::begin(format::TEXT_NAMES), std::end(format::TEXT_NAMES));
      break;
    case KeywordPlace::STATEMENT:
      for (int k = 0; k < Stmt::If; ++k) out.insert(format::procedure_name(procedure_of(Stmt::Kind(k))));
      break;
    case KeywordPlace::WORD:
      out.insert(std::begin(format::REPLY_NAMES), std::end(format::REPLY_NAMES));
      out.insert({format::SCREEN_TEXT_NAME, format::FULL_STOP_NAME});
      break;
    case KeywordPlace::CONSTANT:
      for (const FlagName& f : BUILTIN_FLAGS) out.insert(f.name);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace kit
