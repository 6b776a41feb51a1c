// The source map that build writes beside the nine game files: every
// command, statement, if, dialog block and answer of the source with its
// line, and the places in GAME.DAT where each of them runs. veldrask-kit
// coverage joins it with what veldrask-replay --coverage recorded; map takes
// the names of screens, objects and conditions from it, and the replay's
// expectations the names a key script gives screens, objects and flags.
//
// The file is plain text, one record a line, fields separated by spaces and
// a text (the rest of the line) last:
//
//   veldrask-source-map 1
//   game FINGERPRINT                   of the GAME.DAT it was written with
//   source PATH                        the source file, absolute, as reports name it
//   text LINE                          the source, one of these for each of its lines
//   verb|screen|object N NAME          the names by number
//   condition OBJECT N NAME
//   flag BITS NAME                     the game's own flag names
//   item ID KIND LINE COLUMN OBJECT COMMAND TESTS ELSE_LINE TEXT
//   place ID KIND OBJECT AT SLOT LEVEL
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "format/build_names.h"

namespace kit {

constexpr const char* SOURCE_MAP_NAME = format::SOURCE_MAP_FILE_NAME;

struct MapItem {
  enum Kind { COMMAND, STATEMENT, IF, BLOCK, ANSWER } kind = STATEMENT;
  int line = 0, column = 0;
  uint16_t object = 0;  // from 1
  int command = -1;     // the item of the command it belongs to; -1 for a command itself
  int tests = 0;        // IF: the tests its and-chain holds
  int else_line = -1;   // IF: the line of its else; -1 when it has none
  std::string text;     // what the report shows: the statement, the tests, the text
};

// Where an item runs. COMMAND: at is the command's index; ANSWER: at is the
// dialog block's offset and slot the answer's number (from 1); the others:
// a procedure's argument block offset and its internal function. TEST: the
// test at level `level` of an if's and-chain; ELSE: the test whose holding
// runs the else branch.
struct MapPlace {
  enum Kind { COMMAND, PROC, TEST, ELSE, ANSWER } kind = PROC;
  int item = 0;
  uint16_t object = 0;
  uint32_t at = 0;
  uint16_t slot = 0;
  int level = 0;
};

struct SourceMap {
  std::string fingerprint;  // format::fingerprint_text of GAME.DAT
  std::string source;
  // The source's text, line by line. A map without it (not written by
  // build) has its source read from `source`, inside the map's folder.
  std::vector<std::string> lines;
  std::map<int, std::string> verbs, screens, objects;
  std::map<std::pair<int, int>, std::string> conditions;
  std::map<std::string, long> flags;  // the source's `flag` names; the built-in ones are the kit's
  std::vector<MapItem> items;
  std::vector<MapPlace> places;
};

std::string source_map_text(const SourceMap& map);
// False with a message naming the line when the text is no source map.
bool parse_source_map(const std::string& text, SourceMap& map, std::string& error);

// Reads the map at path and checks that it belongs to the GAME.DAT with the
// given fingerprint; false with one message starting "PATH: " when it cannot
// be read, is no source map or belongs to another build.
bool load_source_map(const std::string& path, const std::string& fingerprint, SourceMap& map,
                     std::string& error);

}  // namespace kit
