// The text stream written to a plain-text file as the game goes: each game
// under a dated header, a game resumed from a save on its title saying so,
// story lines as they are, "> " before an entered command or a
// conversation's answer, "| " before the text of a box or menu and "| * "
// before the item a menu's Enter chose. The file is appended to and flushed
// after every line, so it survives however the process ends.
#pragma once

#include <cstdio>

#include "display/text_stream.h"

// The mark that begins a line of the given kind (empty for story text).
const char* text_kind_prefix(TextKind kind);

// Starts appending to the file at path; false, with errno set, when it cannot
// be opened. One transcript at a time: a second start ends the first.
bool start_transcript(const char* path);
void stop_transcript();

// What becomes of a menu: a transcript, read afterwards, keeps the item
// chosen; a player at a terminal follows the marker as it moves.
enum class MenuLines { CHOSEN, MOVES };

// One line as the transcript writes it, to any stream (the terminal player
// prints the same, with the marker's moves): the header for a GAME line,
// else the prefix and the text; nothing for the menu lines the other way.
void write_text_line(FILE* out, TextKind kind, const char* text, MenuLines menus = MenuLines::CHOSEN);
