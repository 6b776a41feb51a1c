// Conditionals as the player meets them: an else whose branch changes what
// it tested runs exactly one branch, else-if chains, flag tests of the three
// kinds and an and-chain.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::HasSubstr;

TEST(Conditionals, ExactlyOneBranchRunsAndSeesTheStateAsItIs) {
  Game game("conditionals");
  Player player(game);
  const Replay r = player.play_file(games_dir() / "conditionals.keys");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OBJ: 1, Flags: 257\nOBJ: 1, Cond: 0\n") << "seen | resident, and the lever up";
  struct Case {
    const char* snap;
    const char* window;
  } cases[] = {
      {"first", "Clean.\nSeen bit clear.\nlook lever\nIt is up.\npush lever\nDown.\n"},
      {"pushed", "look lever\nIt is down.\npush lever\nUp.\nlook lever\nIt is up.\n"},
      {"pulled", "pull lever\nFirst time.\npull lever\nSeen before.\ntest lever\nStuck or seen.\n"},
  };
  for (const Case& c : cases)
    EXPECT_THAT(window_text(game.letters(), r.snap(c.snap)), HasSubstr(c.window)) << c.snap;
}
