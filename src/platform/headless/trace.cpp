#include "platform/headless/trace.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace headless_trace {

static FILE* trace_file = nullptr;

bool open(const std::string& path) {
  close();
  // Binary: the same bytes on every system, a line feed at each line's end.
  trace_file = std::fopen(path.c_str(), "wb");
  return trace_file != nullptr;
}

void close() {
  if (trace_file) std::fclose(trace_file);
  trace_file = nullptr;
}

bool is_open() { return trace_file != nullptr; }

std::string format_ms(double t_ms) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", t_ms);
  // Trim in the C buffer: g++ 12 under the sanitizers raises a false
  // -Wrestrict on assigning a literal to the std::string here.
  size_t n = std::strlen(text);
  if (std::strchr(text, '.')) {
    while (n > 0 && text[n - 1] == '0') --n;
    if (n > 0 && text[n - 1] == '.') --n;
  }
  text[n] = 0;
  if (std::strcmp(text, "-0") == 0) return "0";
  return std::string(text, n);
}

void begin_event(double t_ms, const char* name) {
  if (!trace_file) return;
  std::fprintf(trace_file, "{\"t\":%s,\"ev\":\"%s\"", format_ms(t_ms).c_str(), name);
}

void field(const char* key, int64_t value) {
  if (!trace_file) return;
  std::fprintf(trace_file, ",\"%s\":%" PRId64, key, value);
}

void field(const char* key, const char* text) {
  if (!trace_file) return;
  std::fprintf(trace_file, ",\"%s\":\"", key);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '"' || *p == '\\')
      std::fprintf(trace_file, "\\%c", *p);
    else if (*p < 0x20 || *p >= 0x7F)
      // File names are not promised to be UTF-8; escaping every byte outside
      // printable ASCII keeps each line valid JSON.
      std::fprintf(trace_file, "\\u%04x", *p);
    else
      std::fputc(*p, trace_file);
  }
  std::fputc('"', trace_file);
}

void end_event() {
  if (!trace_file) return;
  std::fputs("}\n", trace_file);
  // Line by line, so a run that dies in a sanitizer still leaves its trace.
  std::fflush(trace_file);
}

}  // namespace headless_trace
