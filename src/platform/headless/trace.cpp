#include "platform/headless/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

// A run that a sanitizer stops flushes the trace on its way out, so that the
// trace shows what led there.
#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANITIZED 1
#endif
#endif
#if SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace headless_trace {

static FILE* trace_file = nullptr;

// A long game writes hundreds of thousands of lines; a write of the system
// for each would cost more than playing it.
constexpr size_t BUFFER_BYTES = 1 << 16;

bool open(const std::string& path) {
  close();
  // Binary: the same bytes on every system, a line feed at each line's end.
  trace_file = std::fopen(path.c_str(), "wb");
  if (!trace_file) return false;
  std::setvbuf(trace_file, nullptr, _IOFBF, BUFFER_BYTES);
#if SANITIZED
  __sanitizer_set_death_callback(flush);
#endif
  return true;
}

void flush() {
  if (trace_file) std::fflush(trace_file);
}

void close() {
  if (trace_file) std::fclose(trace_file);
  trace_file = nullptr;
}

bool is_open() { return trace_file != nullptr; }

// The line under way; written whole by end_event.
static std::string line;

static void append_number(int64_t value) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  line.append(digits, r.ptr);
}

std::string format_ms(double t_ms) {
  // to_chars rounds the exact value as printf("%.3f") does, at a fraction of
  // its cost: a trace writes a time on every line.
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, t_ms, std::chars_format::fixed, 3);
  size_t n = size_t(r.ptr - text);
  if (std::memchr(text, '.', n)) {
    while (n > 0 && text[n - 1] == '0') --n;
    if (n > 0 && text[n - 1] == '.') --n;
  }
  if (n == 2 && text[0] == '-' && text[1] == '0') return "0";
  return std::string(text, n);
}

void begin_event(double t_ms, const char* name) {
  if (!trace_file) return;
  line.assign("{\"t\":");
  line += format_ms(t_ms);
  line += ",\"ev\":\"";
  line += name;
  line += '"';
}

void field(const char* key, int64_t value) {
  if (!trace_file) return;
  line += ",\"";
  line += key;
  line += "\":";
  append_number(value);
}

void field(const char* key, const char* text) {
  if (!trace_file) return;
  line += ",\"";
  line += key;
  line += "\":\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '"' || *p == '\\') {
      line += '\\';
      line += char(*p);
    } else if (*p < 0x20 || *p >= 0x7F) {
      // File names are not promised to be UTF-8; escaping every byte outside
      // printable ASCII keeps each line valid JSON.
      static const char hex[] = "0123456789abcdef";
      line += "\\u00";
      line += hex[*p >> 4];
      line += hex[*p & 15];
    } else {
      line += char(*p);
    }
  }
  line += '"';
}

void end_event() {
  if (!trace_file) return;
  line += "}\n";
  std::fwrite(line.data(), 1, line.size(), trace_file);
}

}  // namespace headless_trace
