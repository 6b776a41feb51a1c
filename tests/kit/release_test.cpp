// veldrask-kit release against players of a few bytes each: the files it
// writes and what is inside them, the same bytes from two releases, a
// missing player named with the rest still written, and --check refusing a
// game whose test fails.
#include "release.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/files.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

namespace {

// Each test works in its own temporary folder: game_source copies the starter game there, players
// writes tiny player files, release runs the kit, and the result is judged by exit status, error
// text, the names in the output folder and the contents of its files. Zips are listed and read by
// the external unzip program, so the test that opens them is skipped where it is not installed.
// NAME is the stem of the game's output files: its title MY FIRST GAME in lower case with hyphens,
// then the release 1.2 that game_source adds.
const std::string NAME = "my-first-game-1.2";

// The starter game, with a release and, when given, a test of its own.
fs::path game_source(const fs::path& dir, const std::string& test = "") {
  // Call this once per folder: the copy has no overwrite option, so a second one into the same
  // place would throw on the files already there.
  const fs::path game = dir / "game";
  fs::copy(fs::path(VELDRASK_SOURCE_DIR) / "games" / "template", game, fs::copy_options::recursive);
  std::string source = read_file(game / "game.vgs");
  // The statement goes in just before the first "author ", on a line of its own. If the template
  // lost that word, find would return npos and insert would throw.
  source.insert(source.find("author "), "release \"1.2\"\n");
  write_file(game / "game.vgs", source);
  if (!test.empty()) write_file(game / "tests" / "own.keys", test);
  return game / "game.vgs";
}

// Players that hold what the kit looks for in them and nothing more; a
// script that says "</script>" must not end its element in the one file.
fs::path players(const fs::path& dir) {
  const fs::path web = dir / "players" / "web", windows = dir / "players" / "windows";
  fs::create_directories(web);
  fs::create_directories(windows);
  // The links and scripts here are what the checks on the one HTML file look for: the references
  // must be gone, and the go() in onload must still run.
  write_file(
      web / "index.html",
      "<!doctype html>\n<html><head><title>Veldrask</title>\n"
      "<link rel=\"stylesheet\" href=\"page.css\">\n<link rel=\"manifest\" href=\"manifest.webmanifest\">\n"
      "<link rel=\"icon\" href=\"data:,\">\n</head><body><h1>Veldrask</h1>\n"
      "<script src=\"page.js\"></script>\n"
      "<script src=\"veldrask.js\" onload=\"go()\" onerror=\"no()\"></script>\n</body></html>\n");
  write_file(web / "page.css", "h1 { color: red; }\n");
  write_file(web / "page.js", "const end = '</script>';\n");
  write_file(web / "veldrask.js", "function go() {}\n");
  // In base64 these eight bytes are AGFzbQEAAAA=, which the first test looks for in the HTML file;
  // change both together.
  write_file(web / "veldrask.wasm", std::vector<uint8_t>{0, 'a', 's', 'm', 1, 0, 0, 0});
  write_file(web / "manifest.webmanifest", "{ \"name\": \"Veldrask\", \"short_name\": \"Veldrask\" }\n");
  // The release has to fill in both marks: the first test allows no '@' in the zipped worker.
  write_file(web / "sw.js", "const VERSION = '@VERSION@';\nconst FILES = ['@FILES@'];\n");
  write_file(windows / "veldrask.exe", "MZ");
  return dir / "players";
}

// Runs the release in process and returns its exit status. When given, messages receives the error
// stream; the normal output is dropped. Inside, players is the path parameter and hides the
// function above.
int release(const fs::path& source, const fs::path& dist, const fs::path& players, bool check,
            std::string* messages = nullptr) {
  kit::ReleaseOptions o;
  o.source = source.string();
  o.dist = dist.string();
  o.players = players.string();
  o.check = check;
  std::ostringstream out, err;
  const int status = kit::run_release(o, out, err);
  if (messages) *messages = err.str();
  return status;
}

// Sorted because a directory iterator gives no fixed order. A missing folder gives an empty list
// instead of an exception.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives one name per line in the order the archive holds them, so a comparison also checks that
// order.
std::string zip_names(const fs::path& zip) {
  return test_support::run("unzip -Z1 " + test_support::shell_quoted(zip.string())).output;
}
// The name reaches the shell unquoted, so pass plain names without spaces or wildcards.
std::string zip_file(const fs::path& zip, const std::string& name) {
  return test_support::run("unzip -p " + test_support::shell_quoted(zip.string()) + " " + name).output;
}

TEST(Release, WritesEveryFileTheSameTwice) {
  if (!test_support::installed("unzip")) GTEST_SKIP() << "unzip is not installed";
  TempDir dir;
  const fs::path source = game_source(dir.path()), from = players(dir.path());
  std::string messages;
  ASSERT_EQ(release(source, dir.path() / "a", from, false, &messages), 0) << messages;
  ASSERT_EQ(release(source, dir.path() / "b", from, false), 0);
  // In the byte order files_in sorts by: capitals come before small letters, and '-' before '.',
  // which puts the zips ahead of the .html.
  const std::vector<std::string> expected = {
      "README.txt",   NAME + "-web.zip",  NAME + "-windows.zip",
      NAME + ".html", NAME + ".iFiction", NAME + ".veldrask",
  };
  ASSERT_EQ(files_in(dir.path() / "a"), expected);
  // A zip has a time field for each entry, so a clock reading stored there could make the two
  // releases differ.
  for (const std::string& f : expected)
    EXPECT_EQ(read_bytes(dir.path() / "a" / f), read_bytes(dir.path() / "b" / f)) << f << " differs";

  // The site's folder: the player's files and the game, in name order,
  // index.html at the root, and a worker that keeps exactly those.
  const fs::path web = dir.path() / "a" / (NAME + "-web.zip");
  EXPECT_EQ(zip_names(web), "index.html\nmanifest.webmanifest\n" + NAME +
                                ".veldrask\npage.css\npage.js\nsw.js\nveldrask.js\nveldrask.wasm\n");
  const std::string index = zip_file(web, "index.html");
  EXPECT_NE(index.find("<title>MY FIRST GAME</title>"), std::string::npos) << index;
  EXPECT_NE(index.find("window.VeldraskRelease = {\"file\": \"" + NAME + ".veldrask\"};"), std::string::npos);
  EXPECT_EQ(zip_file(web, "manifest.webmanifest"),
            "{ \"name\": \"MY FIRST GAME\", \"short_name\": \"MY FIRST GAME\" }\n");
  const std::string worker = zip_file(web, "sw.js");
  EXPECT_EQ(worker.find('@'), std::string::npos) << worker;
  EXPECT_NE(worker.find("'./', 'index.html', 'manifest.webmanifest'"), std::string::npos) << worker;

  // The one file names no other file, and its scripts end where they should.
  const std::string html = read_file(dir.path() / "a" / (NAME + ".html"));
  // The icon's href may stay because a data: URL reads no file; hence the search for href="page
  // and not for any href.
  for (const char* outside : {"src=\"", "href=\"page", "manifest"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // In a JavaScript string \/ is the same as /, so the script's value is unchanged while the HTML
  // parser sees no end tag.
  EXPECT_NE(html.find("const end = '<\\/script>';"), std::string::npos);
  EXPECT_NE(html.find("h1 { color: red; }"), std::string::npos);
  EXPECT_NE(html.find("\"wasm\": \"AGFzbQEAAAA=\""), std::string::npos);
  // An inline script fires no load event, so the onload code has to follow as a script of its own.
  EXPECT_NE(html.find("</script>\n<script>go()</script>"), std::string::npos);

  EXPECT_EQ(zip_names(dir.path() / "a" / (NAME + "-windows.zip")), NAME + ".veldrask\nveldrask.exe\n");
}

TEST(Release, NamesAMissingPlayerAndWritesTheRest) {
  TempDir dir;
  const fs::path source = game_source(dir.path());
  // The players folder exists but is empty, so the errors are about the two players inside it.
  fs::create_directories(dir.path() / "none");
  std::string messages;
  EXPECT_EQ(release(source, dir.path() / "out", dir.path() / "none", false, &messages), 1);
  EXPECT_NE(messages.find("error: no web player in " + (dir.path() / "none" / "web").string() + "; " + NAME +
                          ".html and " + NAME + "-web.zip not written"),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("error: no windows player in"), std::string::npos) << messages;
  EXPECT_EQ(files_in(dir.path() / "out"),
            (std::vector<std::string>{"README.txt", NAME + ".iFiction", NAME + ".veldrask"}));
  const std::string readme = read_file(dir.path() / "out" / "README.txt");
  // The readme must not point to a file that was not written.
  EXPECT_EQ(readme.find(".html"), std::string::npos) << readme;
  EXPECT_NE(readme.find("MY FIRST GAME\nby Your Name\nA first adventure\nRelease 1.2\n"), std::string::npos)
      << readme;
}

TEST(Release, CheckRefusesAGameWhoseTestFails) {
  TempDir dir;
  const fs::path source = game_source(dir.path(), "Enter \"look around\" Enter expect \"a dragon\"\n");
  std::string messages;
  // Calling players again below is fine: it accepts folders that exist and writes the same files.
  EXPECT_EQ(release(source, dir.path() / "out", players(dir.path()), true, &messages), 1);
  EXPECT_NE(messages.find("the game's tests failed; nothing released"), std::string::npos) << messages;
  // Even the output folder is absent, so the game's tests run before anything is written.
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
  // Without --check the same game is released.
  EXPECT_EQ(release(source, dir.path() / "out", players(dir.path()), false), 0);
}

}  // namespace
