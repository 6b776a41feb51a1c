// A game in its own words: GAME.TXT, written by the kit from the game's
// source, replaces every text of the engine that a player meets, adds an
// opening text and one for each screen, and rewrites typed lines; a file
// that breaks a rule stops the start with one message.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

// Reads a box or picture text row by row, so that a test can name each row on its own. The
// position is in pixels and a row is 13 pixels high: four rows from y 80 are read at 80, 93, 106
// and 119. A row with nothing drawn in it comes back as an empty string, which lets callers ask
// for more rows than the text has and so check that nothing else stands below it.
std::vector<std::string> rows(const Letters& letters, const Image& screen, int x, int y, int count,
                              int cells) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(letters.text(screen, x, y + 13 * i, cells));
  return out;
}

}  // namespace

TEST(Texts, EveryTextThePlayerMeetsIsTheGames) {
  Game game("texts");
  Player player(game);
  const Replay r = player.play_file(games_dir() / "texts.keys", "--random 0");
  // The snaps read below come from this one replay, so a replay that fails ends the test here.
  ASSERT_EQ(r.status, 0) << r.err;
  const Letters& letters = game.letters();

  // The size is asserted before the first element is used. The mixed case of this title also tells
  // it apart from the capitals drawn on the title screen, which are checked next.
  const std::vector<Event> titles = only(r.trace, "title");
  ASSERT_EQ(titles.size(), 2u) << "once for each game started";
  EXPECT_EQ(titles[0].str("text"), "The Test Hall");

  // The leading blanks are compared too, so this checks the column as well as the words: 13
  // letters in a row of 40 cells leave 27, and 13 of those stand on the left.
  EXPECT_EQ(letters.text(r.snap("title"), 0, 0), "             THE TEST HALL");
  EXPECT_EQ(letters.text(r.snap("title_again"), 0, 0), "             THE TEST HALL");
  // The width asked for is that of the box, 24 letters here and 32 for the credits, the same
  // limits that the messages of the last test give.
  EXPECT_THAT(rows(letters, r.snap("title_help"), 68, 80, 4, 24),
              ElementsAre("Up, Down, Enter.", "", "", ""));
  EXPECT_THAT(rows(letters, r.snap("credits"), 32, 42, 5, 32),
              ElementsAre("THE TEST HALL", "", "Words and pictures", "by the tests", ""));

  // The whole window is compared, so the order counts: first the opening text, broken over two
  // rows, then the entry text of the hall. Together they take three of the six rows above the
  // command line.
  EXPECT_EQ(
      window_text(letters, r.snap("start")),
      "Welcome to the test hall. Type LOOK to\nlook around.\nThe hall: bare walls, a lamp and a door.\n");
  // The window keeps each line as it was typed; that it was rewritten shows only in the answer
  // below it.
  EXPECT_THAT(window_text(letters, r.snap("aliases")),
              HasSubstr("l.\nA bare hall with a door to the north.\nlook at the lamp\nAn oil lamp.\n"
                        "take a lamp\nTaken.\n"))
      << "L and a full stop; articles in front of names";
  EXPECT_EQ(letters.text(r.snap("inventory"), 5, 20, 10), "LAMP") << "the first name, not an article form";

  // The line break in front of the i makes it a whole typed line and not the end of a longer one.
  EXPECT_THAT(window_text(letters, r.snap("empty")), EndsWith("\ni\nType something, then Enter.\n"));
  // Three typed lines and their three answers fill the six rows, so the window can be compared
  // whole. The refusal is the first of its group because the replay runs with --random 0.
  EXPECT_EQ(window_text(letters, r.snap("replies")),
            "frob\nThere is no verb in 'FROB'.\nlook\n"
            "A bare hall with a door to the north.\ntake around\nYou cannot TAKE AROUND here.\n")
      << "LOOK alone is LOOK AROUND; the replies quote the line without its trailing space";

  EXPECT_THAT(rows(letters, r.snap("help"), 32, 42, 5, 32),
              ElementsAre("Type a verb and a thing,", "then Enter.", "", "I or F5: what you carry", ""));
  EXPECT_EQ(letters.text(r.snap("options_help"), 68, 80, 24), "Up, Down and Enter");
  EXPECT_EQ(letters.text(r.snap("dialog_help"), 32, 68, 33), "A digit key answers.");

  // The typed n brings the same entry text as "go door" does in a later test.
  EXPECT_THAT(window_text(letters, r.snap("garden")), HasSubstr("\nn\nA green garden with a gate.\n"));
  EXPECT_THAT(rows(letters, r.snap("exit"), 90, 55, 3, 17), ElementsAre("Leave the hall?", "", "    Y or N"));
  // (window_text leaves out the empty row of the command line above the nag)
  EXPECT_THAT(window_text(letters, r.snap("nag")), EndsWith("quit\nEasy on the keys.\n"));

  const Image victory = r.snap("victory");
  EXPECT_THAT(rows(letters, victory, 0, 0, 4, 40),
              ElementsAre("You walk out through the gate.", "", "   THE END", ""));
}

// The replies of a group are chosen by the random word, as the engine's are.
TEST(Texts, TheRandomWordPicksAReplyOfTheGroup) {
  Game game("texts");
  Player player(game);
  // The first entry spells out std::pair because the loop takes its element type from it; the bare
  // braces of the second are then converted to that type.
  for (const auto& [random, reply] :
       {std::pair{0, "You cannot TAKE AROUND here."}, {1, "No: TAKE AROUND."}}) {
    const Replay r = player.play("Enter \"take around\" Enter", "--random " + std::to_string(random));
    EXPECT_EQ(r.status, 3);
    EXPECT_THAT(window_text(game.letters(), r.final_screen()), EndsWith(std::string(reply) + "\n"));
  }
}

// Reloading the screen one is on is no arrival: no entry text.
TEST(Texts, OnlyArrivingOnAScreenPrintsItsText) {
  Game game("texts");
  Player player(game);
  const Replay r = player.play("Enter \"look door\" Enter \"go door\" Enter");
  EXPECT_EQ(r.status, 3);
  // The end of the hall's text comes from the start of the game. Nothing stands between the two
  // typed lines, so "look door" printed no entry text, while "go door" printed the garden's.
  EXPECT_THAT(window_text(game.letters(), r.final_screen()),
              EndsWith("a door.\nlook door\ngo door\nA green garden with a gate.\n"));
}

TEST(Texts, AFileThatBreaksARuleStopsTheStartWithOneMessage) {
  Game game("texts");
  Player player(game);
  // The file is the whole of GAME.TXT and the message the whole output. Line numbers count
  // comments and blank lines, and cases with too many letters or rows go one past the limit. An
  // opening text of three rows and an entry text of four each fit in six, but make seven together.
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"title: ONE|TWO\n", "GAME.TXT:1: 'title' is one row; a '|' starts a second\n"},
      {"# a comment\n\nwindow: "
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890X\n",
       "GAME.TXT:3: a row of 'window' has 81 letters; a window title holds 80\n"},
      {"exit_question: A\n| B\n| C\n| D\n",
       "GAME.TXT:4: 'exit_question' has more than 3 rows; its box holds 3\n"},
      {"help_options: 1234567890123456789012345\n",
       "GAME.TXT:1: a row of 'help_options' has 25 letters; its box holds 24\n"},
      {"victory: 12345678901234567890123456789012345678901\n",
       "GAME.TXT:1: a row of 'victory' has 41 letters; the screen holds 40\n"},
      {"intro: 1|2|3|4|5|6|7\n",
       "GAME.TXT:1: 'intro' has more than 6 rows; the text window above the command line holds 6\n"},
      {"intro: 1|2|3\nenter 0: 4|5|6|7\n",
       "GAME.TXT:2: the intro and the entry text of screen 0 have 7 rows together; the text window shows 6 "
       "above the command line\n"},
      {"refusal: It costs 5\xE2\x82\xAC\n",
       "GAME.TXT:1: byte 0xE2 is no letter (the letter set has ' ' to 'z'; the file is plain ASCII)\n"},
      {"nag: Stop {line}\n",
       "GAME.TXT:1: {line} stands only in the replies to a typed line (empty_line, no_verb, no_object, "
       "bad_second, refusal)\n"},
      {"nag: ~~~\n", "GAME.TXT:1: the letter set has no '~' (it has ' ' to 'z')\n"},
      {"title: A\ntitle: B\n", "GAME.TXT:2: title is given twice (first on line 1)\n"},
      {"titel: A\n",
       "GAME.TXT:1: unknown name 'titel' (the names are in docs/texts.md: title, window, intro, "
       "victory, ...)\n"},
      {"Just a line\n", "GAME.TXT:1: a line is 'name: text', as in 'title: MY GAME'; this one has no ':'\n"},
      {"\n  | a row\n",
       "GAME.TXT:2: a '|' row continues the text of the line above, and the line above has none\n"},
      {"enter 2: Nowhere\n", "GAME.TXT:1: enter 2: the game has no screen 2 (its screens are 0 to 1)\n"},
      {"enter x: Nowhere\n", "GAME.TXT:1: 'enter' is followed by a screen number, as in 'enter 2: ...'\n"},
      {"end 6: REST\n", "GAME.TXT:1: end 6: the end pictures are numbered 1 to 5\n"},
      {"end 0: REST\n", "GAME.TXT:1: end 0: the end pictures are numbered 1 to 5\n"},
      {"end: REST\n",
       "GAME.TXT:1: unknown name 'end' (the names are in docs/texts.md: title, window, intro, victory, "
       "...)\n"},
      {"end 2: A\nend 2: B\n", "GAME.TXT:2: end 2 is given twice (first on line 1)\n"},
      {"end 3: 1|2|3|4|5\n", "GAME.TXT:1: 'end 3' has more than 4 rows; an end picture's text holds 4\n"},
      {"credits: 123456789012345678901234567890123\n",
       "GAME.TXT:1: a row of 'credits' has 33 letters; its box holds 32\n"},
      {"alias: L\n",
       "GAME.TXT:1: an alias is 'LINE = LINE' or 'LINE = {KEY}', as in 'alias: N = GO NORTH'\n"},
      {"alias: l = look\nalias: L  = LOOK AROUND\n",
       "GAME.TXT:2: an alias for 'L' is given twice (first on line 1)\n"},
      {"alias: S = {F7}\n",
       "GAME.TXT:1: an alias cannot stand for the key {F7}; the keys are {Esc}, {F1} to {F5} and {F10}\n"},
      {"alias: = LOOK\n", "GAME.TXT:1: the line an alias replaces is empty\n"},
      {"alias: X = 1234567890123456789012345678901234567890\n",
       "GAME.TXT:1: the line an alias stands for has 40 letters; a typed line holds at most 39\n"},
      {"drop_full_stop: maybe\n", "GAME.TXT:1: drop_full_stop is 'yes' or 'no'\n"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the file of the one before, so the cases do not depend on their order.
    write_file(game.dir() / "GAME.TXT", c.file);
    const Replay r = player.play("Enter");
    EXPECT_EQ(r.status, 1) << c.file;
    // Comparing the output for equality also proves that no second message follows the first.
    EXPECT_EQ(r.out, c.message) << c.file;
    // Taking the last event of an empty trace would be undefined, so the test ends here if there
    // is none.
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back().num("code"), 1);
  }
  // Too large a file is refused whole.
  write_file(game.dir() / "GAME.TXT", std::string(70000, '#'));
  // A line that starts with # is a comment, so only the size of these 70,000 bytes can be refused;
  // the message names no line.
  EXPECT_EQ(player.play("Enter").out, "GAME.TXT: the file is larger than 65,535 bytes\n");
}
