// The title, the first screen, and what the player's sentences get: the
// parser's readings of synonyms, longest matches and two-part verbs, and
// the replies to lines it cannot use.
#include <gmock/gmock.h>

#include "scenario/scenario.h"

using namespace scenario;
using ::testing::HasSubstr;

TEST(Words, TitleThenScreenZeroThenTheSentencesTheParserReads) {
  Game game("words");
  Player player(game);
  const Replay r = player.play_file(games_dir() / "words.keys");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OBJ: 5, Flags: 3\n") << "ACF reports on standard output";
  const Letters& letters = game.letters();

  const Image title = r.snap("title");
  EXPECT_EQ(letters.text(title, 0, 0), "       VELDRASK");
  EXPECT_EQ(window_text(letters, title), "*   START GAME\n    LOAD GAME\n    CREDITS\n    QUIT\n");

  // START GAME fades the title out, and screen 0 fades in without a second
  // fade-out; then the room stands there, lamp and all, over an empty window.
  const std::vector<Event> start = before_mark(r.trace, 1);
  EXPECT_EQ(count(start, "dac"), 128u);
  const Image screen0 = r.snap("screen0");
  EXPECT_EQ(differing_pixels(screen0, art("hall.png"), 0, 0), 16 * 24) << "all but the lamp's rectangle";
  EXPECT_EQ(differing_pixels(screen0, art("lamp_on.png"), 100, 40), 0);
  EXPECT_EQ(window_text(letters, screen0), "");

  struct Case {
    const char* snap;
    const char* window;
  } cases[] = {
      {"synonyms", "look lamp\nLOOK LAMP\nl lantern\nLOOK LAMP\nexamine  Oil  lamp\nLOOK LAMP\n"},
      {"longest", "look at lamp\nLOOK AT LAMP\nlook red box\nLOOK RED BOX\nlook box\nLOOK BOX\n"},
      {"two_part",
       "give lamp\nGIVE LAMP\ngive lamp to man\nGIVE LAMP TO MAN\nhand lantern to old man\nGIVE LAMP TO "
       "MAN\n"},
      {"more",
       "put lamp in box at once\nPUT LAMP IN BOX\npick up lamp\nTAKE LAMP\nlook coin\nLOOK COIN (carried)\n"},
  };
  for (const Case& c : cases)
    EXPECT_THAT(window_text(letters, r.snap(c.snap)), HasSubstr(c.window)) << c.snap;

  // The confirmed exit goes back to text mode and ends with status 0.
  ASSERT_GE(r.trace.size(), 2u);
  EXPECT_EQ(r.trace[r.trace.size() - 2].ev, "mode");
  EXPECT_EQ(r.trace[r.trace.size() - 2].num("mode"), 3);
  EXPECT_EQ(r.trace.back().ev, "exit");
  EXPECT_EQ(r.trace.back().num("code"), 0);
}

TEST(Words, LinesThatDoNotMakeACommandGetAReplyChosenByTheRandomWord) {
  Game game("words");
  Player player(game);
  struct Case {
    const char* line;
    int random;
    const char* reply;
  } cases[] = {
      {"", 0, "Well, write something!"},
      {"", 6, "Hey dont just press enter!"},
      {"   ", 2, "Seriously??? :-))"},
      {"frob lamp", 0, "Sorry these verbs not allowed here!"},
      {"frob lamp", 13, "Sorry i can't understand"},
      {"acf 1", 3, "Whaaaaat????"},  // the debug commands are capitals only
      {"look", 0, "What exactly is the second word?"},
      {"look ghost", 1, "What is this man?"},  // unnamed
      {"put in box", 4, "This object is is...what is it?"},
      {"give lamp for man", 0, "What command was that?"},
      {"give lamp for man", 5, "Well, rewrite it..."},
      {"take  man", 0, "'TAKE MAN ' not available"},
      {"give man", 1, "You can't do that here"},
      {"take man", 2, "No way man...no way!"},
      {"put lamp in man", 3, "Don't even try it"},
      {"take man", 4, "You cant TAKE MAN"},
  };
  for (const Case& c : cases) {
    const Replay r =
        player.play(std::string("Enter \"") + c.line + "\" Enter", "--random " + std::to_string(c.random));
    EXPECT_EQ(r.status, 3) << "the script ends while the game waits";
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> rows = game.letters().window(r.final_screen());
    EXPECT_EQ(rows[0], std::string(c.line).find_first_not_of(' ') == std::string::npos ? "" : c.line)
        << c.line;
    EXPECT_EQ(rows[1], c.reply) << c.line << " with random " << c.random;
    EXPECT_EQ(rows[2], "") << c.line;
  }
}
