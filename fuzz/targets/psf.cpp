// PSF import (both versions) on the fuzzer's bytes, then CHAR.DAT from it.
#include "diag.h"
#include "letters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit::LetterSet set;
  try {
    set = kit::parse_psf(kit::Bytes(data, data + size), "fuzz.psf");
  } catch (const kit::Failure&) {
    return 0;
  }
  if (kit::char_dat(set, 15, 0).size() != 9100) __builtin_trap();
  return 0;
}
