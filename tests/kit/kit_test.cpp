// The kit: compiler errors, the round trip of every test game, the checker
// on broken files, and robustness of check and dump on damaged data.
#include "kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "compile.h"
#include "format/builder.h"
#include "gamefile.h"
#include "keywords.h"
#include "letters.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "text.h"

namespace fs = std::filesystem;
using format::Bytes;

namespace {

using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_file;

// The round-trip tests compare two built folders over this list, byte for byte. The mixed letter
// case is part of the names: on a case-sensitive file system "begin.gfx" and "END.gfx" are found
// only when spelled exactly so.
const char* const FILES[] = {"GAME.DAT", "CHAR.DAT", "begin.gfx", "END.gfx",  "end1.gfx",
                             "end2.gfx", "end3.gfx", "end4.gfx",  "end5.gfx", "GAME.TXT"};

// Returns the whole diagnostics text, warnings as well as errors, and drops both the result of
// compile_text and the files it made. Callers that want a source free of errors must therefore
// search the text for ": error:". Relative picture and font paths in the source resolve against
// tests/kit/data.
std::string compile_errors(const std::string& source) {
  kit::Diagnostics d;
  kit::GameFiles f;
  kit::compile_text("t.vgs", source, std::string(VELDRASK_SOURCE_DIR) + "/tests/kit/data", d, f);
  return d.text();
}

// A minimal game around one object's commands.
std::string game(const std::string& object_body, const std::string& extra = "") {
  return "verb look \"LOOK\"\nverb put \"PUT ... IN\"\nscreen hall none\n" + extra +
         "object lamp {\n  name \"LAMP\"\n" + object_body + "}\nobject box { name \"BOX\" }\n";
}

}  // namespace

// ---- the compiler ----

TEST(Compiler, ReportsEveryErrorWithItsPlace) {
  // Each source holds one mistake, and expected is a piece of the message to be found anywhere in
  // the output. Most pieces carry line and column, so they pin the token that gets blamed as well
  // as the wording.
  struct Case {
    std::string source, expected;
  } cases[] = {
      {game("  on look { setc lamp lit }\n"), "t.vgs:6:23: error: object 'lamp' has no condition 'lit'"},
      {game("  on look { setc lamb 0 }\n"), "t.vgs:6:18: error: unknown object 'lamb'"},
      {game("  on jump { print \"x\" }\n"), "t.vgs:6:6: error: unknown verb 'jump'"},
      {game("  on look { goscr cellar }\n"), "t.vgs:6:19: error: unknown screen 'cellar'"},
      {game("  on look { orf lamp shiny }\n"), "t.vgs:6:22: error: unknown flag 'shiny'"},
      {game("  on look { dialog chat }\n"), "t.vgs:6:20: error: object 'lamp' has no dialog 'chat'"},
      {"screen s none\nobject o { }\nverb v \"ABC\n", "t.vgs:3:8: error: unterminated string"},
      {game("  on look { jump }\n"), "t.vgs:6:13: error: unknown statement 'jump'"},
      {game("  on look { setc }\n"), "t.vgs:6:18: error: expected an object, found '}'"},
      {game("  flags resident\n"),
       "t.vgs:6:9: error: 'resident' is kept by the engine and cannot be set here"},
      {game("  condition a none\n  condition a none\n"),
       "t.vgs:7:13: error: condition 'a' is declared twice"},
      {game("  condition a = b\n"), "t.vgs:6:17: error: object 'lamp' has no condition 'b'"},
      {game("  condition a none at 330, 0\n"),
       "t.vgs:6:15: error: condition 'a' of 'lamp': position 330, 0 is outside the 320x200 screen"},
      {game("  condition a \"missing.png\"\n"), "t.vgs:6:15: error: " + std::string(VELDRASK_SOURCE_DIR) +
                                                    "/tests/kit/data/missing.png: no such file"},
      {game("  condition a \".\"\n"), "data/.: a folder"},
      // A source from anyone reads nothing outside its own folder.
      {game("  condition a \"/etc/passwd\"\n"),
       "t.vgs:6:15: error: '/etc/passwd' is not a file inside the source's folder"},
      {"palette \"../offpalette.png\"\nscreen s none\nobject o { }\n",
       "t.vgs:1:9: error: '../offpalette.png' is not a file inside the source's folder"},
      {"font \"data/../../big.bdf\"\nscreen s none\nobject o { }\n",
       "'data/../../big.bdf' is not a file inside"},
      {game("  condition a \"offpalette.png\"\n"),
       "t.vgs:6:15: error: offpalette.png: pixel (2, 1) has colour #010203, which is not in the palette"},
      {game("  on look { print \"\\q\" }\n"), "t.vgs:6:20: error: unknown escape \\q"},
      {game("  on look { proc 0 }\n"), "t.vgs:6:13: error: internal function numbers run from 1"},
      {game("  on look { delay 70000 }\n"), "t.vgs:6:13: error: delay 70000 does not fit 16 bits"},
      {"verb v \"A ... B ... C\"\nscreen s none\nobject o { }\n",
       "t.vgs:1:8: error: a word has at most two parts"},
      {"verb v \"\"\nscreen s none\nobject o { }\n", "t.vgs:1:8: error: a word cannot be empty"},
      {"verb v \"A\"\nobject o { }\n", "t.vgs: error: a game needs at least one screen"},
      {"verb v \"A\"\nscreen s none\nscreen s none\nobject o { }\n",
       "t.vgs:3:8: error: screen 's' is declared twice"},
      {"verb v \"A\"\nscreen s none\nobject self { }\n", "t.vgs:3:8: error: 'self' is reserved"},
      {"endmsg 6 none\nscreen s none\nobject o { }\n",
       "t.vgs:1:8: error: end-message pictures are numbered 1 to 5"},
      {"font \"big.bdf\"\nscreen s none\nobject o { }\n",
       "t.vgs:1:1: error: " VELDRASK_SOURCE_DIR
       "/tests/kit/data/big.bdf: letters are 8x16 = 128 pixels; a letter may have at most 96"},
      {game("  dialog a { text \"x\" answer \"1\" -> b }\n  dialog b { answer \"2\" -> a }\n  on look { "
            "dialog a }\n"),
       "t.vgs:7:28: error: answer leads back to dialog 'a' on its own path"},
      {"screen s none\nobject o { }\nwibble\n", "t.vgs:3:1: error: unknown declaration 'wibble'"},
  };
  // All cases run even after one has failed, because EXPECT does not leave the loop; the source is
  // printed to tell which case it was.
  for (const Case& c : cases) {
    std::string got = compile_errors(c.source);
    EXPECT_NE(got.find(c.expected), std::string::npos) << "source:\n" << c.source << "\ngot:\n" << got;
  }
}

// The parser takes only the table's words where a declaration, an item or a
// statement begins, so each word there must be one it knows what to do with.
TEST(Compiler, TakesEveryWordOfTheKeywordTable) {
  // One row for each place where the parser looks a word up. The function wraps a bare word in the
  // smallest source that puts it in that place, and kind must match the wording of the parser's
  // "unknown ..." message, or the search below could not find it and would pass without testing
  // anything.
  struct Place {
    kit::KeywordPlace place;
    const char* kind;
    // A plain function pointer is enough, since the lambdas below capture nothing and convert to
    // one.
    std::string (*source)(const std::string& word);
  } places[] = {
      {kit::KeywordPlace::DECLARATION, "declaration",
       [](const std::string& w) { return game("") + w + "\n"; }},
      {kit::KeywordPlace::OBJECT_ITEM, "object item",
       [](const std::string& w) { return game("  " + w + "\n"); }},
      {kit::KeywordPlace::DIALOG_ITEM, "dialog item",
       [](const std::string& w) { return game("  dialog d { " + w + " }\n"); }},
      {kit::KeywordPlace::STATEMENT, "statement",
       [](const std::string& w) { return game("  on look { " + w + " }\n"); }},
  };
  for (const Place& p : places) {
    // The words come from the kit's own table, so a keyword added there is tried here without a
    // change to this test.
    for (const std::string& word : kit::keywords_at(p.place)) {
      const std::string got = compile_errors(p.source(word));
      // Only the "unknown" message is ruled out. The words stand alone, without the names or
      // numbers they may need, so other errors are allowed here.
      EXPECT_EQ(got.find("unknown " + std::string(p.kind) + " '" + word + "'"), std::string::npos) << got;
    }
  }
}

TEST(Compiler, ReportsAllErrorsOfOneRunAndRecoversAfterSyntaxErrors) {
  std::string got =
      compile_errors(game("  on look { setc nope 0 print }\n  on look { goscr nowhere_at_all }\n"));
  EXPECT_NE(got.find("6:18: error: unknown object 'nope'"), std::string::npos) << got;
  EXPECT_NE(got.find("6:31: error: expected the text to print"), std::string::npos) << got;
  EXPECT_NE(got.find("7:19: error: unknown screen 'nowhere_at_all'"), std::string::npos) << got;
}

// These sources are odd but legal. Each must bring its warning and no error at all, so that a
// warning cannot quietly turn into a refusal to build.
TEST(Compiler, Warnings) {
  struct Case {
    std::string source, expected;
  } cases[] = {
      {game("  on put { print \"x\" }\n"), "6:3: warning: verb 'put' has only two-part words"},
      {game("  on look box { print \"x\" }\n"), "6:3: warning: verb 'look' has no two-part word"},
      {game("  on look { print \"a\" }\n  on look { print \"b\" }\n"),
       "7:3: warning: object 'lamp' already has this command"},
      {game("  on look { proc 12 }\n"), "6:13: warning: internal function 12 does not exist"},
      {"verb v raw \"look\"\nscreen s none\nobject o { }\n", "1:8: warning: word 'look' has small letters"},
      {"verb v \"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD\"\nscreen s none\nobject o { }\n", "longer than 29 letters"},
      {"verb v \"A\"\nscreen s none\nobject o { on v { print \"x\" } }\n",
       "3:8: warning: object 'o' has commands but no name"},
  };
  for (const Case& c : cases) {
    // The name with too many letters in the cases has 30 of them, the alphabet and four more, one
    // above the limit of 29.
    std::string got = compile_errors(c.source);
    EXPECT_NE(got.find(c.expected), std::string::npos) << "source:\n" << c.source << "\ngot:\n" << got;
    // compile_errors mixes both kinds in one text, so the absence of errors has to be asked for
    // separately.
    EXPECT_EQ(got.find(": error:"), std::string::npos) << got;
  }
}

// What the format allows but a player would trip over; each finding at its
// source line, with the names.
TEST(Compiler, WarnsAboutTheGameAsItIsPlayed) {
  const std::string room = "verb look \"LOOK\"\nverb go \"GO\"\nscreen hall none\nscreen yard none\n";
  // Cases come in near pairs, one that warns and one that must stay silent. Seven rows of text
  // warn and six do not; a statement after a bare goscr warns, but not after a goscr inside an if,
  // since the command goes on when the test fails.
  struct Case {
    std::string source, expected;  // expected empty: no warning at all
  } cases[] = {
      {room + "object a { name \"DOOR\" screen hall }\nobject b { name \"GATE\", \"DOOR\" screen hall }\n",
       "6:25: warning: object 'b' shares the name 'DOOR' with object 'a' on screen 'hall'; there, 'a', "
       "declared first, answers to it whenever both are, never 'b'"},
      {room + "object a { name \"KEY\" flags carried }\nobject b { name \"KEY\" screen yard }\n",
       "6:17: warning: object 'b' shares the name 'KEY' with object 'a' on screen 'yard'"},
      {room + "object a { name \"KEY\" screen hall on look { orf self carried } }\n"
              "object b { name \"KEY\" screen yard }\n",
       "on screen 'yard'"},
      {room + "object a { name \"ROPE\" screen hall flags carried not_global }\nobject b { name \"ROPE\" "
              "screen yard }\n",
       ""},
      {room + "object a { name \"DOOR\" screen hall }\nobject b { name \"DOOR\" screen yard }\n", ""},
      {"verb look \"LOOK\", \"L\"\nverb list \"LIST\", \"L\"\nscreen s none\nobject o { }\n",
       "2:19: warning: word 'L' is a word of verb 'look' as well; a typed L is always 'look'"},
      {room + "object a { name \"A\" screen hall on go { goscr yard print \"x\" } }\n",
       "5:52: warning: this statement can never run: the 'goscr' before it ends the command"},
      {room + "object a { name \"A\" screen hall on go { if a is 0 { goscr yard } print \"x\" } }\n", ""},
      {room + "object a { name \"A\" screen hall on look { print \"1\\n2\\n3\\n4\\n5\\n6\\n7\" } }\n",
       "5:49: warning: this text takes 7 rows; the text window shows 6 above the command line, so the first "
       "ones "
       "scroll away unread"},
      {room + "object a { name \"A\" screen hall on look { print \"1\\n2\\n3\\n4\\n5\\n6\" } }\n", ""},
      {room + "endmsg 1 none\nobject a { name \"A\" screen hall on go { setc a 0 endmsg } }\n",
       "6:50: warning: the end-message box picks one of five pictures at random, and this game has no "
       "picture 1, "
       "2, 3, 4, 5"},
      {room + "object a { name \"A\" screen hall on go { print \"You fall.\" endmsg } }\n",
       "5:59: warning: the command changes nothing on its way to this endmsg"},
      {room + "object a { name \"A\" screen hall condition up none condition down none\n"
              "  on go { if a is up { setc a down print \"You fall.\" endmsg } else { setc a up } } }\n",
       "warning: the end-message box"},
  };
  for (const Case& c : cases) {
    std::string got = compile_errors(c.source);
    EXPECT_EQ(got.find(": error:"), std::string::npos) << got;
    // An empty string would be found in any text, so the silent cases need an exact comparison,
    // which also rules out unrelated warnings.
    if (c.expected.empty())
      EXPECT_EQ(got, "") << c.source;
    else
      EXPECT_NE(got.find(c.expected), std::string::npos) << "source:\n" << c.source << "\ngot:\n" << got;
  }
  // Retry after a change is no trap.
  EXPECT_EQ(compile_errors(room + "object a { name \"A\" screen hall condition up none condition down none\n"
                                  "  on go { if a is up { setc a down endmsg } } }\n")
                .find("changes nothing"),
            std::string::npos);
}

// A colour that the palette lacks is an error, or, when asked for, the
// palette's nearest colour: for a picture with 'nearest', or for all of them.
TEST(Compiler, NearestMapsAColourOutsideThePaletteToItsClosest) {
  const std::string dir = std::string(VELDRASK_SOURCE_DIR) + "/tests/kit/data";
  // The two ways to ask for the nearest colour: the keyword on a single picture with the overall
  // switch off, and a plain picture with the switch on. Both must give the same pixel.
  for (const auto& [source, all] : {std::pair{game("  condition a \"offpalette.png\" nearest\n"), false},
                                    {game("  condition a \"offpalette.png\"\n"), true}}) {
    kit::Diagnostics d;
    kit::GameFiles f;
    // Asserted and not just expected, because the steps below write and read back a game that
    // exists only if this compile succeeded.
    ASSERT_TRUE(kit::compile_text("t.vgs", source, dir, d, f, all)) << d.text();
    TempDir tmp("veldrask-kit-nearest");
    kit::write_game(tmp.path().string(), f);
    kit::Diagnostics read;
    const kit::DGame g = kit::read_game(tmp.path().string(), read);
    const kit::DObject& lamp = g.objects.at(0);
    // Goes from condition 0 to its picture through the condition's stored pointer. Both at() calls
    // throw if the link is missing, which fails the test instead of reading stray memory.
    const kit::DPicture& p = lamp.pictures.at(lamp.scr_ptr.at(0));
    // Guards the index on the next line, which must lie inside the pixel array.
    ASSERT_GT(p.pixels.size(), size_t(p.width) + 2);
    // Pixels are stored row after row, so width + 2 is the pixel at column 2 of row 1. That is the
    // same (2, 1) which the compiler names when it refuses this picture.
    EXPECT_EQ(p.pixels[size_t(p.width) + 2], 0) << "#010203 is nearest to black";
  }
  // Without either request the colour stays an error, and the message has to tell the user about
  // the switch that would accept it.
  EXPECT_NE(compile_errors(game("  condition a \"offpalette.png\"\n")).find("build --nearest"),
            std::string::npos);
}

// Every row ends in "\n\r", the last one and an empty text included. Rows break at a space, and
// the space that becomes a break is dropped.
TEST(Compiler, LaysOutTextsForTheTextWindow) {
  EXPECT_EQ(kit::layout_plain("Hello"), "Hello\n\r");
  EXPECT_EQ(kit::layout_plain(""), "\n\r");
  EXPECT_EQ(kit::layout_plain("a\n\nb"), "a\n\r\n\rb\n\r");
  // Exactly 40 letters fill a row without causing a break or an extra empty row.
  std::string forty(40, 'x');
  EXPECT_EQ(kit::layout_plain(forty), forty + "\n\r");
  // The long word would end at column 45, so it moves to the next row whole and is not split.
  EXPECT_EQ(kit::layout_plain("aaaa " + forty), "aaaa\n\r" + forty + "\n\r");
  // The boundary with a space inside: 30 + 1 + 9 = 40 still fits, and the single letter after it
  // starts a new row.
  EXPECT_EQ(kit::layout_plain(std::string(30, 'a') + " " + std::string(9, 'b') + " c"),
            std::string(30, 'a') + " " + std::string(9, 'b') + "\n\rc\n\r");
  // The first line of an answer is two columns shorter.
  EXPECT_EQ(kit::layout_plain(std::string(36, 'a') + " bb", 38), std::string(36, 'a') + "\n\rbb\n\r");

  // Source line breaks join with one space, a blank line leaves an empty line.
  kit::Diagnostics d;
  kit::Source s;
  // The second word covers three rules at once. The break after "one" and the indent of the next
  // line shrink to one space, the blank line becomes an empty line, and the written \n after
  // "three" already ends the row, so the source break behind it adds no space before "four".
  kit::parse_source("t.vgs", "flag x = 1 title none\nverb v \"A\" \"one\n     two\n\n    three\\n\n  four\"",
                    s, d);
  ASSERT_FALSE(d.has_errors()) << d.text();
  ASSERT_EQ(s.verbs[0].words.size(), 2u);
  EXPECT_EQ(s.verbs[0].words[1].text, "one two\n\nthree\nfour");
}

// An else can be compiled as a second, opposite test only while the first branch cannot alter what
// is tested. Take "if lamp is a { setc lamp b } else { setc lamp a }": with the lamp in a, the
// first branch moves it to b, a second test "not a" would then hold, and the else would put it
// straight back to a. Both branches would have run.
TEST(Compiler, ElseUsesTheComplementOnlyWhenTheBranchLeavesTheTestAlone) {
  // A plain complement: two tests and no extra object.
  kit::Diagnostics d;
  kit::GameFiles plain, kept;
  ASSERT_TRUE(kit::compile_text(
      "t.vgs", game("  on look { if lamp is 0 { print \"a\" } else { print \"b\" } }\n"), ".", d, plain))
      << d.text();
  // The view is built from a pointer and a size, so game_dat has to stay alive and unchanged while
  // it is in use. It is pointed at the other game further down.
  format::ByteView v{plain.game_dat.data(), plain.game_dat.size()};
  format::Header h;
  ASSERT_TRUE(format::read_header(v, h));
  // Just the lamp and the box; the compiler added nothing.
  EXPECT_EQ(h.OBJ_NO, 2);
  // A branch that changes the tested condition: the outcome is kept.
  ASSERT_TRUE(kit::compile_text("t.vgs",
                                game("  condition a none\n  condition b none\n"
                                     "  on look { if lamp is a { setc lamp b } else { setc lamp a } }\n"),
                                ".", d, kept))
      << d.text();
  // The view still points into the first game, so it must be set anew before the header is read
  // again.
  v = {kept.game_dat.data(), kept.game_dat.size()};
  ASSERT_TRUE(format::read_header(v, h));
  // The third object is made by the compiler to remember, in one of its flag bits, which way the
  // test went.
  EXPECT_EQ(h.OBJ_NO, 3);
  kit::Diagnostics cd;
  const TempDir tmp;
  const fs::path& dir = tmp.path();
  kit::write_game(dir.string(), kept);
  kit::DGame g = kit::read_game(dir.string(), cd);
  EXPECT_FALSE(cd.has_errors()) << cd.text();
  const kit::DCommand& c = g.objects[0].commands[0];
  // The order of the three procedures carries the meaning. The bit is set first, the branch that
  // is taken clears it before doing anything else, and the else list runs only if it is still set.
  // A lamp that starts in a therefore ends in b, and the third procedure finds the bit gone.
  ASSERT_EQ(c.procs.size(), 3u);
  EXPECT_EQ(c.procs[0].number, 5);   // orf extra 0x8000
  EXPECT_EQ(c.procs[1].number, 30);  // ifcee lamp a [andf extra ~0x8000; setc lamp b]
  EXPECT_EQ(c.procs[2].number, 33);  // iffaee extra 0x8000 0x8000 [andf ...; setc lamp a]
  // The added object must not show up in play: its screen number is -1, while screens count from
  // 0, and it is flagged as unnamed.
  EXPECT_EQ(g.objects[2].state.SCR, -1);
  EXPECT_EQ(g.objects[2].state.FLG, format::FLG_UNNAMED);
}

// Victory is procedure 43, and the checker refuses a number above 42 in a command's own list, as
// the "proc43" case below shows. Inside a nested list 43 is accepted, so the compiler wraps it in
// a conditional, procedure 32, whose test cannot fail.
TEST(Compiler, VictoryInACommandsOwnListGoesThroughATestThatAlwaysHolds) {
  kit::Diagnostics d;
  kit::GameFiles f;
  ASSERT_TRUE(kit::compile_text("t.vgs", game("  on look { victory }\n"), ".", d, f)) << d.text();
  const TempDir tmp;
  const fs::path& dir = tmp.path();
  kit::write_game(dir.string(), f);
  kit::Diagnostics cd;
  kit::DGame g = kit::read_game(dir.string(), cd);
  EXPECT_FALSE(cd.has_errors()) << cd.text();
  const kit::DProc& p = g.objects[0].commands[0].procs.at(0);
  EXPECT_EQ(p.number, 32);
  EXPECT_EQ(p.words, (std::vector<uint16_t>{1, 0xFFFF, 0xFFFF}));
  // The size is asserted before nested[0] is read, as indexing an empty vector is undefined.
  ASSERT_EQ(p.nested.size(), 1u);
  EXPECT_EQ(p.nested[0].number, 43);
}

// ---- build, dump, build ----

TEST(RoundTrip, EveryTestGameComesBackByteForByte) {
  fs::path games = fs::path(VELDRASK_SOURCE_DIR) / "tests" / "games";
  // Two games show on purpose that nothing runs after an endmsg or a goscr.
  const std::map<std::string, std::string> warnings = {
      {"presentation",
       ":32:51: warning: this statement can never run: the 'endmsg' before it ends the command or runs it "
       "again "
       "from its start\n:32:44: warning: the command changes nothing on its way to this endmsg: Retry runs "
       "it "
       "again from its start, and it ends here again at once\n"},
      {"screens", ":15:50: warning: this statement can never run: the 'goscr' before it ends the command\n"},
  };
  // Counts the games found, so that an empty or wrongly set folder cannot pass as a loop with no
  // failures.
  int seen = 0;
  for (const auto& e : fs::directory_iterator(games)) {
    if (e.path().extension() != ".vgs") continue;
    ++seen;
    std::string name = e.path().stem().string();
    const TempDir tmp;
    const fs::path& dir = tmp.path();
    std::ostringstream err;
    // A failed build ends the whole test here, since the later steps need folder "a"; the
    // remaining games are then not tried.
    ASSERT_EQ(kit::run_build(e.path().string(), (dir / "a").string(), err), 0) << name << ": " << err.str();
    std::string expected;
    // A game missing from the map must build with no output at all, because expected then stays
    // empty.
    if (auto w = warnings.find(name); w != warnings.end()) {
      // The stored warnings leave out the path, which depends on where the sources lie. The loop
      // cuts the text after each line break and puts the path before each piece, so the two
      // warnings of "presentation" become two full lines. A text without a final line break would
      // lose its last line.
      for (size_t at = 0, end; (end = w->second.find('\n', at)) != std::string::npos; at = end + 1)
        expected += e.path().string() + w->second.substr(at, end - at + 1);
    }
    EXPECT_EQ(err.str(), expected) << name;
    // From here err only collects text for failure messages; the build's warnings have already
    // been compared, so what check and dump add does no harm.
    ASSERT_EQ(kit::run_check((dir / "a").string(), err), 0) << name << ": " << err.str();
    ASSERT_EQ(kit::run_dump((dir / "a").string(), (dir / "src").string(), err), 0)
        << name << ": " << err.str();
    // A fresh stream, so a failure shows only what the second build said about the dumped source.
    std::ostringstream err2;
    ASSERT_EQ(kit::run_build((dir / "src" / "game.vgs").string(), (dir / "b").string(), err2), 0)
        << name << ": " << err2.str();
    // Compares the first build with the build of its dump. Equal bytes mean the dumped source kept
    // everything the format stores, including order and numbering.
    for (const char* f : FILES)
      EXPECT_EQ(read_bytes(dir / "a" / f), read_bytes(dir / "b" / f)) << name << ": " << f;
  }
  // A lower bound, so new test games can be added without touching this line.
  EXPECT_GE(seen, 6);
}

// The same path of build, dump and build again, for the larger game. Here the warnings of the
// build are not compared, only its status and the files.
TEST(RoundTrip, TheDemoGameComesBackByteForByte) {
  fs::path demo = fs::path(VELDRASK_SOURCE_DIR) / "games" / "demo" / "game.vgs";
  if (!fs::exists(demo)) GTEST_SKIP() << "no demo game yet";
  const TempDir tmp;
  const fs::path& dir = tmp.path();
  std::ostringstream err;
  ASSERT_EQ(kit::run_build(demo.string(), (dir / "a").string(), err), 0) << err.str();
  ASSERT_EQ(kit::run_dump((dir / "a").string(), (dir / "src").string(), err), 0) << err.str();
  ASSERT_EQ(kit::run_build((dir / "src" / "game.vgs").string(), (dir / "b").string(), err), 0) << err.str();
  for (const char* f : FILES) EXPECT_EQ(read_bytes(dir / "a" / f), read_bytes(dir / "b" / f)) << f;
}

// ---- check ----

namespace {

// The base that the broken cases start from. It must pass the check without a single finding, or a
// case could succeed because of a fault it did not plant. In messages the lamp is object 1, as
// objects and verbs count from 1, while screens, conditions, commands and procedures count from 0.
format::Game good_game() {
  format::Game g;
  g.verbs = {{"LOOK"}, {"PUT\xFEIN"}};
  g.screens = {format::solid_picture(0, 0, 320, 100, 1)};
  format::Object lamp;
  lamp.scr = 0;
  lamp.block.pictures = {format::solid_picture(10, 10, 8, 8, 2)};
  lamp.block.names = {"LAMP"};
  lamp.block.commands = {format::Command{1, 0, 0, {format::Proc{20, format::args::text("A lamp.\n\r")}}}};
  g.objects.push_back(lamp);
  return g;
}

// Puts the given GAME.DAT, however damaged, beside well-formed companions, so that findings come
// from the game data alone. GAME.TXT is not written, and a check passes without it. The pictures
// are empty but padded to their full sizes, since check refuses a shorter file.
void write_folder(const fs::path& dir, const Bytes& game_dat) {
  fs::create_directories(dir);
  write_file(dir / "GAME.DAT", game_dat);
  write_file(dir / "CHAR.DAT", format::test_font());
  format::Picture none;
  write_file(dir / "begin.gfx", format::gfx_bytes(none, format::TITLE_GFX_BYTES));
  write_file(dir / "END.gfx", format::gfx_bytes(none, format::TITLE_GFX_BYTES));
  for (int i = 1; i <= 5; ++i)
    write_file(dir / ("end" + std::to_string(i) + ".gfx"), format::gfx_bytes(none, format::ENDMSG_GFX_BYTES));
}

// File offset of the first procedure entry of object 1's first command.
size_t first_entry(const Bytes& b, const format::Game::Layout& l) {
  // Each offset has its own base: COMM_PTR, at byte 2, counts from the block, the record offset
  // from the start of the command table, and the entries begin 6 bytes into the record. Only the
  // low 16 bits are put together, low byte first, which is enough for blocks as small as these.
  // The object must have at least one command with one procedure.
  size_t block = l.objects[0].offset;
  size_t comm = b[block + 2] | b[block + 3] << 8;
  size_t rec = b[block + comm + 2] | b[block + comm + 3] << 8;
  return block + comm + rec + 6;
}
// File offset of that entry's argument block.
size_t first_argument(const Bytes& b, const format::Game::Layout& l) {
  // An entry holds its number in the first two bytes and the argument offset after it. That offset
  // counts from the start of the object's block, not from the entry.
  size_t e = first_entry(b, l);
  return l.objects[0].offset + (b[e + 2] | b[e + 3] << 8);
}

// Runs the check on a folder and returns all it printed; status is an output only and needs no
// value beforehand.
std::string check_output(const fs::path& dir, int& status) {
  std::ostringstream out;
  status = kit::run_check(dir.string(), out);
  return out.str();
}

}  // namespace

// A verb entry without words (bytes 0 0) holds a number no typed word
// reaches; dump and build must keep it, or every later verb moves down one.
TEST(RoundTrip, AVerbWithoutWordsKeepsTheNumbersAfterIt) {
  const TempDir tmp;
  const fs::path& dir = tmp.path();
  format::Game g = good_game();
  // The empty verb sits in the middle on purpose. At the end of the list its loss would move no
  // other number.
  g.verbs = {{"LOOK"}, {""}, {"PUT\xFEIN"}};
  // Verbs count from 1, so 3 is the PUT entry behind the empty one. If dump or build dropped the
  // empty verb, PUT would become 2 and the command would point past the list.
  g.objects[0].block.commands[0].verb = 3;
  const Bytes game_dat = g.bytes();
  write_folder(dir / "a", game_dat);
  std::ostringstream err;
  ASSERT_EQ(kit::run_check((dir / "a").string(), err), 0) << err.str();
  ASSERT_EQ(kit::run_dump((dir / "a").string(), (dir / "src").string(), err), 0) << err.str();
  ASSERT_EQ(kit::run_build((dir / "src" / "game.vgs").string(), (dir / "b").string(), err), 0) << err.str();
  // Compared with the bytes laid out by the test, not with an earlier build of the kit, so dump
  // and build cannot agree on a shared mistake.
  EXPECT_EQ(read_bytes(dir / "b" / "GAME.DAT"), game_dat);
}

TEST(Check, AGoodGamePasses) {
  const TempDir tmp;
  const fs::path& dir = tmp.path();
  write_folder(dir, good_game().bytes());
  int status;
  std::string out = check_output(dir, status);
  EXPECT_EQ(status, 0) << out;
  // Status 0 alone would still allow warnings, so the output has to be empty too.
  EXPECT_EQ(out, "");
}

TEST(Check, FindsEachBrokenRule) {
  using format::Proc;
  namespace a = format::args;
  // A fault is planted in one of two ways, or both. Change edits the game before layout, for
  // faults the builder can express; spoil patches the finished bytes, for offsets and marks the
  // builder would always write correctly. A null function means that step is skipped.
  struct Case {
    const char* name;
    std::function<void(format::Game&)> change;                       // on the game before it is laid out
    std::function<void(Bytes&, const format::Game::Layout&)> spoil;  // on the bytes after
    std::string expected;
    // True expects an error and exit status 1, false a warning that leaves the status at 0.
    bool error;
  } cases[] = {
      {"magic", nullptr, [](Bytes& b, auto&) { b[0] = 'X'; },
       "GAME.DAT: error: does not begin with the letters DS", true},
      {"resident", [](format::Game& g) { g.objects[0].flg = format::FLG_RESIDENT; }, nullptr,
       "object 1 \"LAMP\": FLG_RESIDENT is set in the stored state", true},
      {"resident, no block", [](format::Game& g) { g.objects[0].flg = format::FLG_RESIDENT; },
       [](Bytes& b, auto&) { format::put_u16(b, format::HEADER_SIZE + format::FILE_ENTRY_SIZE, 0); },
       "object 1: FLG_RESIDENT is set in the stored state", true},
      {"cdt", [](format::Game& g) { g.objects[0].cdt = 3; }, nullptr,
       "object 1 \"LAMP\": its condition CDT 3 is above its MAX_COND 0", true},
      {"comm_ptr", nullptr,
       [](Bytes& b, auto& l) {
         // Blocks are measured in paragraphs of 16 bytes, so 8 paragraphs give 128. That is the
         // first offset past the end, the smallest value that must be refused.
         format::put_u32(b, l.objects[0].offset + 2, uint32_t(l.objects[0].paragraphs) * 16);
       },
       "object 1 \"LAMP\": COMM_PTR 128 lies outside its block of 128 bytes", true},
      {"scr_ptr", nullptr, [](Bytes& b, auto& l) { format::put_u32(b, l.objects[0].offset + 6, 0x10000); },
       "condition 0: SCR_PTR 65536 lies outside its block of 128 bytes", true},
      {"proc43",
       [](format::Game& g) {
         g.objects[0].block.commands[0].procs = {Proc{43, {}}};
       },
       nullptr, "object 1 \"LAMP\", command 0, procedure 0: procedure number 43 is above 42", true},
      {"empty slot",
       [](format::Game& g) {
         // Added behind the good procedure, so the message has to name procedure 1 and not 0.
         g.objects[0].block.commands[0].procs.push_back(Proc{12, {}});
       },
       nullptr, "object 1 \"LAMP\", command 0, procedure 1: procedure number 12 names an empty slot", true},
      {"nested slot",
       [](format::Game& g) {
         // The empty slot lies inside a conditional that is itself fine, which shows that the
         // check descends into nested lists and reports the whole path.
         g.objects[0].block.commands[0].procs = {Proc{30, a::if_cond(1, 0, {Proc{9, {}}})}};
       },
       nullptr, "command 0, procedure 0, nested 0: procedure number 9 names an empty slot", true},
      {"dialog slot",
       [](format::Game& g) {
         g.objects[0].block.commands[0].procs = {
             Proc{40, a::dialog({a::Dialog{"Hi\n\r", {Proc{2, {}}}, {}}})}};
       },
       nullptr, "procedure 0, dialog record 0: procedure number 2 names an empty slot", true},
      {"nested loop",
       [](format::Game& g) {
         // The builder gives the inner conditional an argument block of its own, so the loop has
         // to be made afterwards. Writing 0 over the offset of the inner entry, 8 bytes into the
         // outer argument block, makes it lead back to the start of that same block.
         g.objects[0].block.commands[0].procs = {
             Proc{30, a::if_cond(1, 0, {Proc{30, a::if_cond(1, 0, {})}})}};
       },
       [](Bytes& b, auto& l) { format::put_u16(b, first_argument(b, l) + 8, 0); },
       "procedure 0, nested 0: its offset 0 leads back to the conditional itself (a loop)", true},
      {"answer loop",
       [](format::Game& g) {
         // The number beside an answer's text is the index of the dialog it leads to. With a
         // single dialog, 0 is that dialog itself.
         g.objects[0].block.commands[0].procs = {
             Proc{40, a::dialog({a::Dialog{"Hi\n\r", {}, {{"x\n\r", 0}}}})}};
       },
       nullptr, "procedure 0, answer 1: its offset 0 leads back to its own dialog block (a loop)", true},
      {"picture off screen",
       [](format::Game& g) { g.objects[0].block.pictures = {format::solid_picture(310, 0, 20, 5, 1)}; },
       nullptr, "object 1 \"LAMP\", condition 0: the 20x5 picture at 310, 0 leaves the 320x200 screen", true},
      {"setc object",
       [](format::Game& g) {
         // Only two objects' worth of care is needed for these words: procedure 3 takes an object
         // and then a condition. Here the object is the wrong one, in the next case the condition.
         g.objects[0].block.commands[0].procs = {Proc{3, a::words({99, 0})}};
       },
       nullptr, "procedure 0: object 99 does not exist", true},
      {"setc condition",
       [](format::Game& g) {
         g.objects[0].block.commands[0].procs = {Proc{3, a::words({1, 4})}};
       },
       nullptr, "procedure 0: condition 4 is above MAX_COND 0 of object 1", true},
      {"goscr",
       [](format::Game& g) {
         g.objects[0].block.commands[0].procs = {Proc{7, a::words({5})}};
       },
       nullptr, "procedure 0: goscr to screen 5, which does not exist", true},
      {"bit 15", nullptr, [](Bytes& b, auto& l) { format::put_u32(b, first_entry(b, l) + 2, 0x8000); },
       "procedure 0: argument offset 32768 has bit 15 set", true},
      {"no end mark", nullptr, [](Bytes& b, auto& l) { b[l.COMM_OFFSET + l.COMM_SIZE - 1] = 'X'; },
       "the vocabulary block has no end mark 0xFF", true},
      {"small letters", [](format::Game& g) { g.objects[0].block.names = {"lamp"}; }, nullptr,
       "name \"lamp\" has small letters and can never match", false},
      {"word letters", [](format::Game& g) { g.verbs[0] = {"look"}; }, nullptr,
       "verb 1, word \"look\": small letters", false},
      {"ten answers",
       [](format::Game& g) {
         // All ten answers lead to a second dialog that ends the talk, so no loop error hides the
         // warning about the tenth.
         a::Dialog d{"Hi\n\r", {}, {}};
         a::Dialog end{"Bye\n\r", {}, {}};
         for (int i = 0; i < 10; ++i) d.answers.push_back({"x\n\r", 1});
         g.objects[0].block.commands[0].procs = {Proc{40, a::dialog({d, end})}};
       },
       nullptr, "the dialog has 10 answers; only the first nine can be chosen", false},
      {"unreachable screen",
       [](format::Game& g) { g.screens.push_back(format::solid_picture(0, 0, 8, 8, 1)); }, nullptr,
       "screen 1: no goscr leads there", false},
      {"unnamed", [](format::Game& g) { g.objects[0].flg = format::FLG_UNNAMED; }, nullptr,
       "object 1 \"LAMP\": is unnamed and nothing clears that", false},
  };
  for (const Case& c : cases) {
    format::Game g = good_game();
    // An empty std::function must not be called, as that throws, hence the test here and before
    // spoil.
    if (c.change) c.change(g);
    format::Game::Layout layout;
    // The layout is filled in while the bytes are made, so its offsets fit exactly these bytes.
    // Spoil needs both together, after all changes to the game.
    Bytes b = g.bytes(&layout);
    if (c.spoil) c.spoil(b, layout);
    const TempDir tmp;
    const fs::path& dir = tmp.path();
    write_folder(dir, b);
    int status;
    std::string out = check_output(dir, status);
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.name << ":\n" << out;
    // Kind and text are searched for separately, as the prefix and the expected piece need not
    // touch in the output.
    EXPECT_NE(out.find(c.error ? ": error: " : ": warning: "), std::string::npos) << c.name << ":\n" << out;
    EXPECT_EQ(status, c.error ? 1 : 0) << c.name << ":\n" << out;
  }
}

// The engine runs a procedure at most 64 levels below a command's own list;
// check draws the line at the same place, for nested lists and answers alike.
TEST(Check, NestingIsRefusedWhereTheEngineRefusesIt) {
  namespace a = format::args;
  // Starts from one innermost procedure and wraps it once per level. With 64 conditionals the
  // outermost is in the command's own list, level 0, and the innermost procedure sits 64 levels
  // below it, just within the limit; one more wrap puts it at 65.
  auto nested_conditionals = [](int levels) {
    format::Proc p{39, {}};
    for (int i = 0; i < levels; ++i) p = format::Proc{30, a::if_cond(1, 0, {p})};
    return p;
  };
  // Block i has one answer, leading to block i + 1, and the last has none, so the chain ends. With
  // 65 blocks there are 64 steps from first to last, which is still allowed; 66 blocks make 65
  // steps. That is why the limit shows one block later here than the number 64 suggests.
  auto answer_chain = [](int blocks) {
    std::vector<a::Dialog> d(size_t(blocks), a::Dialog{"Hi\n\r", {}, {}});
    for (int i = 0; i + 1 < blocks; ++i) d[size_t(i)].answers = {{"x\n\r", i + 1}};
    return format::Proc{40, a::dialog(d)};
  };
  struct Case {
    const char* name;
    format::Proc proc;
    bool refused;
  } cases[] = {
      {"64 conditionals", nested_conditionals(64), false},
      {"65 conditionals", nested_conditionals(65), true},
      {"65 dialog blocks", answer_chain(65), false},
      {"66 dialog blocks", answer_chain(66), true},
  };
  for (const Case& c : cases) {
    format::Game g = good_game();
    g.objects[0].block.commands[0].procs = {c.proc};
    const TempDir tmp;
    const fs::path& dir = tmp.path();
    write_folder(dir, g.bytes());
    int status;
    std::string out = check_output(dir, status);
    EXPECT_EQ(status, c.refused ? 1 : 0) << c.name << ":\n" << out;
    // Looks for the message in both directions: it must appear for the refused cases and be absent
    // from the others, so a refusal for another reason does not count.
    EXPECT_EQ(out.find("nested more than 64 levels deep") != std::string::npos, c.refused) << c.name << ":\n"
                                                                                           << out;
  }
}

// Three files are broken before a single run, and all three must be reported, so check may not
// stop at the first bad file.
TEST(Check, FindsBrokenLetterSetsAndPictureFiles) {
  const TempDir tmp;
  const fs::path& dir = tmp.path();
  write_folder(dir, good_game().bytes());
  Bytes font = format::test_font();
  // One byte short of the 9100 that are read, the closest miss possible.
  font.resize(9099);
  write_file(dir / "CHAR.DAT", font);
  Bytes gfx = read_bytes(dir / "begin.gfx");
  // Again just one byte too few, 32007 instead of 32008.
  gfx.pop_back();
  write_file(dir / "begin.gfx", gfx);
  fs::remove(dir / "end3.gfx");
  int status;
  std::string out = check_output(dir, status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("CHAR.DAT: error: holds 9099 bytes, fewer than the 9,100 read"), std::string::npos)
      << out;
  EXPECT_NE(out.find("begin.gfx: error: holds 32007 bytes, fewer than the 32008 read"), std::string::npos)
      << out;
  EXPECT_NE(out.find("end3.gfx: error: no such file"), std::string::npos) << out;

  font = format::test_font();
  // Letters start at code 32 and take 100 bytes each, so '*', code 42, is record 10 and begins at
  // byte 1000. Its first byte is the number of rows; 13 rows of 8 make 104 pixels, above the 96
  // allowed.
  font[10 * 100] = 13;  // letter '*' becomes 13 rows of 8
  write_file(dir / "CHAR.DAT", font);
  // The picture files are still broken from the first half, so only the message about the letter
  // is tested and not the status.
  out = check_output(dir, status);
  EXPECT_NE(out.find("letter 42 ('*') is 8x13, more than 96 pixels"), std::string::npos) << out;
}

// A damaged file must give findings, never a crash or a hang.
TEST(Check, SurvivesTruncatedAndMutatedFiles) {
  kit::Diagnostics d;
  kit::GameFiles f;
  fs::path src = fs::path(VELDRASK_SOURCE_DIR) / "tests" / "games" / "dialogs.vgs";
  ASSERT_TRUE(kit::compile_file(src.string(), d, f)) << d.text();
  const TempDir tmp;
  const fs::path& dir = tmp.path();
  kit::write_game(dir.string(), f);
  // The seed is fixed, and the standard fixes the sequence of mt19937, so a failing round comes
  // back the same on the next run.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    // A fresh copy each time, so the damage of one round does not pile up on that of the last.
    Bytes b = f.game_dat;
    // Every third round cuts the file short, 100 rounds of the 300. The new length runs from 0 to
    // one below the full size, so an empty file is possible and an unharmed one is not.
    if (round % 3 == 0) {
      b.resize(rng() % b.size());
    } else {
      // The other rounds overwrite 1 to 8 bytes at random places; a place may be hit twice or get
      // the value it had.
      int n = 1 + int(rng() % 8);
      for (int i = 0; i < n; ++i) b[rng() % b.size()] = uint8_t(rng());
    }
    write_file(dir / "GAME.DAT", b);
    std::ostringstream sink;
    // Neither result is looked at, since damaged bytes may still form a valid game. The demand is
    // only that both calls return.
    kit::run_check(dir.string(), sink);
    // Dump runs whatever check said, so it has to cope with damaged data by itself and cannot
    // count on an earlier refusal.
    kit::run_dump(dir.string(), (dir / "out").string(), sink);
  }
}

// ---- converters and the command line ----

TEST(Letters, BdfAndPsfBecomeCharDat) {
  kit::LetterSet set = kit::builtin_letters();
  std::string bdf = kit::bdf_text(set, "t");
  kit::LetterSet back = kit::parse_bdf(bdf, "t.bdf");
  // The two sets are compared through the CHAR.DAT bytes they produce with the same colours, which
  // covers what the game file would hold of them.
  EXPECT_EQ(kit::char_dat(back, 14, 0), kit::char_dat(set, 14, 0));
  // Ink and paper differ from each other here, so the decoder would be caught if it mixed them up.
  Bytes dat = kit::char_dat(set, 14, 3);
  kit::DecodedLetters dec = kit::decode_char_dat(dat);
  EXPECT_EQ(dec.ink, 14);
  EXPECT_EQ(dec.paper, 3);
  EXPECT_TRUE(dec.losses.empty());

  // PSF version 1: 8 wide, 12 rows, letter 'A' with its top row set.
  Bytes psf = {0x36, 0x04, 0x00, 12};
  // The header of this format is 4 bytes, the last being the bytes per letter. With a mode byte of
  // 0 there are 256 letters, 12 bytes each, one byte per row.
  psf.resize(4 + 256 * 12, 0);
  psf[4 + 'A' * 12] = 0xFF;
  kit::LetterSet p = kit::parse_psf(psf, "t.psf");
  EXPECT_EQ(p.cell_width, 8);
  EXPECT_EQ(p.cell_rows, 12);
  // Glyphs count from the space, code 32, and their bits run row after row. Bit 7 is the last
  // pixel of the top row, which is set, and bit 8 the first pixel of the second row, which is not.
  EXPECT_TRUE(p.glyphs['A' - 32].bits[7]);
  EXPECT_FALSE(p.glyphs['A' - 32].bits[8]);
  // The same data with 16 rows per letter claimed in the header. The parser answers with an
  // exception and not through Diagnostics.
  psf[3] = 16;
  EXPECT_THROW(kit::parse_psf(psf, "t.psf"), kit::Failure);
}

TEST(CommandLine, UsageErrorsExitTwo) {
  std::string kit = std::string(VELDRASK_BIN_DIR) + "/veldrask-kit";
  // Runs the real program through the shell and discards its output. std::system returns a wait
  // status that has to be unpacked to get the exit code; a program ended by a signal gives -1,
  // which matches none of the expected values.
  auto status = [&](const std::string& args) {
    int s = std::system((kit + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  };
  EXPECT_EQ(status("--version"), 0);
  EXPECT_EQ(status("build --help"), 0);
  EXPECT_EQ(status("check --help"), 0);
  EXPECT_EQ(status(""), 2);
  EXPECT_EQ(status("build"), 2);
  EXPECT_EQ(status("frobnicate"), 2);
  // A folder that does not exist is a failed check, status 1, because the command line itself was
  // in order.
  EXPECT_EQ(status("check /nonexistent/folder"), 1);
}

// Runs the program in both directions, picture to .gfx and back, and then once more to .gfx, so
// that any loss on the way would show in the bytes.
TEST(CommandLine, GfxConvertsBothWays) {
  const TempDir tmp;
  const fs::path& dir = tmp.path();
  std::string kit = std::string(VELDRASK_BIN_DIR) + "/veldrask-kit";
  std::string art = std::string(VELDRASK_SOURCE_DIR) + "/tests/games/art/";
  ASSERT_EQ(std::system(
                (kit + " gfx " + art + "skull.png " + (dir / "end1.gfx").string() + " --at 110,58").c_str()),
            0);
  Bytes g = read_bytes(dir / "end1.gfx");
  // Asserted first, because the lines below index into the bytes.
  ASSERT_EQ(g.size(), format::ENDMSG_GFX_BYTES);
  // The position given with --at is stored in the file, x from byte 4 and y from byte 6. Both
  // values are below 256, so looking at the one byte is enough.
  EXPECT_EQ(g[4], 110);
  EXPECT_EQ(g[6], 58);
  ASSERT_EQ(std::system((kit + " gfx " + (dir / "end1.gfx").string() + " " + (dir / "back.png").string() +
                         " 2>/dev/null")
                            .c_str()),
            0);
  // No --at this time: the position has to come from the PNG that the program wrote itself.
  ASSERT_EQ(
      std::system((kit + " gfx " + (dir / "back.png").string() + " " + (dir / "end2.gfx").string()).c_str()),
      0);
  EXPECT_EQ(read_bytes(dir / "end2.gfx"), g);  // the position travels in the PNG's offset
  ASSERT_EQ(std::system((kit + " font " + art + "letters.bdf " + (dir / "CHAR.DAT").string()).c_str()), 0);
  EXPECT_EQ(read_bytes(dir / "CHAR.DAT").size(), format::FONT_BYTES);
  // The way back for letters, from CHAR.DAT to a picture sheet; only that the sheet was made is
  // tested, not what it shows.
  ASSERT_EQ(std::system(
                (kit + " font " + (dir / "CHAR.DAT").string() + " " + (dir / "sheet.png").string()).c_str()),
            0);
  EXPECT_TRUE(fs::exists(dir / "sheet.png"));
}
