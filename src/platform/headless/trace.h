// The replay's event log: one JSON object per line, each with the virtual
// time "t" in milliseconds and the event name "ev". Writing is a no-op while
// no trace file is open.
#pragma once

#include <cstdint>
#include <string>

namespace headless_trace {

bool open(const std::string& path);  // closes any previous trace first
void close();
bool is_open();
// Lines are written in blocks; the backend flushes whenever the game waits
// for a key, and a run that a sanitizer stops is flushed on its way out.
void flush();

// Starts a line {"t":T,"ev":"NAME" ; add fields, then end_event() closes it.
void begin_event(double t_ms, const char* name);
void field(const char* key, int64_t value);
void field(const char* key, const char* text);
void end_event();

// Writes t the way every line shows it: up to three decimals, no trailing zeros.
std::string format_ms(double t_ms);

}  // namespace headless_trace
