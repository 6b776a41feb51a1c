// veldrask-replay's key-script reader on text from the fuzzer's bytes: a
// script or one error naming file, line and column.
#include "key_script.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<key_script::Item> items;
  std::string error;
  bool ok =
      key_script::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.keys", items, error);
  if (ok != error.empty()) __builtin_trap();
  if (!ok && error.rfind("fuzz.keys:", 0) != 0) __builtin_trap();
  return 0;
}
