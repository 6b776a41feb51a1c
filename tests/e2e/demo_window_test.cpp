// The demo in a real window: its title, its first room after START GAME,
// a command, the inventory and a confirmed exit, judged by how bright the
// window is, so that new art does not break the test.
#include <gtest/gtest.h>
#include <spng.h>

#include "demo/demo_support.h"
#include "e2e/x_window.h"

using namespace demo_test;
using namespace std::chrono_literals;

namespace {

// The RGBA pixels of a PNG screenshot; empty when it cannot be read.
std::vector<uint8_t> rgba(const fs::path& png) {
  const std::string file = read_file(png);
  std::vector<uint8_t> px;
  spng_ctx* ctx = spng_ctx_new(0);
  size_t size = 0;
  if (ctx && spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0 && size > 0) {
    px.resize(size);
    if (spng_decode_image(ctx, px.data(), size, SPNG_FMT_RGBA8, 0) != 0) px.clear();
  }
  spng_ctx_free(ctx);
  return px;
}

// Mean brightness (0..255) of a PNG screenshot, -1 when it cannot be read.
double brightness(const fs::path& png) {
  const std::vector<uint8_t> px = rgba(png);
  if (px.empty()) return -1;
  double sum = 0;
  for (size_t i = 0; i < px.size(); i += 4) sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
  return sum / double(px.size() / 4);
}

// Waits until the window shows a picture that passes the test, and returns
// its brightness (or the last one seen).
template <class Test>
double shot_until(e2e::Desktop& desktop, const fs::path& png, Test ok, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  double b = -1;
  while (std::chrono::steady_clock::now() < end) {
    desktop.shot(png);
    b = brightness(png);
    if (ok(b)) {
      // let a fade that is still under way finish, then take the final look
      std::this_thread::sleep_for(1500ms);
      desktop.shot(png);
      return brightness(png);
    }
    std::this_thread::sleep_for(200ms);
  }
  return b;
}

// Played, saved with F7, left; started again, the title's LOAD GAME brings
// the game back as it was.
TEST(DemoWindow, StartsPlaysSavesLeavesAndLoadsAgainInARealWindow) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";

  TempDir tmp;
  e2e::Desktop desktop(demo_dir, tmp.path());
  ASSERT_TRUE(desktop.ready()) << "Xvfb or veldrask did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window()) << "no window titled Veldrask\n" << desktop.log();

  // the title: the keep under the moon and the menu
  double title = shot_until(
      desktop, tmp.path() / "title.png", [](double b) { return b > 4; }, 60s);
  EXPECT_GT(title, 4) << "the title screen stays black";

  // START GAME: the title fades out and the cell fades in, lighter than the
  // night sky of the title
  desktop.keys("key Return");
  double cell = shot_until(
      desktop, tmp.path() / "cell.png", [&](double b) { return b > title * 1.3; }, 60s);
  EXPECT_GT(cell, title * 1.3) << "the first screen did not appear (brightness " << cell << ")";

  desktop.keys("type --delay 40 'look around'");
  desktop.keys("key Return");
  desktop.keys("key F5");  // the inventory...
  std::this_thread::sleep_for(300ms);
  desktop.keys("key Escape");  // ...closes on any key
  std::this_thread::sleep_for(1000ms);
  desktop.shot(tmp.path() / "played.png");
  desktop.keys("key F7");  // the slots
  std::this_thread::sleep_for(300ms);
  desktop.keys("key 1");  // saved, a moment's confirmation, and back
  std::this_thread::sleep_for(1500ms);
  desktop.keys("key F10");  // leave: the exit confirmation
  std::this_thread::sleep_for(300ms);
  desktop.keys("key y");
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();

  // The saves are in the scratch folder's data folder, which the next start shares.
  e2e::Desktop again(demo_dir, tmp.path());
  ASSERT_TRUE(again.ready() && again.find_window()) << again.log();
  shot_until(
      again, tmp.path() / "title.png", [](double b) { return b > 4; }, 60s);
  again.keys("key Down");
  again.keys("key Return");  // LOAD GAME
  std::this_thread::sleep_for(300ms);
  again.keys("key 1");
  const std::vector<uint8_t> played = rgba(tmp.path() / "played.png");
  ASSERT_FALSE(played.empty());
  const fs::path loaded = tmp.path() / "loaded.png";
  shot_until(
      again, loaded, [&](double) { return rgba(loaded) == played; }, 30s);
  EXPECT_TRUE(rgba(loaded) == played) << "the loaded game does not look as it was saved";
  again.keys("key F10");
  std::this_thread::sleep_for(300ms);
  again.keys("key y");
  EXPECT_EQ(again.wait_exit(), 0) << again.log();
}

}  // namespace
