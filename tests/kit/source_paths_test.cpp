// The files a game's source map names are read from the map's own folder
// only: coverage's HTML page of a game from anyone holds nothing else of the
// machine it was made on.
#include <gtest/gtest.h>

#include <sstream>

#include "built_game.h"
#include "compile.h"
#include "coverage.h"
#include "game_input.h"
#include "source_map.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

namespace {

const char* const GAME =
    "verb look \"LOOK\"\nscreen hall none\nobject lamp { name \"LAMP\" on look { print \"Lit.\" } }\n";

// The map as build wrote it, with its source named `source`, its own copy of
// the source's text kept (keep_text) or left out, and its lines ended by
// CR LF (crlf) or LF.
std::string map_naming(const std::string& built, const std::string& source, bool keep_text, bool crlf) {
  std::istringstream lines(built);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("source ", 0) == 0) line = "source " + source;
    if (line.rfind("text ", 0) == 0 && !keep_text) continue;
    out += line + (crlf ? "\r\n" : "\n");
  }
  return out;
}

std::string fingerprint_of(const fs::path& game_dir) {
  kit::GameInput game;
  kit::Diagnostics diags;
  EXPECT_TRUE(game.open(game_dir.string(), diags)) << diags.text();
  return kit::game_fingerprint(game);
}

}  // namespace

TEST(CoveragePaths, TheHtmlPageTakesTheSourceOnlyFromTheMapOrItsFolder) {
  const test_support::TempDir tmp;
  const fs::path game = tmp.path() / "game";
  kit::GameFiles files;
  ASSERT_NO_FATAL_FAILURE(build_game(game, GAME, files));
  write_file(game / "inside.vgs", "INSIDE THE GAME FOLDER");
  write_file(tmp.path() / "secret.vgs", "A SECRET OUTSIDE");
  write_file(tmp.path() / "run.cov", "veldrask-coverage 1\ngame " + fingerprint_of(game) + "\n");

  struct Case {
    std::string source;
    bool keep_text;
    int status;
    std::string in_page_or_message;
    bool crlf = false;
  } cases[] = {
      // build's own map carries the source, and reads no file for it
      {"/etc/passwd", true, 0, "on look { print &quot;Lit.&quot; }"},
      {"inside.vgs", false, 0, "INSIDE THE GAME FOLDER"},
      {"inside.vgs", false, 0, "INSIDE THE GAME FOLDER", true},
      {"/etc/passwd", false, 1, "its source '/etc/passwd' is not a file inside the source map's folder"},
      {(tmp.path() / "secret.vgs").string(), false, 1, "is not a file inside the source map's folder"},
      {"../secret.vgs", false, 1, "its source '../secret.vgs' is not a file inside"},
      {"sub/../../secret.vgs", false, 1, "is not a file inside"},
      {"..\\secret.vgs", false, 1, "is not a file inside"},
      {"C:/secret.vgs", false, 1, "is not a file inside"},
  };
  for (const Case& c : cases) {
    write_file(game / "game.vsm", map_naming(files.source_map, c.source, c.keep_text, c.crlf));
    const fs::path page = tmp.path() / "page.html";
    fs::remove(page);
    std::ostringstream out, err;
    const int status =
        kit::run_coverage({game.string(), {(tmp.path() / "run.cov").string()}, "", page.string()}, out, err);
    EXPECT_EQ(status, c.status) << c.source << ": " << err.str();
    const std::string said = c.status == 0 ? read_file(page) : err.str();
    EXPECT_NE(said.find(c.in_page_or_message), std::string::npos) << c.source << ":\n" << said;
    if (fs::exists(page)) {
      EXPECT_EQ(read_file(page).find("SECRET"), std::string::npos) << c.source;
    }
  }
}
