// veldrask-kit cover: the scaling a thumbnail gets, and what the command
// writes or refuses for a game file or a game folder.
#include "cover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "format/package.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_file;

namespace {

// A picture of w x h in which pixel (x, y) has colour at(x, y), grey levels.
kit::Image picture(uint32_t w, uint32_t h, const std::function<uint8_t(uint32_t, uint32_t)>& at) {
  kit::Image img;
  img.width = w;
  img.height = h;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) img.rgb.insert(img.rgb.end(), 3, at(x, y));
  return img;
}

uint8_t grey(const kit::Image& img, uint32_t x, uint32_t y) {
  return img.rgb[(size_t(y) * img.width + x) * 3];
}

const fs::path demo_dir{VELDRASK_DEMO_DIR};

// The built demo's files, less some, plus more (which take the place of the
// demo's own of their names, its cover among them).
std::vector<format::PackageFile> demo_files(const std::vector<format::PackageFile>& more = {},
                                            const std::string& less = "") {
  std::vector<format::PackageFile> files;
  for (const auto& e : fs::directory_iterator(demo_dir)) {
    const std::string name = e.path().filename().string();
    const bool replaced =
        std::any_of(more.begin(), more.end(), [&](const format::PackageFile& m) { return m.name == name; });
    if (name != less && !replaced && e.path().extension() != ".vsm")
      files.push_back({name, read_bytes(e.path())});
  }
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

fs::path game_file(const fs::path& path, const std::vector<format::PackageFile>& files) {
  std::vector<uint8_t> zip;
  std::string error;
  EXPECT_TRUE(format::write_package(files, zip, error)) << error;
  write_file(path, zip);
  return path;
}

// Left half black, right half white: a cover whose halves must stay apart.
std::vector<uint8_t> halves_png(uint32_t w, uint32_t h) {
  kit::Bytes px(size_t(w) * h);
  for (size_t i = 0; i < px.size(); ++i) px[i] = i % w < w / 2 ? 0 : 1;
  kit::Palette pal{};
  std::fill_n(pal.begin() + 3, 3, 255);
  return kit::png_bytes(w, h, px, pal);
}

}  // namespace

TEST(CoverScaling, TheLongSideIsTheSizeAndTheOtherKeepsItsProportion) {
  struct Case {
    uint32_t w, h, size, out_w, out_h;
  } cases[] = {
      {320, 200, 256, 256, 160}, {200, 320, 128, 80, 128}, {320, 200, 1024, 1024, 640},
      {1000, 1, 10, 10, 1},      {3, 3, 7, 7, 7},
  };
  for (const Case& c : cases) {
    const kit::Image out = kit::scaled(picture(c.w, c.h, [](uint32_t, uint32_t) { return 7; }), c.size);
    EXPECT_EQ(out.width, c.out_w) << c.w << "x" << c.h << " at " << c.size;
    EXPECT_EQ(out.height, c.out_h) << c.w << "x" << c.h << " at " << c.size;
    ASSERT_EQ(out.rgb.size(), size_t(out.width) * out.height * 3);
    EXPECT_EQ(grey(out, out.width - 1, out.height - 1), 7) << "a flat picture stays flat";
  }
}

TEST(CoverScaling, UpPixelsStayBlocksDownTheyAreAveraged) {
  // One-pixel stripes: three times larger they are three-pixel stripes,
  // not blurred; half the size they are the grey between, not one of them.
  const kit::Image stripes = picture(8, 4, [](uint32_t x, uint32_t) { return x % 2 ? 200 : 0; });
  const kit::Image up = kit::scaled(stripes, 24);
  for (uint32_t x = 0; x < 24; ++x) EXPECT_EQ(grey(up, x, 5), x / 3 % 2 ? 200 : 0) << x;
  const kit::Image down = kit::scaled(stripes, 4);
  for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(grey(down, x, 1), 100) << x;

  // At 2.5 times, a pixel's inside stays its own colour: only the output
  // pixels across an edge mix.
  const kit::Image odd = kit::scaled(stripes, 20);
  EXPECT_EQ(grey(odd, 0, 0), 0);
  EXPECT_EQ(grey(odd, 1, 0), 0);
  EXPECT_EQ(grey(odd, 2, 0), 100);
  EXPECT_EQ(grey(odd, 3, 0), 200);
  EXPECT_EQ(grey(odd, 4, 0), 200);
  EXPECT_EQ(grey(odd, 5, 0), 0);
}

TEST(Cover, AGameFileOrFolderGivesItsCoverElseItsTitlePicture) {
  TempDir tmp;
  // A game folder whose cover is there: the cover, not the title.
  const fs::path folder = tmp.path() / "game";
  fs::copy(demo_dir, folder);
  write_file(folder / format::PACKAGE_COVER_NAME, halves_png(10, 4));
  const fs::path with_cover =
      game_file(tmp.path() / "cover.veldrask", demo_files({{format::PACKAGE_COVER_NAME, halves_png(10, 4)}}));
  for (const fs::path& game : {folder, with_cover}) {
    std::ostringstream err;
    const fs::path out = tmp.path() / "out.png";
    ASSERT_EQ(kit::run_cover(game.string(), out.string(), 25, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const kit::Image img = kit::read_png(out.string());
    ASSERT_EQ(img.width, 25u) << game;
    ASSERT_EQ(img.height, 10u) << game;
    EXPECT_EQ(grey(img, 11, 5), 0) << game;
    EXPECT_EQ(grey(img, 13, 5), 255) << game;
  }

  // Without one, the title picture in the game's colours: the demo's sky
  // is not the black below it.
  const fs::path plain = game_file(tmp.path() / "plain.veldrask", demo_files({}, format::PACKAGE_COVER_NAME));
  std::ostringstream err;
  const fs::path out = tmp.path() / "title.png";
  ASSERT_EQ(kit::run_cover(plain.string(), out.string(), 320, err), 0) << err.str();
  const kit::Image title = kit::read_png(out.string());
  ASSERT_EQ(title.width, 320u);
  ASSERT_EQ(title.height, 200u);
  const uint8_t* sky = &title.rgb[(40 * 320 + 10) * 3];
  EXPECT_GT(sky[0] + sky[1] + sky[2], 0);
  const uint8_t* below = &title.rgb[(199 * 320 + 10) * 3];
  EXPECT_EQ(below[0] + below[1] + below[2], 0);
}

TEST(Cover, ARefusedGameOrOneWithNothingToShowIsOneLineAndNoFile) {
  TempDir tmp;
  write_file(tmp.path() / "notes.veldrask", std::string("not a zip"));
  fs::create_directory(tmp.path() / "empty");
  game_file(tmp.path() / "bad-cover.veldrask", demo_files({{format::PACKAGE_COVER_NAME, {1, 2, 3}}}));
  game_file(tmp.path() / "short-title.veldrask",
            demo_files({{"begin.gfx", {1, 0, 200, 0}}}, format::PACKAGE_COVER_NAME));
  struct Case {
    const char* game;
    const char* reason;
  } cases[] = {
      {"missing.veldrask", "missing.veldrask: no such file"},
      {"notes.veldrask", "notes.veldrask: not a zip file"},
      {"bad-cover.veldrask", "cover.png: not a readable PNG file"},
      {"empty", "empty: no cover, and no title picture to draw one from: it has no GAME.DAT"},
      {"short-title.veldrask",
       "short-title.veldrask: no cover, and no title picture to draw one from: its "
       "title picture is unreadable"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    const fs::path out = tmp.path() / "out.png";
    EXPECT_EQ(kit::run_cover((tmp.path() / c.game).string(), out.string(), 64, err), 1) << c.game;
    const std::string text = err.str();
    EXPECT_EQ(text.rfind("veldrask-kit cover: error: ", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_FALSE(fs::exists(out)) << c.game;
  }
}
