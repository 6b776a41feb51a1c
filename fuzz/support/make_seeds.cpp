// Writes the seed corpora of every fuzz target into OUT/<target>/, made from
// the test games and the demo: their compiled folders, sources, key scripts,
// pictures and letter sets. Usage: make_seeds OUT
#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "art.h"
#include "compile.h"
#include "format/package.h"
#include "format/save.h"
#include "key_script.h"
#include "letters.h"
#include "platform/keys.h"
#include "support/folder.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using fuzz::Bytes;

namespace {

// Set once at the start of main; each put builds its path from it, so no put may come before that.
fs::path out_root;

// The target's folder is made on demand. write_bytes opens with "wb", so a second put with the
// same target and name replaces the first seed; names must differ within a target.
void put(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::path dir = out_root / target;
  fs::create_directories(dir);
  fuzz::write_bytes((dir / name).string(), bytes.data(), bytes.size());
}

void put_text(const std::string& target, const std::string& name, const std::string& text) {
  put(target, name, Bytes(text.begin(), text.end()));
}

// Binary mode keeps the bytes as they are, which matters because main also reads PNG files through
// this. A file that cannot be opened gives an empty string.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// With the error code passed to the iterator, a missing folder gives an empty list instead of an
// exception. The paths are sorted because directory order is unspecified.
std::vector<fs::path> files_in(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == extension) found.push_back(e.path());
  std::sort(found.begin(), found.end());
  return found;
}

// The bytes typed_lines turns back into the script's keys, from the first
// room (whose state comes after the title's Enter: the script's own Enter
// there types an empty line).
std::string typed_bytes(const std::vector<key_script::Item>& items) {
  std::string s(1, '\0');
  for (const auto& item : items) {
    if (item.kind != key_script::Item::KEY) continue;
    uint8_t c = key::chr(item.code);
    if (item.code == key::ENTER) {
      s += '\n';
    } else if (c >= ' ' && c <= '~') {
      s += char(c);
    } else if (item.code == key::F5) {
      s += char(0x80 + 15);
    } else if (item.code == key::ESC) {
      s += char(0x80 + 10);
    }
  }
  return s;
}

// A small PNG of the given colour type and depth, to seed the decoder's
// other paths than the indexed pictures of the games.
Bytes tiny_png(uint8_t colour_type, uint8_t depth, uint32_t w, uint32_t h) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  // Without this option the encoder has no buffer of its own to hand over through
  // spng_get_png_buffer below.
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = w;
  ihdr.height = h;
  ihdr.bit_depth = depth;
  ihdr.color_type = colour_type;
  spng_set_ihdr(ctx, &ihdr);
  int channels = colour_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                 : colour_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                 : colour_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                  : 1;
  // An indexed PNG must have its palette before the image is encoded. Four entries cover each
  // index a depth of 2 can hold (0 to 3), so any pixel bytes are valid there; a greater depth
  // would need more entries.
  if (colour_type == SPNG_COLOR_TYPE_INDEXED) {
    spng_plte plte{};
    plte.n_entries = 4;
    for (int i = 0; i < 4; ++i)
      plte.entries[i] = {uint8_t(i * 80), uint8_t(255 - i * 60), uint8_t(i * 20), 255};
    spng_set_plte(ctx, &plte);
  }
  // Bits per row rounded up to whole bytes, the packed layout SPNG_FMT_PNG expects. Grey at depth
  // 1 and width 9 gives (9 + 7) / 8 = 2 bytes; RGBA at depth 16 and width 3 gives 192 bits, 24
  // bytes.
  size_t row = (size_t(w) * channels * depth + 7) / 8;
  Bytes pixels(row * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37);
  Bytes out;
  // Zero means success. On failure the result stays empty, and the caller writes an empty seed.
  if (spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
    size_t len = 0;
    int err = 0;
    // The buffer passes to the caller here and freeing the context does not release it, so it is
    // copied and then freed.
    void* buf = spng_get_png_buffer(ctx, &len, &err);
    if (buf) {
      out.assign(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + len);
      free(buf);
    }
  }
  spng_ctx_free(ctx);
  return out;
}

// A four-byte header ending in the row count, then 256 glyphs of one byte per row. Codes outside
// 32 to 122 are written as blank rows, so each glyph stays at 4 + code * cell_rows; psf2 relies on
// that.
Bytes psf1(const kit::LetterSet& set) {
  Bytes b{0x36, 0x04, 0x00, uint8_t(set.cell_rows)};
  for (int code = 0; code < 256; ++code) {
    for (int r = 0; r < set.cell_rows; ++r) {
      uint8_t v = 0;
      if (code >= 32 && code <= 122) {
        const kit::BitGlyph& g = set.glyphs[size_t(code - 32)];
        // A row is a single byte, so columns past the eighth are cut off. Column 0 is the top bit:
        // column 2 sets 0x80 >> 2 = 0x20.
        for (int c = 0; c < set.cell_width && c < 8; ++c)
          if (g.present && g.bits[size_t(r * set.cell_width + c)]) v |= uint8_t(0x80 >> c);
      }
      b.push_back(v);
    }
  }
  return b;
}

Bytes psf2(const kit::LetterSet& set) {
  // The header is 32 bytes and starts as zeros, so the fields at offsets 4 and 12, which are not
  // set below, stay 0.
  Bytes b(32, 0);
  // Stores v at offset at with the low byte first, so 0x864AB572 becomes 72 B5 4A 86.
  auto u32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  u32(0, 0x864AB572);
  u32(8, 32);
  u32(16, 128);
  // Bytes per glyph, then the height: the two are equal because each row takes one byte. The width
  // after them is 8 whatever cell_width is, to match the rows psf1 packs.
  u32(20, uint32_t(set.cell_rows));
  u32(24, uint32_t(set.cell_rows));
  u32(28, 8);
  Bytes one = psf1(set);
  // Skips psf1's four header bytes and takes the first 128 glyphs, the count given in the header.
  // With 16 rows that is 2048 bytes.
  b.insert(b.end(), one.begin() + 4, one.begin() + 4 + 128 * set.cell_rows);
  return b;
}

// The source with every screen and object picture replaced by none: the
// same structure in a GAME.DAT of a few kilobytes, which the mutator can
// work on far faster than on one full of pixels.
std::string without_pictures(const std::string& text) {
  // Group 1 keeps the indentation, keyword and name; the quoted file and an optional position
  // after it are replaced. So screen hall "hall.png" at 0, 8 becomes screen hall none.
  static const std::regex picture(
      R"re(^(\s*(screen|condition)\s+\w+\s+)"[^"]*"(\s+at\s+-?\d+\s*,\s*-?\d+)?)re");
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) out += std::regex_replace(line, picture, "$1none") + "\n";
  return out;
}

fuzz::Folder compile_text(const std::string& name, const std::string& text, const fs::path& dir,
                          std::optional<Bytes>* texts = nullptr) {
  kit::Diagnostics diags;
  kit::GameFiles files;
  if (!kit::compile_text(name, text, dir.string(), diags, files)) {
    std::fprintf(stderr, "make_seeds: %s does not compile:\n%s", name.c_str(), diags.text().c_str());
    std::exit(1);
  }
  fuzz::Folder f;
  f.files[0] = std::make_shared<const Bytes>(files.game_dat);
  if (texts) *texts = files.game_txt;
  return f;
}

// Seeds larger than this are left out: the targets run with it as -max_len.
constexpr size_t MAX_SEED = 192 * 1024;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUT\n");
    return 2;
  }
  out_root = argv[1];
  const fs::path root = fuzz::source_dir();

  std::vector<fs::path> sources = files_in(root / "tests/games", ".vgs");
  sources.push_back(root / "games/demo/game.vgs");
  for (const fs::path& source : sources) {
    const std::string name = source.stem().string() == "game" ? "demo" : source.stem().string();
    const std::string text = read_text(source);
    const fs::path dir = source.parent_path();
    for (bool small : {false, true}) {
      fuzz::Folder folder = compile_text(source.string(), small ? without_pictures(text) : text, dir);
      const Bytes& game = *folder.files[0];
      if (game.size() > MAX_SEED || (small && without_pictures(text) == text)) continue;
      const std::string seed = small ? name + "-small" : name;
      // Only GAME.DAT of its own; the demo's other files stand in.
      Bytes packed = fuzz::pack_folder(fuzz::ALL_FILES & ~1u, {{0, game}});
      put("game_folder", seed, packed);
      put("kit_check_dump", seed, packed);
      put("commands", seed, game);
    }
    put_text("kit_source", name + ".vgs", text);
    // GAME.TXT after the byte that gives game_texts the number of screens.
    std::optional<Bytes> texts;
    compile_text(source.string(), without_pictures(text), dir, &texts);
    if (texts) {
      texts->insert(texts->begin(), uint8_t(7));
      put("game_texts", name, *texts);
    }
  }
  // Folders whose every file is given, and one without CHAR.DAT.
  const fuzz::Folder& demo = fuzz::demo_folder();
  std::vector<fuzz::Record> all;
  for (int i = 0; i < fuzz::FILE_COUNT; ++i) all.push_back({i, *demo.files[size_t(i)]});
  all[0].bytes =
      *compile_text("demo", without_pictures(read_text(root / "games/demo/game.vgs")), root / "games/demo")
           .files[0];
  put("game_folder", "demo-every-file", fuzz::pack_folder(0, all));
  put("kit_check_dump", "demo-every-file", fuzz::pack_folder(0, all));
  put("game_folder", "demo-no-letters", fuzz::pack_folder(fuzz::ALL_FILES & ~2u, {}));

  // Game files: the demo's (with the small GAME.DAT), and damaged ones: a
  // file missing, a broken card, a name that climbs out, two names alike.
  {
    const std::string card =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ifindex version=\"1.0\">\n<story>\n"
        "<identification><ifid>4D2F6A1E-7B3C-4E5D-8F9A-0B1C2D3E4F50</ifid></identification>\n"
        "<bibliographic><title>The Demo &amp; its Card</title><author>Fuzz</author></bibliographic>\n"
        "</story>\n</ifindex>\n";
    std::vector<format::PackageFile> files;
    for (const fuzz::Record& r : all) files.push_back({format::GAME_FILE_NAMES[r.file], r.bytes});
    files.push_back({format::PACKAGE_CARD_NAME, Bytes(card.begin(), card.end())});
    auto package = [](const std::string& name, const std::vector<format::PackageFile>& with) {
      Bytes zip;
      std::string error;
      if (!format::write_package(with, zip, error)) {
        std::fprintf(stderr, "make_seeds: no package %s: %s\n", name.c_str(), error.c_str());
        std::exit(1);
      }
      put("package", name, zip);
    };
    package("demo", files);
    auto changed = [&](size_t i, format::PackageFile f) {
      std::vector<format::PackageFile> c = files;
      c[i] = std::move(f);
      return c;
    };
    package("demo-no-letters", changed(1, {"CHAR.DAX", files[1].bytes}));
    package("demo-climbs-out", changed(2, {"art/../../begin.gfx", files[2].bytes}));
    package("demo-names-alike", changed(2, {"game.dat", {}}));
    const std::string broken = card.substr(0, card.find("</title>"));
    package("demo-broken-card",
            changed(files.size() - 1, {"GAME.iFiction", Bytes(broken.begin(), broken.end())}));
  }

  std::vector<fs::path> scripts = {root / "games/demo/walkthrough.keys", root / "docs/screenshots.keys"};
  for (const fs::path& test : files_in(root / "games/demo/tests", ".keys")) scripts.push_back(test);
  for (const fs::path& script : scripts) {
    if (!fs::exists(script)) continue;
    std::string text = read_text(script);
    put_text("key_script", script.stem().string(), text);
    std::vector<key_script::Item> items;
    std::string error;
    if (key_script::parse(text, script.string(), items, error))
      put_text("typed_lines", script.stem().string(), typed_bytes(items));
  }
  // Saves: the demo's own as it stands, and changes to it (saves.cpp) that
  // reach each part: the command line, an object's flags, the screen, the
  // DAC; one cut short, one checked as a fitting build, one raw header.
  {
    format::Header h{};
    const Bytes& dat = *fuzz::demo_folder().files[0];
    format::read_header({dat.data(), dat.size()}, h);
    const format::SaveLayout l = format::save_layout(h.SCR_NO, h.OBJ_NO);
    auto change = [](uint8_t how, size_t offset, uint8_t value) {
      return Bytes{how, uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16), value};
    };
    put("saves", "as-saved", {0x00});
    put("saves", "faded-in", {0x08});
    put("saves", "other-build", change(0x04, format::SH_GAME_ID, 0x07));
    put("saves", "cursor-far-out", change(0x00, l.session + format::SS_CURSOR_COLUMN, 45));
    put("saves", "another-screen", change(0x00, l.session + format::SS_CURRENT_SCREEN, 2));
    put("saves", "an-object-resident", change(0x00, l.states + 2, 0x3F));
    put("saves", "dac-out-of-range", change(0x00, l.dac + 5, 64));
    put("saves", "cut-short", change(0x10, l.video, 0));
    put("saves", "raw-header", {0x01, 'V', 'L', 'D', 'R', 'S', 'A', 'V', 'E', 0x01, 0x00, 0x30, 0x00});
  }
  put_text("key_script", "every-token",
           "# comment\nEnter Esc Backspace Tab Space Up Down Left Right Home End PgUp PgDn Ins Del\n"
           "F1 F5 F10 F12 Ctrl-X Alt-X KP0 KP9 0x1C0D \"text \\\" \\\\\" snap one wait 250\n"
           "expect \"a \\\"b\\\"\" expect-not \"c\" expect-screen 3 expect-end death expect-end victory\n");

  // A source map and a record of the three-room game, and the same map with
  // a record of another game.
  {
    kit::Diagnostics diags;
    kit::GameFiles files;
    const fs::path story = root / "tests/games/story.vgs";
    if (kit::compile_text(story.string(), read_text(story), story.parent_path().string(), diags, files)) {
      const std::string game = files.source_map.substr(files.source_map.find("game ") + 5, 16);
      put_text("coverage_files", "story",
               files.source_map + "\fveldrask-coverage 1\ngame " + game +
                   "\ncommand 1 1 2\nproc 1 94 30 2 1\nproc 1 106 31 1 1\nanswer 4 79 3 1\n");
      put_text("coverage_files", "story-other-game",
               files.source_map + "\fveldrask-coverage 1\ngame 0123456789abcdef\ncommand 1 1 2\n");
    }
  }
  put_text(
      "typed_lines", "editing",
      std::string(1, '\0') + "look\n\x80\x81\x82 take\x83\x84\x85\x86\x87\x88\nACG 1\nACF 1\nACC 2\nACS 3\n");
  // A look round in each room the walkthrough comes to (the target takes
  // the first byte modulo the number of its states, so a few too many only
  // repeat).
  for (int start = 1; start < 16; ++start)
    put_text("typed_lines", "room-" + std::to_string(start),
             std::string(1, char(start)) + "look\ninventory\n");

  for (const fs::path& dir : {root / "tests/games/art", root / "games/demo/art"})
    for (const fs::path& png : files_in(dir, ".png")) {
      std::string text = read_text(png);
      if (text.size() <= 16384)
        put("png", dir.parent_path().filename().string() + "-" + png.filename().string(),
            Bytes(text.begin(), text.end()));
    }
  put("png", "rgb8", tiny_png(SPNG_COLOR_TYPE_TRUECOLOR, 8, 5, 3));
  put("png", "rgba16", tiny_png(SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 16, 3, 2));
  put("png", "grey1", tiny_png(SPNG_COLOR_TYPE_GRAYSCALE, 1, 9, 2));
  put("png", "grey-alpha8", tiny_png(SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 8, 2, 2));
  put("png", "indexed2", tiny_png(SPNG_COLOR_TYPE_INDEXED, 2, 7, 3));

  kit::LetterSet builtin = kit::builtin_letters();
  put_text("bdf", "builtin.bdf", kit::bdf_text(builtin, "builtin"));
  for (const fs::path& dir : {root / "tests/games/art", root / "games/demo/art"})
    for (const fs::path& bdf : files_in(dir, ".bdf"))
      put_text("bdf", bdf.filename().string(), read_text(bdf));
  put("psf", "builtin.psf1", psf1(builtin));
  put("psf", "builtin.psf2", psf2(builtin));
  return 0;
}
