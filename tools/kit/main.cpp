// veldrask-kit: the authoring tools. Usage errors exit 2, failures 1.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

#include "cover.h"
#include "coverage.h"
#include "kit.h"
#include "platform/host.h"
#include "play.h"
#include "release.h"
#include "test_runner.h"
#include "world_index.h"
#include "world_map.h"

// Declares the subcommands of the command line with CLI11, binds their options to local variables,
// and hands the chosen one to its kit::run_ function, whose return value becomes the exit status.
// Control runs in three stages: the declarations, a check of the first word followed by the parse,
// then a chain of tests for the subcommand that was parsed. The locals hold only defaults until
// the parse has filled them, so nothing may act on them earlier. CLI11 keeps references to them,
// so they must stay alive and in place until the parse is over.
int main(int argc, char** argv) {
  host_console_program(false);
  CLI::App app{"veldrask-kit: compile, decompile, check and convert Veldrask games"};
  // The text is joined by the preprocessor's rule for adjacent literals, so VELDRASK_VERSION has
  // to be a string literal, not a variable or a number.
  app.set_version_flag("--version", "veldrask-kit " VELDRASK_VERSION);
  // Exactly one subcommand is accepted, which is what lets the subcommands share variables and
  // makes the order of the tests after the parse irrelevant.
  app.require_subcommand(1);

  // Several subcommands bind these same variables: out, for one, serves build, dump, pack, unpack,
  // map, gfx, font and cover. They do not clash, because only the options of the subcommand given
  // are written. A default set here for one subcommand would be seen by the others too.
  std::string source, out, in, dir;
  bool nearest = false;
  auto* build =
      app.add_subcommand("build", "compile a game source and its art to a game folder or a game file");
  build->add_option("SOURCE", source, "the game source (.vgs)")->required();
  build
      ->add_option("-o,--output", out,
                   "the folder to write GAME.DAT, CHAR.DAT and the .gfx files to, or a NAME.veldrask to pack "
                   "them into")
      ->required();
  build->add_flag(
      "--nearest", nearest,
      "a colour that the palette lacks takes the palette's nearest colour instead of being an error");

  kit::PlayOptions popt;
  auto* play = app.add_subcommand(
      "play",
      "build a game source and play it; every save of the source or its art reloads the game in place");
  play->add_option("SOURCE", popt.source, "the game source (.vgs)")->required();
  play->add_option("--veldrask", popt.veldrask,
                   "the veldrask to play with; default: beside veldrask-kit, else on PATH");
  play->add_flag("--nearest", popt.nearest, "as for build");

  auto* dump = app.add_subcommand(
      "dump",
      "decompile a game (folder, GAME.DAT or game file) to source, PNG pictures, palette and letter set");
  dump->add_option("INPUT", in, "a game folder, its GAME.DAT or a game file (.veldrask)")->required();
  dump->add_option("-o,--output", out, "the folder for game.vgs and the art")->required();

  auto* check = app.add_subcommand("check", "check a game folder or game file; exit 1 when it has errors");
  check->add_option("GAME", dir, "the game folder or game file (.veldrask)")->required();

  auto* pack = app.add_subcommand("pack", "pack a built game folder into one game file");
  pack->add_option("GAME_DIR", dir, "the game folder, with its card (game.iFiction)")->required();
  pack->add_option("-o,--output", out, "the game file to write, NAME.veldrask")->required();

  // Becomes the overwrite argument of run_unpack; while it is false, one file that is already
  // there makes unpack stop before it writes anything.
  bool force = false;
  auto* unpack = app.add_subcommand("unpack", "unpack a game file into a game folder");
  unpack->add_option("GAME", in, "the game file (.veldrask)")->required();
  unpack->add_option("-o,--output", out, "the folder to write its files to")->required();
  unpack->add_flag("--force", force, "replace files of the same names that are there");

  // Its terminal field has no option here; it is filled in after the parse, just before the tests
  // run.
  kit::TestOptions topt;
  auto* test =
      app.add_subcommand("test", "play a game's key scripts (tests/*.keys) and check their expectations");
  test->add_option("DIR", topt.dir, "the game's folder, with its source and tests/")->required();
  test->add_option("SCRIPTS", topt.scripts,
                   "the scripts to play (files, or names in DIR/tests); default: all");
  test->add_option("--game", topt.game,
                   "the built game; default: DIR when it holds GAME.DAT, else DIR's source built");
  test->add_option("--coverage", topt.coverage,
                   "a folder for a coverage record of each script (for coverage)");
  test->add_option("--replay", topt.replay,
                   "the veldrask-replay to use; default: beside veldrask-kit, else on PATH");
  test->add_option("--snap-dir", topt.snap_dir,
                   "a folder for the snapshots (snap NAME) of each script, in SNAP_DIR/SCRIPT/");
  test->add_option("-j,--jobs", topt.jobs, "scripts played at once (default: one per processor)");

  std::string map_input;
  auto* map = app.add_subcommand("map", "draw the screens, the goscr between them and their objects");
  map->add_option("GAME", map_input,
                  "a game folder (or its GAME.DAT), a game file (.veldrask) or a source (.vgs)")
      ->required();
  map->add_option("-o,--output", out, "the map: .dot, .svg or .png")->required();

  kit::CoverageOptions copt;
  auto* coverage =
      app.add_subcommand("coverage", "report which commands, branches and answers the replays ran");
  coverage
      ->add_option("GAME_DIR", copt.game_dir, "the built game folder (with its source map), or its game file")
      ->required();
  coverage
      ->add_option("RECORDS", copt.records, "files of veldrask-replay --coverage, or folders of them (*.cov)")
      ->required();
  coverage->add_option("--map", copt.map,
                       "the source map; default: GAME_DIR/game.vsm, numbers when there is none");
  coverage->add_option("--html", copt.html, "also write the source with its counts as an HTML page");

  kit::GfxOptions gopt;
  // Holds X,Y as typed, since one option fills two numbers; it is split into gopt.x and gopt.y
  // after the parse.
  std::string at;
  auto* gfx =
      app.add_subcommand("gfx", "convert PNG -> .gfx / picture record, or .gfx / picture record -> PNG");
  gfx->add_option("IN", in, "input: .png, .gfx or .pic (a bare picture record)")->required();
  gfx->add_option("OUT", out, "output: .gfx, .pic or .png")->required();
  gfx->add_option("--palette", gopt.palette, "palette (.gpl or indexed PNG); default: the built-in one");
  gfx->add_option("--at", at,
                  "position X,Y of the picture on the screen (PNG input; default: the PNG's offset or 0,0)");
  gfx->add_flag(
      "--nearest", gopt.nearest,
      "a colour that the palette lacks takes the palette's nearest colour instead of being an error");
  // The check runs only on a value that was given, so without the option size stays empty, which
  // GfxOptions takes to mean that OUT's name decides.
  gfx->add_option(
         "--size", gopt.size,
         "file size: title (32,008 bytes), endmsg (11,488) or picture (no padding); default from OUT's name")
      ->check(CLI::IsMember({"title", "endmsg", "picture"}));

  kit::FontOptions fopt;
  auto* font = app.add_subcommand("font", "BDF/PSF letter set -> CHAR.DAT, or CHAR.DAT -> PNG sheet");
  font->add_option("IN", in, "input: .bdf, .psf or CHAR.DAT")->required();
  font->add_option("OUT", out, "output: CHAR.DAT or a .png sheet")->required();
  // The range is that of a byte: char_dat takes ink and paper as uint8_t, where 256 would turn
  // into 0.
  font->add_option("--ink", fopt.ink, "palette index of set pixels (default 15)")->check(CLI::Range(0, 255));
  font->add_option("--paper", fopt.paper, "palette index of the other pixels (default 0)")
      ->check(CLI::Range(0, 255));
  font->add_option("--palette", fopt.palette, "palette for the PNG sheet (.gpl or indexed PNG)");

  std::string cover_game;
  // The 0 never reaches run_cover, since SIZE is required and its range begins at 1.
  int cover_size = 0;
  auto* cover = app.add_subcommand(
      "cover", "write a game's cover (else its title picture) as a PNG of a size, for thumbnails");
  cover->add_option("GAME", cover_game, "a game file (.veldrask) or a game folder")->required();
  cover->add_option("OUT", out, "the PNG to write")->required();
  cover->add_option("SIZE", cover_size, "its long side in pixels; the other keeps the cover's proportion")
      ->required()
      ->check(CLI::Range(1, kit::MAX_COVER_SIZE));

  kit::ReleaseOptions ropt;
  auto* release = app.add_subcommand(
      "release",
      "make everything a player downloads: the game file, its web page as a zip and as one file, the Windows "
      "player with the game, its card, cover and a README");
  release->add_option("SOURCE", ropt.source, "the game source (.vgs)")->required();
  release->add_option("-o,--output", ropt.dist,
                      "the folder to write them to; default: release/ beside SOURCE");
  release->add_flag("--check", ropt.check,
                    "check the game and run its tests (tests/*.keys) first; release nothing on an error");
  release->add_option("--players", ropt.players,
                      "the players' folder (web/, windows/); default: the one installed with the kit");

  std::string index_source, index_out;
  auto* index =
      app.add_subcommand("index",
                         "write the world of a game source as one HTML page: its screens, objects, verbs, "
                         "conversations and what no play reaches");
  index->add_option("SOURCE", index_source, "the game source (.vgs)")->required();
  index->add_option("-o,--output", index_out, "the page to write (index.html)")->required();

  // Unknown words would otherwise be reported as a missing subcommand, which
  // reads wrong to someone who typed one.
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    std::string names;
    // The filter that accepts everything is needed: without a filter, get_subcommands gives only
    // those already parsed, and before the parse there are none.
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
      known = known || sub->get_name() == argv[1];
      names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    if (!known) {
      std::cerr << "veldrask-kit: unknown subcommand '" << argv[1] << "'; the subcommands are " << names
                << "\nRun with --help for more information.\n";
      return 2;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version requests arrive as exceptions too. exit prints the text or the error and
    // gives 0 for those two; for real errors it gives CLI11's own codes, such as 106 for a missing
    // required option, which are all turned into 2.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  // A subcommand converts to true when it was parsed.
  if (*build) return kit::run_build(source, out, std::cerr, nearest);
  if (*play) return kit::run_play(popt, std::cerr);
  if (*dump) return kit::run_dump(in, out, std::cerr);
  // What check finds is its result rather than a complaint, so it goes to standard output, where
  // it can be piped.
  if (*check) return kit::run_check(dir, std::cout);
  if (*pack) return kit::run_pack(dir, out, std::cerr);
  if (*unpack) return kit::run_unpack(in, out, force, std::cerr);
  if (*coverage) return kit::run_coverage(copt, std::cout, std::cerr);
  if (*map) return kit::run_map(map_input, out, std::cerr);
  if (*release) return kit::run_release(ropt, std::cout, std::cerr);
  if (*index) return kit::run_index(index_source, index_out, std::cerr);
  if (*cover) return kit::run_cover(cover_game, out, cover_size, std::cerr);
  if (*test) {
    // Asked of standard output because that is the first stream run_tests is given.
    topt.terminal = host_stdout_is_terminal();
    return kit::run_tests(topt, std::cout, std::cerr);
  }
  if (*gfx) {
    // Without a text have_at stays false, which keeps "no position given" distinct from a given
    // 0,0.
    if (!at.empty()) {
      // strtol, not sscanf: a number out of range is an error, not undefined behaviour.
      char* end = nullptr;
      // strtol sets errno on a number out of range but never clears it, so an old value would make
      // a good position fail. One test after both calls is enough for the same reason.
      errno = 0;
      long x = std::strtol(at.c_str(), &end, 10);
      // For "12,34" the first call stops at the comma, and the second starts behind it and leaves
      // end at the closing zero. Without a comma there, y is 0 and end stays where the first call
      // stopped.
      long y = *end == ',' ? std::strtol(end + 1, &end, 10) : 0;
      // "12" alone ends cleanly and is refused only by the search for a comma; "12,34x" is refused
      // because end stops at the x. Where long has 64 bits, 3000000000 does not set errno, so the
      // comparisons with INT_MIN and INT_MAX are what keep the casts below from changing a value.
      // Negative positions pass.
      if (errno != 0 || end == at.c_str() || *end != '\0' || at.find(',') == std::string::npos ||
          x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) {
        std::cerr << "veldrask-kit gfx: --at wants X,Y\n";
        return 2;
      }
      gopt.x = int(x);
      gopt.y = int(y);
      gopt.have_at = true;
    }
    return kit::run_gfx(in, out, gopt, std::cerr);
  }
  if (*font) return kit::run_font(in, out, fopt, std::cerr);
  // The parse has already refused a command line without a subcommand, so this is reached only if
  // one is declared above but has no test in this chain.
  return 2;
}
