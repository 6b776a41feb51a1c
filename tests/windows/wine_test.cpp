// The Windows programs under Wine, held against the Linux ones: the zip as
// a player gets it, the replay and the kit giving the same bytes and the
// same messages, paths with a space and letters beyond ASCII, and the
// player in a window. One process for all, so that Wine's prefix, made in
// a temporary folder, starts once; it goes at the end with the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "demo/demo_game_file.h"
#include "demo/demo_support.h"
#include "e2e/demo_in_window.h"

using namespace demo_test;

namespace {

const fs::path windows_dir{VELDRASK_WINDOWS_DIR};
const std::string zip_name = VELDRASK_ZIP_NAME;
const fs::path wine{VELDRASK_WINE};

const char* const game_files[] = {"GAME.DAT", "CHAR.DAT", "begin.gfx", "END.gfx", "end1.gfx",
                                  "end2.gfx", "end3.gfx", "end4.gfx",  "end5.gfx"};

void stop_wine();
fs::path wine_server() { return wine.parent_path() / "wineserver"; }

// The temporary folder and the Wine prefix of the whole run.
struct Session {
  std::unique_ptr<test_support::TempDir> tmp;
  fs::path unpacked;    // the zip's folder, unpacked under a path with a space and a non-ASCII letter
  std::string failure;  // why the session could not start, for every test to report
};
Session* session = nullptr;

class WineSession : public ::testing::Environment {
 public:
  void SetUp() override {
    session = &s_;
    s_.tmp = std::make_unique<test_support::TempDir>("veldrask-wine");
    const fs::path& tmp = s_.tmp->path();
    fs::path zip = windows_dir / (zip_name + ".zip");
    if (!fs::exists(zip)) return fail("no " + zip.string() + ": make windows-zip makes it (make test does)");
    if (!fs::exists(wine)) return fail("wine64 missing (scripts/install-deps windows installs it)");
    // Wine keeps everything in its prefix and under HOME; both are ours.
    // No Mono and Gecko installers, no menu entries for the desktop.
    fs::create_directories(tmp / "home");
    setenv("HOME", (tmp / "home").c_str(), 1);
    setenv("WINEPREFIX", (tmp / "prefix").c_str(), 1);
    // Wine's server keeps its socket and lock in a folder of TMPDIR.
    fs::create_directories(tmp / "wine-tmp");
    setenv("TMPDIR", (tmp / "wine-tmp").c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d", 1);
    // The console programs need no display; the window tests bring their own.
    unsetenv("DISPLAY");
    // One server for the console tests, kept up, so that the processes Wine
    // runs beside every program (services, devices, the desktop) start once,
    // here, with their output in a file. Started by a test's program instead,
    // they wrote into its output, and under load one of them once crashed
    // there. The server needs the prefix's folder to be there.
    fs::create_directories(tmp / "prefix");
    const fs::path boot_log = tmp / "wineboot.log";
    Result boot = run("timeout 60 " + quoted(wine_server()) + " -p >/dev/null 2>&1 && timeout 300 " +
                      quoted(wine) + " wineboot --init >" + quoted(boot_log) + " 2>&1");
    if (boot.status != 0) return fail("wineboot failed: " + read_file(boot_log));

    s_.unpacked = tmp / "Spiele für dich";
    fs::create_directories(s_.unpacked);
    Result unzip = run("cd " + quoted(s_.unpacked) + " && cmake -E tar xf " + quoted(zip));
    if (unzip.status != 0) return fail("cannot unpack the zip: " + unzip.output);
    s_.unpacked /= zip_name;
  }

  void TearDown() override {
    if (getenv("WINEPREFIX")) stop_wine();
    s_.tmp.reset();
  }

 private:
  void fail(const std::string& why) { s_.failure = why; }
  Session s_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new WineSession);

// Ends every Wine process of the prefix and waits for its server to go.
// Wine's desktop keeps the display its first program found, so a window
// test starts Wine afresh on its own display.
void stop_wine() {
  const std::string server = quoted(wine_server());
  run("timeout 60 " + server + " -k; timeout 60 " + server + " -w");
}

#define REQUIRE_SESSION() \
  ASSERT_TRUE(session && session->failure.empty()) << (session ? session->failure : "")

const fs::path& tmp() { return session->tmp->path(); }

// A Windows program of the build (not the zip's), run by Wine in `dir`.
Result wine_run(const std::string& program, const std::string& args, const fs::path& dir) {
  return run("cd " + quoted(dir) + " && timeout 300 " + quoted(wine) + " " +
             quoted(windows_dir / "bin" / (program + ".exe")) + " " + args);
}

// The same program of the Linux build.
Result linux_run(const std::string& program, const std::string& args, const fs::path& dir) {
  return run("cd " + quoted(dir) + " && " + quoted(bin_dir / program) + " " + args);
}

// The console's line ends are the system's; the text is the same. Lines
// of Wine's own about a process of its own ("wine: Unhandled page fault
// ...") are not the program's: the window tests start Wine afresh, and its
// processes write where the program does. A program that crashed still
// shows in its status.
std::string lf(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("wine: ", 0) == 0) continue;
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    out += line + (lines.eof() ? "" : "\n");
  }
  return out;
}

// Every file below a folder, by its path relative to it.
std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

// A Unix path as the Windows programs under Wine name it.
std::string win(const fs::path& p) { return quoted(fs::path("Z:" + p.string())); }

// The same as Explorer hands it to a program a file is dropped onto: with
// backslashes, not quoted for a shell.
std::string dropped(const fs::path& p) {
  std::string path = "Z:" + p.string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// ---- the zip --------------------------------------------------------------------------------

TEST(WindowsZip, HoldsTheProgramsTheDemoAndTheTexts) {
  REQUIRE_SESSION();
  const fs::path& z = session->unpacked;
  for (const char* exe : {"veldrask.exe", "veldrask-replay.exe", "veldrask-kit.exe"})
    EXPECT_TRUE(fs::is_regular_file(z / exe)) << exe;
  for (const char* name : game_files) EXPECT_TRUE(read_file(z / name) == read_file(demo_dir / name)) << name;

  const std::string readme = read_file(z / "README.txt");
  ASSERT_FALSE(readme.empty());
  for (size_t i = 0; i < readme.size(); ++i) {
    if (readme[i] == '\n') {
      ASSERT_TRUE(i > 0 && readme[i - 1] == '\r') << "a bare line feed at byte " << i;
    }
  }
  for (const char* key : {"F10", "Alt+Enter", "F5", "Esc"})
    EXPECT_NE(readme.find(key), std::string::npos) << key;
  EXPECT_NE(read_file(z / "LICENSE.txt").find("MIT License"), std::string::npos);
  for (const char* library : {"SDL2", "libspng", "libzip", "zlib", "mingw-w64-runtime"})
    EXPECT_FALSE(read_file(z / "licences" / (std::string(library) + ".txt")).empty()) << library;
}

// Statically linked, the programs need only what every Windows has.
TEST(WindowsZip, ProgramsImportOnlySystemDllsOrTheirOwn) {
  REQUIRE_SESSION();
  static const std::set<std::string> system_dlls = {
      "advapi32.dll", "comctl32.dll", "comdlg32.dll", "dinput8.dll",  "gdi32.dll",    "imm32.dll",
      "kernel32.dll", "msvcrt.dll",   "ole32.dll",    "oleaut32.dll", "setupapi.dll", "shell32.dll",
      "user32.dll",   "version.dll",  "winmm.dll",    "ws2_32.dll",   "ucrtbase.dll", "shlwapi.dll"};
  const fs::path& z = session->unpacked;
  struct Case {
    const char* exe;
    const char* subsystem;
  } cases[] = {{"veldrask.exe", "(Windows GUI)"},
               {"veldrask-replay.exe", "(Windows CUI)"},
               {"veldrask-kit.exe", "(Windows CUI)"}};
  for (const Case& c : cases) {
    Result dump = run(quoted(fs::path(VELDRASK_OBJDUMP)) + " -p " + quoted(z / c.exe));
    ASSERT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find(c.subsystem), std::string::npos) << c.exe << " is not a " << c.subsystem;
    size_t at = 0;
    int imports = 0;
    while ((at = dump.output.find("DLL Name: ", at)) != std::string::npos) {
      at += 10;
      std::string dll = dump.output.substr(at, dump.output.find('\n', at) - at);
      std::string lower = dll;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char ch) { return std::tolower(ch); });
      bool system = system_dlls.count(lower) || lower.rfind("api-ms-win-", 0) == 0;
      EXPECT_TRUE(system || fs::exists(z / dll))
          << c.exe << " imports " << dll << ", which the zip does not hold";
      ++imports;
    }
    EXPECT_GT(imports, 0) << c.exe;
  }
}

// The icon and the version resource, and the manifest that makes UTF-8 the
// programs' code page.
TEST(WindowsZip, ProgramsCarryTheirResources) {
  REQUIRE_SESSION();
  for (const char* exe : {"veldrask.exe", "veldrask-replay.exe", "veldrask-kit.exe"}) {
    Result rc = run(quoted(fs::path(VELDRASK_WINDRES)) + " -i " + quoted(session->unpacked / exe) + " -O rc");
    ASSERT_EQ(rc.status, 0) << rc.output;
    EXPECT_NE(rc.output.find("VALUE \"ProductVersion\", \"" + std::string(VELDRASK_VERSION) + "\""),
              std::string::npos)
        << exe;
    EXPECT_NE(rc.output.find("RT_MANIFEST"), std::string::npos) << exe;
    EXPECT_EQ(rc.output.find("RT_GROUP_ICON") != std::string::npos, std::string(exe) == "veldrask.exe")
        << exe;
    const std::string bytes = read_file(session->unpacked / exe);
    std::string code_page =
        "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8";
    EXPECT_NE(bytes.find(code_page), std::string::npos) << exe;
  }
}

// ---- the replay -------------------------------------------------------------------------------

TEST(WindowsReplay, WalkthroughGivesTheSnapshotsAndTraceOfLinux) {
  REQUIRE_SESSION();
  // The walkthrough with a look at the title first, beside its own
  // snapshots and the final one.
  fs::path keys = tmp() / "walkthrough.keys";
  write_file(keys, "snap title\n" + read_file(source_dir / "games/demo/walkthrough.keys"));
  fs::path l = tmp() / "replay-linux", w = tmp() / "replay-windows";
  Result native = linux_run("veldrask-replay",
                            "--dir " + quoted(demo_dir) + " --keys " + quoted(keys) + " --snap-dir " +
                                quoted(l / "snaps") + " --trace " + quoted(l / "trace.jsonl"),
                            tmp());
  ASSERT_EQ(native.status, 0) << native.output;
  Result windows = wine_run("veldrask-replay",
                            "--dir " + win(demo_dir) + " --keys " + win(keys) + " --snap-dir " +
                                win(w / "snaps") + " --trace " + win(w / "trace.jsonl"),
                            tmp());
  EXPECT_EQ(windows.status, 0) << windows.output;
  // Standard output carries the game's own bytes, line ends included.
  EXPECT_EQ(windows.output, native.output);
  ASSERT_EQ(files_in(w), files_in(l));
  EXPECT_GT(files_in(l / "snaps").size(), 1u);
  for (const std::string& name : files_in(l)) EXPECT_TRUE(read_file(w / name) == read_file(l / name)) << name;
}

// The walkthrough from the demo's game file, under a name with a space and a
// non-ASCII letter: the snapshots of the Linux replay from the folder.
TEST(WindowsReplay, WalkthroughFromTheGameFileGivesTheSnapshotsOfLinux) {
  REQUIRE_SESSION();
  fs::path dir = tmp() / "Spiel ö";
  fs::create_directories(dir);
  write_game_file(demo_files(), dir / "Die Burg ä.veldrask");
  const std::string keys = " --keys " + quoted(source_dir / "games/demo/walkthrough.keys");
  Result native = linux_run("veldrask-replay",
                            "--dir " + quoted(demo_dir) + keys + " --snap-dir " + quoted(dir / "l"), tmp());
  ASSERT_EQ(native.status, 0) << native.output;
  Result windows =
      wine_run("veldrask-replay",
               "--dir " + win(dir / "Die Burg ä.veldrask") + " --keys " +
                   win(source_dir / "games/demo/walkthrough.keys") + " --snap-dir " + win(dir / "w"),
               tmp());
  EXPECT_EQ(windows.status, 0) << windows.output;
  ASSERT_EQ(files_in(dir / "w"), files_in(dir / "l"));
  for (const std::string& name : files_in(dir / "l"))
    EXPECT_TRUE(read_file(dir / "w" / name) == read_file(dir / "l" / name)) << name;
}

// Bad command lines and key scripts: the same messages and statuses.
TEST(WindowsReplay, BadInputGetsTheMessagesAndStatusOfLinux) {
  REQUIRE_SESSION();
  fs::path dir = tmp() / "replay-bad";
  fs::create_directories(dir);
  write_file(dir / "typo.keys", "Enter \"look\" Entr\n");
  write_file(dir / "empty.keys", "");
  write_file(dir / "not a zip.veldrask", "GAME.DAT");
  PackedFiles without_game = demo_files();
  without_game.erase(without_game.begin());
  write_game_file(without_game, dir / "no game.veldrask");
  const std::string game = " --dir " + quoted(demo_dir);
  const char* const cases[] = {
      "--frobnicate",
      "--keys missing.keys",
      "--keys typo.keys",
      "--dir nowhere --keys empty.keys",
      "--fail-alloc x",
      "--keys empty.keys --key-ms 99999999999",
      "--dir 'not a zip.veldrask'",
      "--dir 'no game.veldrask'",
      "--dir missing.veldrask",
  };
  for (const char* args : cases) {
    Result native = linux_run("veldrask-replay", args, dir);
    Result windows = wine_run("veldrask-replay", args, dir);
    EXPECT_NE(native.status, 0) << args;
    EXPECT_EQ(windows.status, native.status) << args << "\n" << windows.output;
    EXPECT_EQ(lf(windows.output), native.output) << args;
  }
  // A game that asks for a key after the script has ended.
  Result native = linux_run("veldrask-replay", "--keys empty.keys" + game, dir);
  Result windows = wine_run("veldrask-replay", "--keys empty.keys --dir " + win(demo_dir), dir);
  EXPECT_EQ(native.status, 3);
  EXPECT_EQ(windows.status, native.status) << windows.output;
}

// ---- the kit and odd paths -------------------------------------------------------------------

// The demo's source and art under a folder with a space and a non-ASCII
// letter, built there by the Windows kit, played by the Windows replay with
// a key script from such a folder, and checked.
TEST(WindowsKit, BuildsTheDemoByteForByteAndPlaysItUnderAPathWithASpaceAndAnUmlaut) {
  REQUIRE_SESSION();
  fs::path source = tmp() / "Quelle ä", game = tmp() / "Mein Spiel ü";
  fs::create_directories(source);
  fs::copy(source_dir / "games/demo", source, fs::copy_options::recursive);
  Result build = wine_run("veldrask-kit", "build " + win(source / "game.vgs") + " -o " + win(game), tmp());
  ASSERT_EQ(build.status, 0) << build.output;
  for (const char* name : game_files)
    EXPECT_TRUE(read_file(game / name) == read_file(demo_dir / name))
        << name << " differs from the Linux kit's";
  // Names in another letter case, as a game copied from other media has them.
  fs::rename(game / "GAME.DAT", game / "game.dat");
  fs::rename(game / "begin.gfx", game / "BEGIN.GFX");
  fs::copy_file(source_dir / "games/demo/walkthrough.keys", game / "Lösung.keys");
  Result play = wine_run(
      "veldrask-replay",
      "--dir " + win(game) + " --keys " + win(game / "Lösung.keys") + " --snap-dir " + win(game / "Bilder ö"),
      tmp());
  EXPECT_EQ(play.status, 0) << play.output;
  EXPECT_TRUE(fs::exists(game / "Bilder ö" / "final.png"));
  Result check = wine_run("veldrask-kit", "check " + win(game), tmp());
  EXPECT_EQ(check.status, 0) << check.output;
}

// Sources full of mistakes, of the parser's and of the compiler's: the
// Windows kit finds the same ones, in the same words and order. Numbers of
// 32 bits and more catch a kit that reads them into a narrower type.
TEST(WindowsKit, BadSourcesGetTheMessagesOfLinux) {
  REQUIRE_SESSION();
  fs::path dir = tmp() / "kit-bad";
  fs::create_directories(dir);
  const std::string body = R"(palette "art/missing.gpl"
screen hall "art/nowhere.png"
verb look "LOOK"
object lamp {
  name "LAMP"
  screen hall
  flags 3000000000
  on look { delay 4294967295 }
  on look { delay -2147483649 }
}
)";
  write_file(dir / "compile.vgs", body);
  write_file(dir / "parse.vgs",
             body + "endmsg 6 \"art/end.png\" at 0, 0\nobject x { on look { delay 99999999999 } }\n" +
                 "frobnicate\n");
  const char* const cases[] = {"build compile.vgs -o out", "build parse.vgs -o out",
                               "build missing.vgs -o out", "check nowhere",
                               "dump compile.vgs -o x",    "frobnicate"};
  for (const char* args : cases) {
    Result native = linux_run("veldrask-kit", args, dir);
    Result windows = wine_run("veldrask-kit", args, dir);
    EXPECT_NE(native.status, 0) << args;
    EXPECT_EQ(windows.status, native.status) << args;
    EXPECT_EQ(lf(windows.output), native.output) << args;
  }
}

// veldrask-kit test under Wine: the Windows kit builds a game from a folder
// with a space and a non-ASCII letter, plays its scripts through the
// Windows replay, several at once, and reports what the Linux kit does. The
// lines of the scripts as they end are in the order they ended.
TEST(WindowsKit, TestPlaysTheScriptsSeveralAtOnceAndReportsAsLinuxDoes) {
  REQUIRE_SESSION();
  const fs::path dir = tmp() / "kit-test";
  const std::string game = "Prüfung ä";
  fs::create_directories(dir / game);
  fs::copy(source_dir / "games/demo", dir / game, fs::copy_options::recursive);
  write_file(dir / game / "tests" / "wrong.keys", "Enter\nexpect-screen 99\n");
  const std::string args = "test " + quoted(fs::path(game)) + " --jobs 4";
  const auto sorted_lines = [&game](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      for (size_t at; (at = line.find(game + "\\tests\\")) != std::string::npos;)
        line.replace(at, game.size() + 7, game + "/tests/");
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  Result native = linux_run("veldrask-kit", args, dir);
  Result windows = wine_run("veldrask-kit", args, dir);
  EXPECT_EQ(native.status, 1) << native.output;
  EXPECT_EQ(windows.status, native.status) << windows.output;
  EXPECT_EQ(sorted_lines(lf(windows.output)), sorted_lines(native.output));
}

// ---- the host layer --------------------------------------------------------------------------

TEST(WindowsHost, NamesTheUsersFoldersAndEntersAFolderOfAnyName) {
  REQUIRE_SESSION();
  Result probe = wine_run("host-probe", "'Ordner für Bilder'", tmp());
  ASSERT_EQ(probe.status, 0) << probe.output;
  std::string out = lf(probe.output);
  auto value = [&](const std::string& name) {
    size_t at = out.find(name + "=");
    return at == std::string::npos
               ? ""
               : out.substr(at + name.size() + 1, out.find('\n', at) - at - name.size() - 1);
  };
  auto ends_with = [](const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_TRUE(ends_with(value("data"), "\\AppData\\Roaming\\Veldrask")) << out;
  EXPECT_EQ(value("config"), value("data"));
  EXPECT_TRUE(ends_with(value("pictures"), "\\Pictures")) << out;
  EXPECT_EQ(value("shelves"), value("data") + "\\games") << "the player's own shelf, and no system's";
  EXPECT_EQ(value("entered"), "1");
  EXPECT_TRUE(ends_with(value("current"), "\\Ordner für Bilder")) << out;
  EXPECT_EQ(value("listed"), "1");
  EXPECT_EQ(value("replaced"), "1 new");
  EXPECT_TRUE(fs::is_directory(tmp() / "Ordner für Bilder"));
}

// ---- the player ------------------------------------------------------------------------------

// The files of a user of the prefix: the first match of a name under each
// user's folder.
std::vector<fs::path> users_files(const fs::path& under_user, const std::string& prefix) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& user : fs::directory_iterator(tmp() / "prefix/drive_c/users", ec)) {
    for (const auto& e : fs::directory_iterator(user.path() / under_user, ec))
      if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
  }
  return found;
}

// Played from the zip as a player would, started from another folder as a
// shortcut may start it: the demo beside it is the game. A screenshot on the
// way goes to the user's Pictures folder, and the settings to the roaming
// AppData.
TEST(WindowsPlayer, StartsFromTheZipAndLeavesWithF10Y) {
  REQUIRE_SESSION();
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  stop_wine();
  fs::path scratch = tmp() / "player";
  fs::create_directories(scratch);
  e2e::Desktop desktop(scratch, scratch, {wine.string(), (session->unpacked / "veldrask.exe").string()},
                       {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(desktop.ready()) << "Xvfb or Wine did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window("The Keep of Veldrask")) << "no window titled The Keep of Veldrask\n"
                                                           << desktop.log();
  desktop.keys("key alt+p");
  EXPECT_EQ(e2e::play_title_to_exit(desktop, scratch), 0) << desktop.log();
  EXPECT_EQ(users_files("AppData/Roaming/Veldrask", "settings").size(), 1u);
  EXPECT_EQ(users_files("Pictures", "veldrask-").size(), 2u) << "the picture and the window";
}

// A copy of the zip's player in a folder with no game beside it.
fs::path lone_player() {
  const fs::path program = tmp() / "Programm ohne Spiel" / "veldrask.exe";
  fs::create_directories(program.parent_path());
  fs::copy_file(session->unpacked / "veldrask.exe", program, fs::copy_options::overwrite_existing);
  return program;
}

// A game file dropped onto veldrask.exe: Explorer starts it with the file's
// whole path, here with spaces and letters beyond ASCII, in a folder that
// holds no game.
TEST(WindowsPlayer, PlaysAGameFileDroppedOntoIt) {
  REQUIRE_SESSION();
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  fs::path games = tmp() / "Meine Spiele ß", elsewhere = tmp() / "anderswo", scratch = tmp() / "dropped";
  fs::create_directories(games);
  fs::create_directories(elsewhere);
  fs::create_directories(scratch);
  write_game_file(demo_files(), games / "Die Burg ä.veldrask");
  // With no game beside the player, as the zip's has, only the file dropped
  // can be the one played.
  stop_wine();
  e2e::Desktop desktop(elsewhere, scratch,
                       {wine.string(), lone_player().string(), dropped(games / "Die Burg ä.veldrask")},
                       {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(desktop.ready()) << "Xvfb or Wine did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window("The Keep of Veldrask")) << "no window titled The Keep of Veldrask\n"
                                                           << desktop.log();
  EXPECT_EQ(e2e::play_title_to_exit(desktop, scratch), 0) << desktop.log();
}

// Started where there is no game, the player opens the shelf of games in the
// roaming AppData, plays the game chosen and comes back to it; the replay
// keeps the engine's message and its status there.
TEST(WindowsPlayer, WithoutAGameOpensTheShelfInAppData) {
  REQUIRE_SESSION();
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  fs::path empty = tmp() / "kein Spiel", scratch = tmp() / "shelf";
  fs::create_directories(empty);
  fs::create_directories(scratch);
  Result native = linux_run("veldrask-replay", "", empty);
  EXPECT_EQ(native.status, 1) << native.output;
  EXPECT_EQ(native.output, "1 Error while opening main game file....exiting\n");
  // The shelf that the host layer names (C:\...), in the prefix's drive_c.
  Result probe = wine_run("host-probe", "", tmp());
  ASSERT_EQ(probe.status, 0) << probe.output;
  const std::string out = lf(probe.output);
  const size_t at = out.find("shelves=C:\\");
  ASSERT_NE(at, std::string::npos) << out;
  std::string inside = out.substr(at + 11, out.find('\n', at) - at - 11);
  std::replace(inside.begin(), inside.end(), '\\', '/');
  const fs::path shelf = tmp() / "prefix/drive_c" / inside;
  fs::create_directories(shelf);
  write_game_file(demo_files(), shelf / "Die Burg ä.veldrask");
  stop_wine();
  e2e::Desktop desktop(empty, scratch, {wine.string(), lone_player().string()},
                       {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(desktop.ready()) << "Xvfb or Wine did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window()) << desktop.log();
  desktop.keys("key Return");
  ASSERT_TRUE(desktop.title_becomes("The Keep of Veldrask")) << "the game file on the shelf was not played\n"
                                                             << desktop.log();
  desktop.keys("key F10");
  desktop.keys("key y");
  ASSERT_TRUE(desktop.title_becomes("Veldrask")) << "not back on the shelf\n" << desktop.log();
  desktop.keys("key F10");
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
}

// Given a damaged game file, the player says so as the other front ends do:
// in a message box since no console is there to show it, and ends with
// status 1 once the box is closed.
TEST(WindowsPlayer, WithABadGameFileShowsTheLineAndEndsWithOne) {
  REQUIRE_SESSION();
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  fs::path empty = tmp() / "kein Spiel", scratch = tmp() / "no-game";
  fs::create_directories(empty);
  fs::create_directories(scratch);
  write_file(empty / "kaputt ü.veldrask", "GAME.DAT");
  Result native = linux_run("veldrask-replay", "--dir 'kaputt ü.veldrask'", empty);
  ASSERT_EQ(native.status, 1) << native.output;
  stop_wine();
  e2e::Desktop desktop(empty, scratch, {wine.string(), lone_player().string(), "kaputt ü.veldrask"},
                       {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(desktop.ready()) << "Xvfb or Wine did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window()) << "no message box titled Veldrask\n" << desktop.log();
  desktop.keys("key Return");
  EXPECT_EQ(desktop.wait_exit(), 1) << desktop.log();
  EXPECT_EQ(lf(read_file(scratch / "veldrask.log")), native.output);
}

// The Windows zip of the kit's release of the demo: its program started
// from the unpacked folder with no arguments plays the game beside it.
TEST(WindowsPlayer, TheReleasesZipPlaysItsGameAtADoubleClick) {
  REQUIRE_SESSION();
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";
  const fs::path dist = tmp() / "release", folder = tmp() / "Veröffentlichung", scratch = tmp() / "released";
  Result released = run(quoted(fs::path(VELDRASK_BIN_DIR) / "veldrask-kit") + " release " +
                        quoted(source_dir / "games/demo/game.vgs") + " -o " + quoted(dist));
  ASSERT_EQ(released.status, 0) << released.output;
  fs::create_directories(folder);
  fs::create_directories(scratch);
  Result unzip = run("cd " + quoted(folder) + " && cmake -E tar xf " +
                     quoted(dist / "the-keep-of-veldrask-windows.zip"));
  ASSERT_EQ(unzip.status, 0) << unzip.output;
  stop_wine();
  e2e::Desktop desktop(folder, scratch, {wine.string(), (folder / "veldrask.exe").string()},
                       {{"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(desktop.ready()) << "Xvfb or Wine did not start\n" << desktop.log();
  ASSERT_TRUE(desktop.find_window("The Keep of Veldrask")) << "no window titled The Keep of Veldrask\n"
                                                           << desktop.log();
  EXPECT_EQ(e2e::play_title_to_exit(desktop, scratch), 0) << desktop.log();
}

}  // namespace
