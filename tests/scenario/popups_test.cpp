// The pop-up windows and the title menu as the player uses them: each box
// shows its texts, answers its keys, and leaves the screen as it found it;
// the only way out is a confirmed exit, with status 0.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::ElementsAre;

namespace {

size_t tones(const Replay& r, int mark) { return count(before_mark(r.trace, mark), "tone"); }

void expect_confirmed_exit(const Replay& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  ASSERT_GE(r.trace.size(), 2u);
  EXPECT_EQ(r.trace[r.trace.size() - 2].ev, "mode");
  EXPECT_EQ(r.trace[r.trace.size() - 2].num("mode"), 3) << "back in text mode";
  EXPECT_EQ(r.trace.back().num("code"), 0);
}

// count rows of cells letters from (x, y), step pixels apart.
std::vector<std::string> rows(const Letters& letters, const Image& screen, int x, int y, int count, int cells,
                              int step = 13) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(letters.text(screen, x, y + step * i, cells));
  return out;
}

}  // namespace

TEST(PopUps, EveryBoxAnswersItsKeysAndLeavesTheScreenAsItWas) {
  Game game("screens");
  Player player(game);
  const Replay r = player.play(
      "Enter snap before\n"
      "F5 snap inventory Space wait 1 snap after_inventory\n"
      "F1 snap help \"x\" wait 2          # any key closes a help box\n"
      "Esc snap options Up snap exit_item Down snap wrapped\n"
      "F4 wait 3                         # no meaning in the menu\n"
      "Up Enter snap confirm\n"
      "F10 Enter \"q\" wait 4 \"n\" snap declined\n"
      "Up Enter snap credits Space wait 5 snap after_credits\n"
      "Esc snap closed\n"
      "Esc Down Down Enter snap menu_save Esc   # SAVE GAME: the menu makes way for the save box\n"
      "F2 snap f2 Esc F3 wait 6                 # and F2 opens it too; F3 without a save beeps\n"
      "\"go door\" Enter F5 snap inventory_garden Space\n"
      "Ctrl-X \"N\" Alt-X Esc\n"
      "F10 \"Y\"\n");
  expect_confirmed_exit(r);
  const Letters& letters = game.letters();
  const Image before = r.snap("before");

  // Carried objects by their first names; the rules cross the title's lower
  // rows. The map is not global: in the garden only the key is listed.
  const Image inventory = r.snap("inventory");
  EXPECT_EQ(letters.text(inventory, 115, 5, 11, 9), "*INVENTORY*");
  EXPECT_THAT(rows(letters, inventory, 5, 20, 3, 38, 14), ElementsAre("KEY", "MAP", ""));
  EXPECT_THAT(rows(letters, r.snap("inventory_garden"), 5, 20, 2, 38, 14), ElementsAre("KEY", ""));
  EXPECT_EQ(r.snap("after_inventory").index, before.index);

  EXPECT_THAT(rows(letters, r.snap("help"), 32, 42, 9, 32),
              ElementsAre("F1                 :Help", "F2, F7 :Save      F3, F8 :Load",
                          "F9, Ctrl-Z :Undo  F5 :Inventory", "F4, ESC            :Options",
                          "F10,Ctrl-X,Alt-X...:Exit", "Cursors Up/Down    :Doskey",
                          "Home,End,Cursor L/R,Ins,Del:Edit", "Typed: SAVE, LOAD or RESTORE,",
                          "  UNDO, RESTART, QUIT or Q"));
  EXPECT_EQ(tones(r, 2), 0u);

  // The marker of the options menu wraps both ways; F4 beeps inside it.
  const auto marker_row = [&](const char* snap) {
    const Image screen = r.snap(snap);
    int found = -1;
    for (int i = 0; i < 5; ++i)
      if (letters.text(screen, 100, 69 + 13 * i, 1) == "*") found = i;
    return found;
  };
  EXPECT_EQ(marker_row("options"), 0);
  EXPECT_EQ(marker_row("exit_item"), 4);
  EXPECT_EQ(marker_row("wrapped"), 0);
  EXPECT_EQ(tones(r, 3), 1u);
  EXPECT_THAT(rows(letters, r.snap("options"), 115, 69, 5, 16),
              ElementsAre("RETURN TO GAME", "LOAD GAME", "SAVE GAME", "CREDITS", "EXIT GAME"));

  // The exit confirmation ignores every key but Y, N and Esc, silently; N
  // returns to the menu with the marker still on EXIT GAME.
  EXPECT_THAT(rows(letters, r.snap("confirm"), 90, 55, 3, 17),
              ElementsAre(" Are you sure you", "   wanna exit?", "      Y/N"));
  EXPECT_EQ(tones(r, 4), 0u);
  EXPECT_EQ(marker_row("declined"), 4);
  // CREDITS shows its box until a key, then the menu is as it was.
  EXPECT_THAT(rows(letters, r.snap("credits"), 32, 42, 4, 32),
              ElementsAre("VELDRASK", "", "The Veldrask engine", "version " VELDRASK_VERSION));
  EXPECT_EQ(tones(r, 5), 0u);
  EXPECT_EQ(marker_row("after_credits"), 3);
  EXPECT_EQ(r.snap("closed").index, before.index);

  for (const char* snap : {"menu_save", "f2"}) {
    const Image saving = r.snap(snap);
    EXPECT_EQ(letters.text(saving, 22, 178, 16), "1-9, ENTER: SAVE") << snap;
    EXPECT_NE(saving.at(250, 139), 249) << snap << ": the menu's frame is gone";
  }
  EXPECT_EQ(tones(r, 6), 1u);
}

TEST(PopUps, TheTitleMenuWrapsHelpsAndLeavesOnlyThroughTheConfirmation) {
  Game game("words");
  Player player(game);
  const Replay r = player.play(
      "Up snap quit Down snap start\n"
      "F1 snap help Space\n"
      "\"x\" wait 1\n"
      "Esc snap confirm \"n\" wait 2 snap declined   # Esc asks to exit here\n"
      "Down Enter snap no_save                      # LOAD GAME without a save says so\n"
      "Down Enter snap credits Space snap unchanged # CREDITS: a box until a key\n"
      "Down Enter \"Y\"                               # QUIT\n");
  expect_confirmed_exit(r);
  const Letters& letters = game.letters();
  EXPECT_EQ(letters.window(r.snap("quit"))[5], "*   QUIT");
  EXPECT_EQ(letters.window(r.snap("start"))[2], "*   START GAME");
  EXPECT_THAT(rows(letters, r.snap("help"), 68, 80, 4, 23),
              ElementsAre("Cursor Up:    Move Up", "Cursor Down:  Move Down", "Enter:        Select",
                          "F1:           Help"));
  EXPECT_EQ(tones(r, 1), 1u) << "a letter has no meaning in the title menu";
  EXPECT_THAT(rows(letters, r.snap("confirm"), 90, 55, 3, 17),
              ElementsAre(" Are you sure you", "   wanna exit?", "      Y/N"));
  EXPECT_EQ(tones(r, 2), 0u);
  EXPECT_EQ(r.snap("declined").index, r.snap("start").index);
  EXPECT_EQ(window_text(letters, r.snap("no_save")),
            "    START GAME\n*   LOAD GAME\n    CREDITS\n    QUIT\n    NO SAVED GAME TO LOAD\n");
  // A game without credits of its own: its title and the engine.
  EXPECT_THAT(rows(letters, r.snap("credits"), 32, 42, 5, 32),
              ElementsAre("VELDRASK", "", "The Veldrask engine", "version " VELDRASK_VERSION, ""));
  EXPECT_EQ(window_text(letters, r.snap("unchanged")),
            "    START GAME\n    LOAD GAME\n*   CREDITS\n    QUIT\n    NO SAVED GAME TO LOAD\n");
  EXPECT_EQ(count(r.trace, "open"), 4u)
      << "GAME.DAT, CHAR.DAT, game.iFiction, begin.gfx: no game was started";
}
