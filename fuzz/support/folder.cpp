/*
 * Turns fuzz input bytes into a folder of shared file contents, packs records into such bytes, and
 * builds folders from game source. Unpacking takes the defaults' pointers first and lets records
 * replace them, so a record wins over the mask. The slots filled when compiling are those that
 * mask bits and record indexes refer to.
 */
#include "support/folder.h"

#include <cstdio>
#include <cstdlib>

#include "compile.h"

namespace fuzz {

Folder unpack_folder(const uint8_t* data, size_t size, const Folder& defaults) {
  Folder folder;
  // Too short for a mask: every file stays null, without defaults.
  if (size < 2) return folder;
  uint16_t mask = uint16_t(data[0] | data[1] << 8);
  for (int i = 0; i < FILE_COUNT; ++i)
    if (mask & (1u << i)) folder.files[size_t(i)] = defaults.files[size_t(i)];
  size_t at = 2;
  // at never passes size, so the subtraction cannot wrap; one to four trailing bytes are ignored.
  while (size - at >= 5) {
    size_t file = data[at] % FILE_COUNT;
    size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8 | size_t(data[at + 3]) << 16 |
                    size_t(data[at + 4]) << 24;
    at += 5;
    // In a 10-byte input, a first record claiming 100 bytes has at = 7 here and keeps 3.
    if (length > size - at) length = size - at;
    folder.files[file] = std::make_shared<const Bytes>(data + at, data + at + length);
    at += length;
  }
  return folder;
}

Bytes pack_folder(uint16_t default_mask, const std::vector<Record>& records) {
  Bytes out{uint8_t(default_mask), uint8_t(default_mask >> 8)};
  for (const Record& r : records) {
    size_t n = r.bytes.size();
    out.push_back(uint8_t(r.file));
    // Low byte first: 300 goes out as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(n >> shift));
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

std::string source_dir() { return VELDRASK_SOURCE_DIR; }

Folder compile_folder(const std::string& source) {
  kit::Diagnostics diags;
  kit::GameFiles files;
  if (!kit::compile_file(source, diags, files)) {
    std::fprintf(stderr, "fuzz: %s does not compile:\n%s", source.c_str(), diags.text().c_str());
    std::abort();
  }
  Folder f;
  f.files[0] = std::make_shared<const Bytes>(files.game_dat);
  f.files[1] = std::make_shared<const Bytes>(files.char_dat);
  f.files[2] = std::make_shared<const Bytes>(files.begin_gfx);
  f.files[3] = std::make_shared<const Bytes>(files.end_gfx);
  for (int i = 0; i < 5; ++i) f.files[size_t(4 + i)] = std::make_shared<const Bytes>(files.endmsg_gfx[i]);
  if (files.game_txt) f.texts = std::make_shared<const Bytes>(*files.game_txt);
  return f;
}

const Folder& demo_folder() {
  static const Folder demo = compile_folder(source_dir() + "/games/demo/game.vgs");
  return demo;
}

}  // namespace fuzz
