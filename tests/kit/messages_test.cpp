// What the kit says about files made by hand or by another system: the
// bytes it quotes reach the terminal escaped, numbers are quoted whole,
// line ends of every system are read alike, and each message says what is
// true of the game.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "built_game.h"
#include "compile.h"
#include "kit.h"
#include "play.h"
#include "source_map.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "world_map.h"

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

namespace {

const char* const GAME = "verb look \"LOOK\"\nscreen hall none\nobject lamp { name \"LAMP\" }\n";

}  // namespace

TEST(Messages, SayWhatIsTrueOfTheFilesAsTheyAre) {
  const test_support::TempDir tmp;
  const fs::path game = tmp.path() / "game";
  kit::GameFiles files;
  ASSERT_NO_FATAL_FAILURE(build_game(game, GAME, files));
  write_file(tmp.path() / "broken.vgs", "screen hall\nobject\n");

  auto check_with_texts = [&](const std::string& texts) {
    return [&, texts](std::ostream& err) {
      write_file(game / "GAME.TXT", texts);
      return kit::run_check(game.string(), err);
    };
  };
  std::string crlf_map;
  for (char c : files.source_map) crlf_map += c == '\n' ? std::string("\r\n") : std::string(1, c);

  struct Case {
    const char* what;
    std::function<int(std::ostream&)> run;
    int status;
    std::string said, not_said;
  } cases[] = {
      {"a control byte in a name", check_with_texts("ti\x7Ftle: X\n"), 1, "unknown name 'ti\\x7Ftle'",
       "\x7F"},
      {"a control byte in an alias's key", check_with_texts("alias: I = {F\x1B[2J}\n"), 1,
       "the key {F\\x1B[2J}", "\x1B"},
      {"a screen number past 32 bits", check_with_texts("enter 4294967296: x\n"), 1,
       "enter 4294967296: the game has no screen 4294967296", "429496:"},
      {"CR line ends after a comment", check_with_texts("# mine\rtitel: X\r"), 1,
       "GAME.TXT:2: error: unknown name 'titel'", ""},
      {"CR LF and CR line ends together", check_with_texts("# mine\r\ntitle: X\rnag: Y\r\n"), 0, "", "error"},
      {"the first build fails",
       [&](std::ostream& err) {
         return kit::run_play({(tmp.path() / "broken.vgs").string(), "/bin/true"}, err);
       },
       1, "veldrask-kit play: not built; no game was started", "plays on"},
      {"a source map with CR LF line ends",
       [&](std::ostream& err) {
         fs::remove(game / "GAME.TXT");
         write_file(game / kit::SOURCE_MAP_NAME, crlf_map);
         const int status = kit::run_map(game.string(), (tmp.path() / "map.dot").string(), err);
         if (read_file(tmp.path() / "map.dot").find("<B>hall</B>") == std::string::npos)
           err << "the map does not name the screen from the source map";
         return status;
       },
       0, "", "source map"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    EXPECT_EQ(c.run(err), c.status) << c.what << ": " << err.str();
    EXPECT_NE(err.str().find(c.said), std::string::npos) << c.what << ": " << err.str();
    if (!c.not_said.empty()) {
      EXPECT_EQ(err.str().find(c.not_said), std::string::npos) << c.what << ": " << err.str();
    }
  }
}
