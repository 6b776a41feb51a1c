// veldrask-kit check and dump on a game folder from the fuzzer's bytes (the
// layout of support/folder.h, the demo's files standing in for missing ones).
// When check finds no error, the dumped source must build again.
#include <filesystem>
#include <sstream>

#include "compile.h"
#include "kit.h"
#include "support/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::Folder& defaults = fuzz::demo_folder();
  const std::string in = fuzz::fresh_dir("in"), out = fuzz::fresh_dir("out");
  fuzz::write_folder(in, fuzz::unpack_folder(data, size, defaults));
  std::ostringstream check_out, dump_err;
  const int checked = kit::run_check(in, check_out);
  const int dumped = kit::run_dump(in, out, dump_err);
  if (checked == 0 && dumped == 0) {
    kit::Diagnostics diags;
    kit::GameFiles files;
    if (!kit::compile_file(out + "/game.vgs", diags, files)) {
      std::fprintf(stderr, "check passed, dump wrote a source that does not build:\n%s",
                   diags.text().c_str());
      __builtin_trap();
    }
  }
  return 0;
}
