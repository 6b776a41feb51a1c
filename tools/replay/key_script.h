// The replay's key scripts: the keys a player would press, with snapshots and
// pauses between them.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace key_script {

// No script of keys that a person or a test writes comes near this; one
// larger is refused before it is read whole.
constexpr size_t MAX_SCRIPT_BYTES = size_t(16) << 20;

// Reads a whole script. On success fills items and returns true; otherwise
// returns false with error set to "FILE:LINE:COLUMN: message" for the first
// bad token (lines and columns count from 1, columns in bytes).
bool parse(const std::string& text, const std::string& file_name, std::vector<headless::ScriptItem>& items,
           std::string& error);

// The code of a named key ("Enter", "F5", "KP7", "Ctrl-X", ...), matched
// without regard to case; 0 when the name is not known.
uint16_t named_key(const std::string& name);

}  // namespace key_script
