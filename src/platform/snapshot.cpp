/*
 * Encodes a picture of palette indices as a PNG with libspng; once a step fails, ok skips the
 * encoder calls after it and the file is removed.
 */
#include "platform/snapshot.h"

#include <spng.h>

#include <cstdio>

namespace snapshot {

bool write_png(const std::string& path, const uint8_t* pixels, const uint8_t dac[768]) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  bool ok = ctx != nullptr && spng_set_png_file(ctx, file) == 0;

  spng_ihdr ihdr = {};
  ihdr.width = 320;
  ihdr.height = 200;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  ok = ok && spng_set_ihdr(ctx, &ihdr) == 0;

  spng_plte plte = {};
  plte.n_entries = 256;
  for (int i = 0; i < 256; ++i) {
    plte.entries[i].red = expand_component(dac[i * 3]);
    plte.entries[i].green = expand_component(dac[i * 3 + 1]);
    plte.entries[i].blue = expand_component(dac[i * 3 + 2]);
    plte.entries[i].alpha = 255;
  }
  ok = ok && spng_set_plte(ctx, &plte) == 0;
  // SPNG_FMT_PNG takes the pixels in the header's own format, one palette index a byte.
  ok = ok && spng_encode_image(ctx, pixels, 320 * 200, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;

  spng_ctx_free(ctx);
  // fclose stands before ok so that it runs after a failure too; its result counts because
  // buffered bytes may be written only here.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace snapshot
