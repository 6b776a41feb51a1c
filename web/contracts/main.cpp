// Writes contracts.js: what the pages' scripts must agree on with the
// engine and the kit, taken from their own tables and enums so that no
// script types a number or a name of them again. The build runs it (under
// Node.js) and puts its output beside the scripts.
//
//   contracts FILE
//
// Each enum is named here by an exhaustive switch: a new value that is not
// given its page name fails the build (-Wswitch is an error there).
#include <cstdio>
#include <string>

#include "base/state.h"
#include "display/text_stream.h"
#include "format/format.h"
#include "format/package.h"
#include "game/web/story_events.h"
#include "keywords.h"
#include "platform/outside_keys.h"
#include "platform/platform.h"

namespace {

// The kinds the page is handed, by the names the replay's trace gives them.
const char* page_name(TextKind kind) { return text_kind_name(kind); }

// The page gets these names as a list built by names_by_number, where a name's position is the
// outcome's number. Renumbering the enum therefore moves the names in the list by itself, while
// changing a string here changes what the scripts compare against.
const char* page_name(ReloadOutcome outcome) {
  switch (outcome) {
    case ReloadOutcome::KEPT:
      return "kept";
    case ReloadOutcome::TITLE:
      return "title";
    case ReloadOutcome::FAILED:
      return "failed";
    case ReloadOutcome::ON_TITLE:
      return "on_title";
    case ReloadOutcome::CARRIED:
      return "carried";
  }
  // Reached for a number that no case names. names_by_number counts upwards and takes this null as
  // the end of the list, so a fallback string here would keep its loop from ending.
  return nullptr;
}

// These names become the property names of an object literal and are written without quotes by
// numbers_by_name, so each must be a valid JavaScript identifier.
const char* page_name(outside_keys::Action action) {
  switch (action) {
    case outside_keys::NONE:
      return "NONE";
    case outside_keys::SOUND_ON_OFF:
      return "SOUND_ON_OFF";
    case outside_keys::VOLUME_DOWN:
      return "VOLUME_DOWN";
    case outside_keys::VOLUME_UP:
      return "VOLUME_UP";
    case outside_keys::SCREENSHOT:
      return "SCREENSHOT";
    // main takes the number of keys from this value plus one. A key numbered after SCALING would
    // compile once it had a case here, yet be left out of OUTSIDE_KEYS until that count is changed
    // too.
    case outside_keys::SCALING:
      return "SCALING";
  }
  return nullptr;
}

// Written as unquoted property names, for the numbers 0 to STORY_EVENTS - 1. Each of those needs a
// case, because numbers_by_name appends the result without testing for null.
const char* page_name(StoryEvent event) {
  switch (event) {
    case StoryEvent::COMMAND:
      return "COMMAND";
    case StoryEvent::PROCEDURE:
      return "PROCEDURE";
    case StoryEvent::ANSWER:
      return "ANSWER";
  }
  return nullptr;
}

// procedures() puts this name in quotes as a row's value. It goes straight into quoted(), which
// cannot take a null pointer, so each value used in the procedure table must have a case.
const char* page_name(format::Arguments arguments) {
  switch (arguments) {
    case format::Arguments::NONE:
      return "none";
    case format::Arguments::NUMBER:
      return "number";
    case format::Arguments::SCREEN:
      return "screen";
    case format::Arguments::TEXT:
      return "text";
    case format::Arguments::OBJECT_CONDITION:
      return "object_condition";
    case format::Arguments::OBJECT_MASK:
      return "object_mask";
    case format::Arguments::OBJECT_SCREEN:
      return "object_screen";
    case format::Arguments::CONDITION_TEST:
      return "condition_test";
    case format::Arguments::FLAGS_TEST:
      return "flags_test";
    case format::Arguments::DIALOG:
      return "dialog";
  }
  return nullptr;
}

const char* page_name(format::Effect effect) {
  switch (effect) {
    case format::Effect::CHANGES:
      return "changes";
    case format::Effect::SHOWS:
      return "shows";
    case format::Effect::TESTS:
      return "tests";
    case format::Effect::ENDS_COMMAND:
      return "ends_command";
    case format::Effect::ENDS_GAME:
      return "ends_game";
  }
  return nullptr;
}

// keywords() uses these as unquoted property names, one for each list of words.
const char* page_name(kit::KeywordPlace place) {
  switch (place) {
    case kit::KeywordPlace::DECLARATION:
      return "declaration";
    case kit::KeywordPlace::OBJECT_ITEM:
      return "object_item";
    case kit::KeywordPlace::DIALOG_ITEM:
      return "dialog_item";
    case kit::KeywordPlace::STATEMENT:
      return "statement";
    case kit::KeywordPlace::WORD:
      return "word";
    case kit::KeywordPlace::CONSTANT:
      return "constant";
  }
  return nullptr;
}

// The names are the tables' own words: letters, digits, '_' and '.'.
std::string quoted(const char* s) { return std::string("'") + s + "'"; }

// A list of the names of values 0, 1, ... of an enum, up to the first that
// has none (the enums are numbered from 0 without gaps).
template <typename Enum>
std::string names_by_number() {
  std::string out = "[";
  // The null test comes before the append, so the number that ends the loop adds nothing. With two
  // names a and b the text grows from [ to ['a' to ['a', 'b' and is closed after the loop.
  for (int i = 0; const char* name = page_name(Enum(i)); ++i) out += (i ? ", " : "") + quoted(name);
  return out + "]";
}

// {NAME: number, ...} for the values 0 .. count - 1.
template <typename Enum>
std::string numbers_by_name(int count) {
  std::string out = "{";
  // The separator is made a std::string first because page_name returns a plain pointer, and two
  // pointers cannot be added. A count of 2 gives {A: 0, B: 1}, and a count of 0 gives {}.
  for (int i = 0; i < count; ++i)
    out += std::string(i ? ", " : "") + page_name(Enum(i)) + ": " + std::to_string(i);
  return out + "}";
}

std::string file_list(format::GameFileUse use) {
  std::string out = "[";
  // The comma depends on whether a name has been written, not on f, since the files at the start
  // of the table may be of the other use and skipped.
  bool first = true;
  for (unsigned f = 0; f < format::GAME_FOLDER_FILES; ++f) {
    // Uses and names are parallel tables read with the same index, so they must stay in the same
    // order. The list keeps that order, and is [] when no file has this use.
    if (format::GAME_FILE_USES[f] != use) continue;
    out += (first ? "" : ", ") + quoted(format::GAME_FILE_NAMES[f]);
    first = false;
  }
  return out + "]";
}

std::string procedures() {
  std::string out = "[\n";
  // Each row carries its own slot, so a script need not rely on the row's position. The comma
  // after the last row is allowed in an array literal and adds no element.
  for (const format::ProcedureInfo& p : format::PROCEDURES)
    out += "      { slot: " + std::to_string(p.slot) + ", name: " + quoted(p.name) +
           ", arguments: " + quoted(page_name(p.arguments)) + ", effect: " + quoted(page_name(p.effect)) +
           " },\n";
  return out + "    ]";
}

std::string keywords() {
  std::string out = "{\n";
  for (unsigned place = 0; place < kit::KEYWORD_PLACES; ++place) {
    out += std::string("      ") + page_name(kit::KeywordPlace(place)) + ": [";
    bool first = true;
    // A place without words still gets its property, with an empty list, so a script can go
    // through it without a test.
    for (const std::string& word : kit::keywords_at(kit::KeywordPlace(place))) {
      out += (first ? "" : ", ") + quoted(word.c_str());
      first = false;
    }
    out += "],\n";
  }
  return out + "    }";
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program's own name, so 2 means exactly one argument. Wrong usage exits with 2
  // and a failed write with 1, which lets the caller tell them apart.
  if (argc != 2) {
    std::fprintf(stderr, "usage: contracts FILE\n");
    return 2;
  }
  // The whole script is put together in memory before the file is opened. MAX_BYTES adds 1 << 20,
  // or 1048576 bytes, to the package limit, and LINE_LETTERS turns a last column into a count, so
  // a last column of 9 would give 10. Object.freeze fixes only the outer object; the lists and
  // objects inside it can still be changed by a script.
  const std::string js =
      "// Made by the build (web/contracts/main.cpp) from the engine's and the kit's own tables: not\n"
      "// to be edited. A classic script sets VeldraskContracts; under Node.js it is the module.\n"
      "(function (root) {\n"
      "  'use strict';\n"
      "  const contracts = Object.freeze({\n"
      "    // The game folder's files: those a game needs, then those it may leave out.\n"
      "    GAME_FILES: " +
      file_list(format::GameFileUse::NEEDED) +
      ",\n"
      "    OPTIONAL_FILES: " +
      file_list(format::GameFileUse::OPTIONAL) +
      ",\n"
      "    // A game file: its name's ending, and the most bytes the page reads of one (what its\n"
      "    // entries may hold, and room for the zip's own records).\n"
      "    GAME_FILE: { EXTENSION: '" +
      std::string(format::PACKAGE_EXTENSION) +
      "', MAX_BYTES: " + std::to_string(format::PackageLimits{}.total_bytes + (size_t(1) << 20)) +
      " },\n"
      "    // The game's card and its cover, which the kit writes beside the game's files.\n"
      "    CARD_FILES: [" +
      quoted(format::PACKAGE_CARD_NAME) + ", " + quoted(format::PACKAGE_COVER_NAME) +
      "],\n"
      "    // vk_text's kind, by number.\n"
      "    TEXT_KINDS: " +
      names_by_number<TextKind>() +
      ",\n"
      "    // The codes the game has a letter for, and how many letters a typed line holds.\n"
      "    LETTERS: { FIRST: " +
      std::to_string(format::FONT_FIRST_CHAR) + ", LAST: " + std::to_string(format::FONT_LAST_CHAR) +
      " },\n"
      "    LINE_LETTERS: " +
      std::to_string(LAST_TYPING_COLUMN + 1) +
      ",\n"
      "    // vk_story's event numbers.\n"
      "    STORY_EVENTS: " +
      numbers_by_name<StoryEvent>(STORY_EVENTS) +
      ",\n"
      "    // The keys of the player's program, not of the game (vk_outside_key).\n"
      "    OUTSIDE_KEYS: " +
      numbers_by_name<outside_keys::Action>(int(outside_keys::SCALING) + 1) +
      ",\n"
      "    VOLUME_STEP: " +
      std::to_string(outside_keys::VOLUME_STEP) +
      ",\n"
      "    // vk_reload_done's outcome, by number.\n"
      "    RELOAD_OUTCOMES: " +
      names_by_number<ReloadOutcome>() +
      ",\n"
      "    // The internal functions: slot, name, argument block, effect on their list.\n"
      "    PROCEDURES: " +
      procedures() +
      ",\n"
      "    // The words of the kit's source language, by where they stand.\n"
      "    KEYWORDS: " +
      keywords() +
      ",\n"
      "  });\n"
      "  if (typeof module === 'object' && module.exports) module.exports = contracts;\n"
      "  root.VeldraskContracts = contracts;\n"
      "})(typeof globalThis !== 'undefined' ? globalThis : this);\n";
  // Binary mode keeps each line end a single LF on every platform, and opening replaces what the
  // file held before.
  FILE* f = std::fopen(argv[1], "wb");
  // The tests run from left to right, so nothing is written to a file that did not open. The
  // result of fclose counts as well, because buffered bytes may reach the disk only then and a
  // full disk may show up only there.
  if (!f || std::fwrite(js.data(), 1, js.size(), f) != js.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "contracts: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
