// PNG import: the kit's reader, the mapping onto a palette, and gfx's
// conversion to a picture record, on a file of the fuzzer's bytes.
#include <sstream>

#include "art.h"
#include "diag.h"
#include "kit.h"
#include "support/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = fuzz::fresh_dir("png");
  static const std::string in = dir + "/in.png", out = dir + "/out.pic";
  fuzz::write_bytes(in, data, size);
  try {
    kit::Image img = kit::read_png(in);
    kit::Bytes pixels;
    kit::map_to_palette(img, img.plte ? *img.plte : kit::default_palette(), pixels);
    if (pixels.size() != size_t(img.width) * img.height) __builtin_trap();
  } catch (const kit::Failure&) {
  }
  std::ostringstream err;
  kit::GfxOptions options;
  options.palette = in;  // its own palette, when it has one
  kit::run_gfx(in, out, options, err);
  return 0;
}
