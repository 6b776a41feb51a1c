// What a replay ran, for veldrask-kit coverage: how often each command, each
// procedure and each dialog answer ran, by its place in GAME.DAT. The record
// is written when the game exits, one item a line:
//
//   veldrask-coverage 1
//   game FINGERPRINT                      of the GAME.DAT that was played
//   command OBJECT COMMAND RUNS
//   proc OBJECT AT SLOT RUNS HELD         AT: argument block offset; HELD: tests only
//   answer OBJECT BLOCK ANSWER PICKED     BLOCK: the dialog block's offset
#pragma once

#include <string>

#include "base/story.h"

namespace coverage {

// Records from now on; the file is written at exit. False with a message when
// the file cannot be written.
bool start(const std::string& path, std::string& error);

void command(const StoryCommand& c);
void procedure(const StoryProcedure& p);
void answer(uint16_t object, uint32_t block, unsigned answer);

// Writes the record now (the replay does so when the game exits).
void write();

}  // namespace coverage
