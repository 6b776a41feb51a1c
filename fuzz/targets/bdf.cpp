// BDF import on text from the fuzzer's bytes; what it reads must make a
// CHAR.DAT and come back the same through the kit's own BDF writer.
#include "diag.h"
#include "letters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit::LetterSet set;
  try {
    set = kit::parse_bdf(std::string(reinterpret_cast<const char*>(data), size), "fuzz.bdf");
  } catch (const kit::Failure&) {
    return 0;
  }
  kit::Bytes letters = kit::char_dat(set, 15, 0);
  if (letters.size() != 9100) __builtin_trap();
  kit::LetterSet again = kit::parse_bdf(kit::bdf_text(set, "fuzz"), "again.bdf");
  if (kit::char_dat(again, 15, 0) != letters) __builtin_trap();
  return 0;
}
