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

// The words no other table gives, by place.
constexpr const char* DECLARATION_WORDS[] = {"palette",   "font",     "final",  "endmsg",   "flag",
                                             "verb",      "screen",   "object", "replies",  "aliases",
                                             "articles",  "ifid",     "author", "headline", "description",
                                             "published", "language", "cover",  "release"};
constexpr const char* OBJECT_ITEM_WORDS[] = {"name",      "names", "screen", "flags",
                                             "condition", "start", "dialog", "on"};
constexpr const char* DIALOG_ITEM_WORDS[] = {"text", "do", "answer"};
constexpr const char* STATEMENT_WORDS[] = {"if", "proc"};
constexpr const char* WORD_WORDS[] = {"and",     "else", "not",   "is",   "has", "flags", "at",
                                      "nearest", "ink",  "paper", "text", "key", "raw",   "transparent"};
constexpr const char* CONSTANT_WORDS[] = {"none", "here", "nowhere", "self"};

// Every word of the language that stands at place.
inline std::set<std::string> keywords_at(KeywordPlace place) {
  std::set<std::string> out;
  switch (place) {
    case KeywordPlace::DECLARATION:
      out.insert(std::begin(DECLARATION_WORDS), std::end(DECLARATION_WORDS));
      out.insert(std::begin(format::TEXT_NAMES), std::end(format::TEXT_NAMES));
      break;
    case KeywordPlace::OBJECT_ITEM:
      out.insert(std::begin(OBJECT_ITEM_WORDS), std::end(OBJECT_ITEM_WORDS));
      break;
    case KeywordPlace::DIALOG_ITEM:
      out.insert(std::begin(DIALOG_ITEM_WORDS), std::end(DIALOG_ITEM_WORDS));
      break;
    case KeywordPlace::STATEMENT:
      out.insert(std::begin(STATEMENT_WORDS), std::end(STATEMENT_WORDS));
      for (int k = 0; k < Stmt::If; ++k) out.insert(format::procedure_name(procedure_of(Stmt::Kind(k))));
      break;
    case KeywordPlace::WORD:
      out.insert(std::begin(WORD_WORDS), std::end(WORD_WORDS));
      out.insert(std::begin(format::REPLY_NAMES), std::end(format::REPLY_NAMES));
      out.insert({format::SCREEN_TEXT_NAME, format::FULL_STOP_NAME});
      break;
    case KeywordPlace::CONSTANT:
      out.insert(std::begin(CONSTANT_WORDS), std::end(CONSTANT_WORDS));
      for (const FlagName& f : BUILTIN_FLAGS) out.insert(f.name);
      break;
  }
  return out;
}

}  // namespace kit
