// The demo played in a real window from its title to a confirmed exit, the
// same for every build of the player: the title shows, START GAME fades in
// the first room, a command is typed, the inventory opens and closes, and
// F10 Y leaves. Judged by how bright the window is, so that new art does
// not break it.
#pragma once

#include <gtest/gtest.h>
#include <spng.h>

#include <thread>

#include "e2e/x_window.h"

namespace e2e {

// Mean brightness (0..255) of a PNG screenshot, -1 when it cannot be read.
inline double brightness(const fs::path& png) {
  const std::string file = test_support::read_file(png);
  spng_ctx* ctx = spng_ctx_new(0);
  double mean = -1;
  size_t size = 0;
  if (ctx && spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0 && size > 0) {
    std::vector<uint8_t> px(size);
    if (spng_decode_image(ctx, px.data(), size, SPNG_FMT_RGBA8, 0) == 0) {
      double sum = 0;
      for (size_t i = 0; i < size; i += 4) sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
      mean = sum / double(size / 4);
    }
  }
  spng_ctx_free(ctx);
  return mean;
}

// Waits until the window shows a picture that passes the test, and returns
// its brightness (or the last one seen).
template <class Test>
double shot_until(Desktop& desktop, const fs::path& png, Test ok, std::chrono::milliseconds limit) {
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

// Plays the demo on a desktop whose window has been found; scratch takes the
// screenshots. The player's exit status, or -1 when it did not end.
inline int play_title_to_exit(Desktop& desktop, const fs::path& scratch) {
  // the title: the keep under the moon and the menu
  double title = shot_until(
      desktop, scratch / "title.png", [](double b) { return b > 4; }, 60s);
  EXPECT_GT(title, 4) << "the title screen stays black";

  // START GAME: the title fades out and the cell fades in, lighter than the
  // night sky of the title
  desktop.keys("key Return");
  double cell = shot_until(
      desktop, scratch / "cell.png", [&](double b) { return b > title * 1.3; }, 60s);
  EXPECT_GT(cell, title * 1.3) << "the first screen did not appear (brightness " << cell << ")";

  desktop.keys("type --delay 40 'look around'");
  desktop.keys("key Return");
  desktop.keys("key F5");  // the inventory...
  std::this_thread::sleep_for(300ms);
  desktop.keys("key Escape");  // ...closes on any key
  std::this_thread::sleep_for(300ms);
  desktop.keys("key F10");  // leave: the exit confirmation
  std::this_thread::sleep_for(300ms);
  desktop.keys("key y");
  return desktop.wait_exit();
}

}  // namespace e2e
