// veldrask-kit as a WebAssembly module. The page writes the source and its
// pictures into the module's in-memory file system, calls kit_build and reads
// the game files back from there; the messages are the desktop kit's lines,
// word for word, because they come from the same code.
#include <exception>
#include <sstream>
#include <string>

#include "kit.h"

namespace {
std::string messages;  // of the last call, until the next one
}

extern "C" {

// Builds SOURCE (a path in the module's file system) into OUT_DIR; returns
// the desktop kit's exit status.
int kit_build(const char* source, const char* out_dir) {
  std::ostringstream err;
  int status = 1;
  // Whatever escapes the kit would end the module, and with it every later
  // build of the page; the desktop program would have ended the same way,
  // so this is reported as the one build's failure.
  try {
    status = kit::run_build(source, out_dir, err);
  } catch (const std::exception& e) {
    err << "veldrask-kit: error: " << e.what() << "\n";
  }
  messages = err.str();
  return status;
}

// What the last call printed, one message a line.
const char* kit_messages() { return messages.c_str(); }
}
