// The kit's compiler on source text from the fuzzer's bytes, with file names
// looked up among the test games' art. Whatever the text, the compiler must
// come back with either the files or its errors.
#include <string>

#include "compile.h"
#include "support/folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = fuzz::source_dir() + "/tests/games";
  kit::Diagnostics diags;
  kit::GameFiles files;
  bool ok = kit::compile_text("fuzz.vgs", std::string(reinterpret_cast<const char*>(data), size), dir, diags,
                              files);
  // Success and errors exclude each other.
  if (ok == diags.has_errors()) __builtin_trap();
  return 0;
}
