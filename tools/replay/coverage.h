// What a replay ran, for veldrask-kit coverage: the coverage record
// (format/coverage_record.h), written when the game exits.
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
