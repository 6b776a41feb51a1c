// The text stream written to a plain-text file as the game goes: each game
// under a dated header, story lines as they are, "> " before an entered
// command, "| " before the text of a box or menu and "| * " before the item a
// menu's marker points at. The file is appended to and flushed after every
// line, so it survives however the process ends.
#pragma once

#include <cstdio>

#include "display/text_stream.h"

// The mark that begins a line of the given kind (empty for story text).
const char* text_kind_prefix(TextKind kind);

// Starts appending to the file at path; false, with errno set, when it cannot
// be opened. One transcript at a time: a second start ends the first.
bool start_transcript(const char* path);
void stop_transcript();

// One line as the transcript writes it, to any stream (the terminal player
// prints the same): the header for a GAME line, else the prefix and the text.
void write_text_line(FILE* out, TextKind kind, const char* text);
