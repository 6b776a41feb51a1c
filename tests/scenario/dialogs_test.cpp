// A dialog as the player holds it: text, procedures, numbered answers, the
// keys that mean nothing, the pop-ups it serves while it waits, inline and
// shared sub-dialogs, and a victory at the end of one path.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::HasSubstr;

TEST(Dialogs, AnswersLeadThroughSubDialogsWhileThePopUpsStayAtHand) {
  Game game("dialogs");
  Player player(game);
  const Replay r = player.play_file(games_dir() / "dialogs.keys", "--random 0");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OBJ: 1, Cond: 1\n") << "the wrong answer made the wizard angry";
  const Letters& letters = game.letters();

  EXPECT_THAT(window_text(letters, r.snap("talk")),
              HasSubstr("talk to wizard\n'Who disturbs me?' asks the wizard.\nHe looks up from his book.\n"
                        "1)A traveller.\n2)  Nobody.\n"));
  // 3 and 0 are no answers here: a wrong-key tone each, nothing else.
  for (int mark : {1, 2}) {
    const std::vector<Event> tones = only(before_mark(r.trace, mark), "tone");
    ASSERT_EQ(tones.size(), 1u) << mark;
    EXPECT_EQ(tones[0].num("hz"), 300);
    EXPECT_EQ(tones[0].num("ms"), 50);
  }
  EXPECT_EQ(count(before_mark(r.trace, 3), "tone"), 0u) << "Esc opens the options menu";

  const Image options = r.snap("options");
  EXPECT_EQ(letters.text(options, 100, 69, 1), "*");
  const char* const items[] = {"RETURN TO GAME", "LOAD GAME", "SAVE GAME", "CREDITS", "EXIT GAME"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(letters.text(options, 115, 69 + 13 * i, 16), items[i]);

  const Image help = r.snap("help");
  const char* const rows[] = {"1 - 9              :Select Answer", "F1                 :Help",
                              "F4, ESC            :Options",       "F5                 :Inventory",
                              "F10,Ctrl-X,Alt-X...:Exit",          ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(letters.text(help, 32, 68 + 13 * i, 33), rows[i]);

  // Nothing is carried: the inventory is its title and rules only. The
  // rules cross the title's lower rows.
  const Image inventory = r.snap("inventory");
  EXPECT_EQ(letters.text(inventory, 115, 5, 11, 9), "*INVENTORY*");
  EXPECT_EQ(letters.text(inventory, 5, 20, 38), "");
  EXPECT_EQ(inventory.at(4, 14), 252);
  EXPECT_EQ(inventory.at(316, 15), 252);

  struct Case {
    const char* snap;
    const char* window;
  } cases[] = {
      // The dialog waited through the pop-ups and took the 1 as the answer.
      {"riddle",
       "1)A traveller.\n2)  Nobody.\nWhat walks on four legs in the morning?\n1)A man.\n2)A dog.\n3)I don't "
       "know.\n"},
      {"wrong", "Wrong!\nThe wizard's eyes burn with a cold blue\nfire that fills the room.\n"},
      {"farewell", "3)I don't know.\nThe wizard nods and turns away.\n"},
      {"farewell_again", "2)  Nobody.\nThe wizard nods and turns away.\n"},
  };
  for (const Case& c : cases)
    EXPECT_THAT(window_text(letters, r.snap(c.snap)), HasSubstr(c.window)) << c.snap;

  const Image victory = r.snap("victory");
  EXPECT_EQ(letters.text(victory, 0, 0), "*GREAT*, you finally persuaded the");
  EXPECT_EQ(letters.text(victory, 0, 39), " YOU ARE FREE AT LAST");
  EXPECT_EQ(window_text(letters, r.snap("title")), "*   START GAME\n    LOAD GAME\n    CREDITS\n    QUIT\n");
}
