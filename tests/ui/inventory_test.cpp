#include <gtest/gtest.h>

#include <memory>

#include "game/engine_fixture.h"
#include "ui/ui.h"

using namespace engine_test;
using format::FLG_CARRIED;
using format::FLG_NOT_GLOBAL;
using format::FLG_RESIDENT;
using format::FLG_UNNAMED;

namespace {

struct Listed {
  int x, y;
  std::string name;
};

class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_process(); }
  // Opens the inventory over the loaded game and returns what it showed.
  Capture open_inventory(const std::vector<format::Object>& objects) {
    test_support::GameFiles files = small_game();
    files.game.objects.insert(files.game.objects.end(), objects.begin(), objects.end());
    game = std::make_unique<LoadedGame>(files);
    const Capture before = capture_now();
    const auto seen = run_stages(inventory_window, {{}, {key::ENTER}});
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(capture_now().screen, before.screen);
    EXPECT_EQ(session.text_x, 0);
    EXPECT_EQ(session.text_y, TEXT_WINDOW_TOP);
    return seen.empty() ? before : seen[0];
  }
  std::unique_ptr<LoadedGame> game;
};

void expect_listed(const Capture& c, const std::vector<Listed>& names) {
  for (const Listed& l : names) {
    EXPECT_EQ(test_support::screen_text(c.screen.data(), l.x, l.y, int(l.name.size())), l.name)
        << "at " << l.x << "," << l.y;
  }
}

// Nothing drawn from (x0, y0) to the box's inside right and bottom edges.
bool blank_from(const Capture& c, int x0, int y0) {
  for (int y = y0; y < 105; ++y)
    for (int x = x0; x < 316; ++x)
      if (c.screen[size_t(y * 320 + x)] != 0) return false;
  return true;
}

format::Object carried(const std::string& name, uint16_t more_flags = 0, int16_t screen = 0) {
  return object_on(screen, uint16_t(FLG_CARRIED | more_flags), {name, name + "X"});
}

TEST_F(InventoryTest, NothingCarriedShowsOnlyTheFrameTitleAndRules) {
  const Capture c = open_inventory({});
  EXPECT_EQ(c.screen[4 * 320 + 4], 252);
  EXPECT_EQ(c.screen[15 * 320 + 200], 252);
  EXPECT_TRUE(blank_from(c, 5, 16));
}

// Five names a column; each later column stands 5 pixels plus 8 per letter of
// the widest name so far to the right of the one before. Objects that are not
// carried, are unnamed, or whose block is not in memory are left out.
TEST_F(InventoryTest, TwelveObjectsInColumnsOfFiveFiveAndTwo) {
  const std::vector<format::Object> objects = {
      carried("LAMP"),
      carried("KEY"),
      carried("GHOST", FLG_UNNAMED),
      carried("ROPE"),
      object_on(0, 0, {"TABLE"}),
      carried("COIN"),
      carried("BREAD"),
      // Elsewhere and not global: not in memory, although the file says it is.
      carried("FAR", FLG_NOT_GLOBAL | FLG_RESIDENT, 1),
      carried("SWORD"),
      carried("MAP"),
      carried("SILVER RING"),
      carried("CUP"),
      carried("BOOK"),
      carried("APPLE"),
      carried("STONE"),
  };
  const Capture c = open_inventory(objects);
  const int col2 = 5 + 5 * 8 + 5, col3 = col2 + 11 * 8 + 5;
  expect_listed(c, {{5, 20, "LAMP"},
                    {5, 34, "KEY"},
                    {5, 48, "ROPE"},
                    {5, 62, "COIN"},
                    {5, 76, "BREAD"},
                    {col2, 20, "SWORD"},
                    {col2, 34, "MAP"},
                    {col2, 48, "SILVER RING"},
                    {col2, 62, "CUP"},
                    {col2, 76, "BOOK"},
                    {col3, 20, "APPLE"},
                    {col3, 34, "STONE"}});
  EXPECT_TRUE(blank_from(c, 5, 90));
  EXPECT_TRUE(blank_from(c, col3, 48));
  EXPECT_TRUE(blank_from(c, col3 + 5 * 8, 16));
}

// The second column of 30-letter names starts at x 250, where only 8 letters
// fit; the third would start past 302, so the listing stops.
TEST_F(InventoryTest, LongNamesAreCutAndTheListingStopsAtTheRightEdge) {
  std::vector<format::Object> objects;
  for (int i = 0; i < 11; ++i) objects.push_back(carried(std::string(30, char('A' + i))));
  const Capture c = open_inventory(objects);
  for (int i = 0; i < 5; ++i) expect_listed(c, {{5, 20 + 14 * i, std::string(30, char('A' + i))}});
  for (int i = 5; i < 10; ++i) expect_listed(c, {{250, 20 + 14 * (i - 5), std::string(8, char('A' + i))}});
  EXPECT_TRUE(blank_from(c, 250 + 8 * 8, 16));
  EXPECT_TRUE(blank_from(c, 5, 90));
}

}  // namespace
