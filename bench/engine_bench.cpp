// The engine's own costs, in process, on the headless backend: loading,
// screen changes, the checks of the object blocks, word matching and the
// parser, drawing and text, and the kit's compiler and checker. The games
// come from the generator in large_game.h, at 10, 100, 1,000 and 3,000
// objects, so that the growth of every cost with the size of the game shows.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "../tools/kit/kit.h"
#include "base/state.h"
#include "database/database.h"
#include "database/save_files.h"
#include "database/saved_game.h"
#include "display/palette.h"
#include "display/picture.h"
#include "display/text.h"
#include "format/package.h"
#include "game/undo.h"
#include "language/parser.h"
#include "language/words.h"
#include "large_game.h"
#include "platform/headless/headless.h"
#include "platform/shelf.h"

namespace fs = std::filesystem;

namespace {

// ---- the games, made once per size --------------------------------------------

fs::path data_root;

struct Folder {
  bench::Shape shape;
  fs::path game;    // GAME.DAT and the other files, as the builder makes them
  fs::path source;  // the same game decompiled: game.vgs and its art
};

const Folder& folder(int objects, bool all_here) {
  static std::map<std::pair<int, bool>, Folder> made;
  auto key = std::make_pair(objects, all_here);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  Folder f;
  f.shape = bench::shape_for(objects, all_here);
  std::string name = std::to_string(objects) + (all_here ? "-here" : "-spread");
  f.game = data_root / name / "game";
  bench::write_game(f.game, bench::make_game(f.shape));
  return made.emplace(key, f).first->second;
}

// The kit's input is made by decompiling the generated game, which gives a
// source and PNG pictures exactly like an author's.
const fs::path& source_of(const Folder& f) {
  static std::map<std::string, fs::path> made;
  auto it = made.find(f.game.string());
  if (it != made.end()) return it->second;
  fs::path source = f.game.parent_path() / "source";
  std::ostringstream err;
  if (kit::run_dump(f.game.string(), source.string(), err) != 0) {
    std::fprintf(stderr, "decompiling %s failed:\n%s", f.game.c_str(), err.str().c_str());
    std::exit(1);
  }
  return made.emplace(f.game.string(), source).first->second;
}

// Each measurement starts from a fresh backend and engine.
void fresh_engine() {
  headless::reset();
  engine_reset();
}

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};
NullBuffer null_buffer;
std::ostream null_stream(&null_buffer);

// Enters the game folder and loads the game, as game_loop does before the
// title; leaves it again at the end of the scope.
class Loaded {
 public:
  explicit Loaded(const fs::path& dir, benchmark::State& state) : old_(fs::current_path()) {
    fs::current_path(dir);
    fresh_engine();
    if (load_database() != Load::OK) state.SkipWithError("load_database failed");
  }
  ~Loaded() {
    free_screen();
    release_database();
    fs::current_path(old_);
  }

 private:
  fs::path old_;
};

// The sizes every growing cost is measured at: 10, 100 and 1,000 objects,
// and 3,000 to see past the step where the working set leaves the cache.
void sizes(benchmark::internal::Benchmark* b) {
  for (int n : {10, 100, 1000, 3000}) b->Arg(n);
}

void set_objects(benchmark::State& state, int objects) {
  state.SetComplexityN(objects);
  state.counters["objects"] = objects;
}

// ---- loading and screens -------------------------------------------------------

void BM_load_database(benchmark::State& state) {
  const Folder& f = folder(int(state.range(0)), false);
  fs::path old = fs::current_path();
  fs::current_path(f.game);
  fresh_engine();
  for (auto _ : state) {
    if (load_database() != Load::OK) state.SkipWithError("load_database failed");
    release_database();
  }
  fs::current_path(old);
  set_objects(state, f.shape.objects);
}
BENCHMARK(BM_load_database)->Apply(sizes)->Complexity(benchmark::oN);

// load_database fades the text screen to white and to black: 128 frames of
// the display on the desktop, only the arithmetic here.
void BM_start_display_fades(benchmark::State& state) {
  fresh_engine();
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i);
  for (auto _ : state) start_display(palette);
}
BENCHMARK(BM_start_display_fades);

// change_screen without its fades: the screen number is made current first,
// the way goscr reloads the room it is in.
void change_screens(benchmark::State& state, bool all_here) {
  const Folder& f = folder(int(state.range(0)), all_here);
  Loaded game(f.game, state);
  int16_t s = 0;
  for (auto _ : state) {
    // All objects of the game in one room: that room every time.
    if (!all_here) s = int16_t((s + 1) % f.shape.screens);
    session.current_screen = s;
    session.screen_faded = 0;
    if (change_screen(s) != BlockRead::OK) state.SkipWithError("change_screen failed");
  }
  set_objects(state, f.shape.objects);
  int resident = 0;
  for (int k = 0; k < f.shape.objects; ++k)
    resident += (database.object_states[k].FLG & format::FLG_RESIDENT) != 0;
  state.counters["resident"] = resident;
}

void BM_change_screen(benchmark::State& state) { change_screens(state, false); }
BENCHMARK(BM_change_screen)->Apply(sizes)->Complexity(benchmark::oN);

void BM_change_screen_all_here(benchmark::State& state) { change_screens(state, true); }
BENCHMARK(BM_change_screen_all_here)->Apply(sizes)->Complexity(benchmark::oN);

// The same with both fades: 128 frames, 1.83 s of the display's time, which
// the headless clock counts without waiting.
void BM_change_screen_with_fades(benchmark::State& state) {
  const Folder& f = folder(1000, false);
  Loaded game(f.game, state);
  int16_t s = 0;
  double start = headless::now_ms();
  for (auto _ : state) {
    s = int16_t((s + 1) % f.shape.screens);
    if (change_screen(s) != BlockRead::OK) state.SkipWithError("change_screen failed");
  }
  state.counters["display_ms"] = (headless::now_ms() - start) / double(state.iterations());
}
BENCHMARK(BM_change_screen_with_fades);

// ---- file2mempnt ---------------------------------------------------------------

void BM_file2mempnt_1MB_block(benchmark::State& state) {
  static fs::path dir = [] {
    fs::path d = data_root / "big-block";
    bench::write_game(d, bench::make_big_block_game());
    return d;
  }();
  Loaded game(dir, state);
  if (change_screen(0) != BlockRead::OK) state.SkipWithError("change_screen failed");
  for (auto _ : state) file2mempnt();
  state.SetBytesProcessed(int64_t(state.iterations()) * database.object_blocks[0].size);
  state.counters["block_bytes"] = database.object_blocks[0].size;
  state.counters["conditions"] = database.object_blocks[0].max_cond + 1;
  state.counters["commands"] = database.object_blocks[0].commands;
}
BENCHMARK(BM_file2mempnt_1MB_block);

void BM_file2mempnt_all_here(benchmark::State& state) {
  const Folder& f = folder(int(state.range(0)), true);
  Loaded game(f.game, state);
  if (change_screen(0) != BlockRead::OK) state.SkipWithError("change_screen failed");
  for (auto _ : state) file2mempnt();
  set_objects(state, f.shape.objects);
}
BENCHMARK(BM_file2mempnt_all_here)->Apply(sizes)->Complexity(benchmark::oN);

// ---- matching ------------------------------------------------------------------
// Every object of the game in the room, so every name is looked at.

enum class Line { TYPICAL, NO_MATCH, CARRIED_ONLY };

void find_objects(benchmark::State& state, Line kind) {
  const Folder& f = folder(int(state.range(0)), true);
  Loaded game(f.game, state);
  if (change_screen(0) != BlockRead::OK) state.SkipWithError("change_screen failed");
  int k = f.shape.objects / 2 + 1;
  std::string line = kind == Line::TYPICAL    ? bench::full_name(k) + " "
                     : kind == Line::NO_MATCH ? "OLD ZZZZZZ "
                                              : "#" + bench::noun(k) + " ";
  uint16_t expected = kind == Line::TYPICAL ? uint16_t(k) : 0;
  for (auto _ : state) {
    ObjectMatch m = find_object(line.c_str());
    benchmark::DoNotOptimize(m);
    if (m.object != expected) state.SkipWithError("unexpected match");
  }
  set_objects(state, f.shape.objects);
}

void BM_find_object_typical(benchmark::State& state) { find_objects(state, Line::TYPICAL); }
BENCHMARK(BM_find_object_typical)->Apply(sizes)->Complexity(benchmark::oN);
void BM_find_object_no_match(benchmark::State& state) { find_objects(state, Line::NO_MATCH); }
BENCHMARK(BM_find_object_no_match)->Apply(sizes)->Complexity(benchmark::oN);
// '#': only carried objects count, none is: the flags test turns every object away.
void BM_find_object_carried_only(benchmark::State& state) { find_objects(state, Line::CARRIED_ONLY); }
BENCHMARK(BM_find_object_carried_only)->Apply(sizes)->Complexity(benchmark::oN);

enum class Phrase { TYPICAL, TWO_PART, WORST, NO_VERB };

void parse_sentences(benchmark::State& state, Phrase kind) {
  const Folder& f = folder(int(state.range(0)), true);
  Loaded game(f.game, state);
  if (change_screen(0) != BlockRead::OK) state.SkipWithError("change_screen failed");
  int a = f.shape.objects / 2 + 1, b = f.shape.objects;
  std::string line;
  ParseResult expected = ParseResult::OK;
  switch (kind) {
    case Phrase::TYPICAL:
      line = "take " + bench::noun(a);
      break;
    case Phrase::TWO_PART:
      line = "put " + bench::noun(a) + " in " + bench::noun(b);
      break;
    case Phrase::WORST:
      // Small letters and runs of spaces for the normaliser; USE is found as
      // a one-part word first, so the line is read a second time as
      // USE ... WITH, each reading scanning every verb and every name.
      line = "  use   " + bench::full_name(a) + "   with   " + bench::full_name(b) + "  ";
      for (char& c : line) c = char(std::tolower(uint8_t(c)));
      break;
    case Phrase::NO_VERB:
      line = "zzyzx the " + bench::noun(a);
      expected = ParseResult::NO_VERB;
      break;
  }
  char buffer[128];
  for (auto _ : state) {
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    Sentence s{};
    const ParseResult r = parse_sentence(buffer, s);
    benchmark::DoNotOptimize(s);
    if (r != expected) state.SkipWithError("unexpected parse result");
  }
  set_objects(state, f.shape.objects);
  state.counters["verbs"] = f.shape.verbs;
}

void BM_parse_sentence_typical(benchmark::State& state) { parse_sentences(state, Phrase::TYPICAL); }
BENCHMARK(BM_parse_sentence_typical)->Apply(sizes)->Complexity(benchmark::oN);
void BM_parse_sentence_two_part(benchmark::State& state) { parse_sentences(state, Phrase::TWO_PART); }
BENCHMARK(BM_parse_sentence_two_part)->Apply(sizes)->Complexity(benchmark::oN);
void BM_parse_sentence_worst(benchmark::State& state) { parse_sentences(state, Phrase::WORST); }
BENCHMARK(BM_parse_sentence_worst)->Apply(sizes)->Complexity(benchmark::oN);
void BM_parse_sentence_no_verb(benchmark::State& state) { parse_sentences(state, Phrase::NO_VERB); }
BENCHMARK(BM_parse_sentence_no_verb)->Apply(sizes)->Complexity(benchmark::oN);

// ---- drawing and text ------------------------------------------------------------

void draw_pictures(benchmark::State& state, uint16_t rows) {
  fresh_engine();
  format::Picture p;
  p.width = 320;
  p.rows = rows;
  p.pixels.assign(size_t(320) * rows, 0);
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint8_t(i * 7);
  format::Bytes bytes = p.bytes();
  format::ByteView view{bytes.data(), bytes.size()};
  for (auto _ : state) {
    draw_picture(view);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.pixels.size()));
}

// A room's background (320 x 109) and a picture over the whole screen.
void BM_draw_picture_room(benchmark::State& state) { draw_pictures(state, 109); }
BENCHMARK(BM_draw_picture_room);
void BM_draw_picture_full_screen(benchmark::State& state) { draw_pictures(state, 200); }
BENCHMARK(BM_draw_picture_full_screen);

// Seven full lines printed at the bottom of the text window: every line
// scrolls the window once.
void BM_print_text_window(benchmark::State& state) {
  fresh_engine();
  std::memcpy(database.font, format::test_font().data(), sizeof database.font);
  std::string text;
  for (int line = 0; line < 7; ++line) {
    text += "\n\r";
    for (int c = 0; c < 40; ++c) text += char('A' + (line * 40 + c) % 26);
  }
  for (auto _ : state) {
    move_text_cursor(0, TEXT_BOTTOM_LINE);
    print_text(text.c_str());
    benchmark::ClobberMemory();
  }
  state.counters["chars"] = benchmark::Counter(double(state.iterations()) * 280, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_print_text_window);

// The game's help box, 261 x 131, is the largest the pop-ups save.
void BM_save_restore_rect_largest_box(benchmark::State& state) {
  fresh_engine();
  for (auto _ : state) {
    SavedRect* r = save_rect(30, 35, 261, 131);
    if (!r) state.SkipWithError("save_rect failed");
    restore_rect(r);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_save_restore_rect_largest_box);

// ---- the kit ------------------------------------------------------------------------

void BM_kit_build(benchmark::State& state) {
  const Folder& f = folder(int(state.range(0)), false);
  const fs::path& source = source_of(f);
  fs::path out = f.game.parent_path() / "built";
  for (auto _ : state) {
    if (kit::run_build((source / "game.vgs").string(), out.string(), null_stream) != 0)
      state.SkipWithError("build failed");
  }
  set_objects(state, f.shape.objects);
}
BENCHMARK(BM_kit_build)->Apply(sizes)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_kit_check(benchmark::State& state) {
  const Folder& f = folder(int(state.range(0)), false);
  for (auto _ : state) {
    if (kit::run_check(f.game.string(), null_stream) != 0) state.SkipWithError("check found errors");
  }
  set_objects(state, f.shape.objects);
}
BENCHMARK(BM_kit_check)->Apply(sizes)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// ---- the shelf of games --------------------------------------------------------------
// A shelf folder of n game files of about the demo's size (their GAME.DAT
// incompressible, so each file is as large on the disk as a real one), read
// as the shelf opens: only each card is taken out of its zip.
void BM_shelf_list(benchmark::State& state) {
  const int n = int(state.range(0));
  const fs::path folder = data_root / ("shelf-" + std::to_string(n));
  if (!fs::exists(folder)) {
    fs::create_directories(folder);
    std::vector<format::PackageFile> files;
    uint32_t word = 12345;
    for (unsigned f = 0; f < format::GAME_FOLDER_FILES; ++f) {
      std::vector<uint8_t> bytes(f == 0 ? 100000 : 100);
      for (uint8_t& b : bytes) b = uint8_t((word = word * 1103515245u + 12345u) >> 24);
      files.push_back({format::GAME_FILE_NAMES[f], bytes});
    }
    for (int i = 0; i < n; ++i) {
      const std::string card =
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ifindex version=\"1.0\" "
          "xmlns=\"http://babel.ifarchive.org/protocol/iFiction/\"><story><identification>"
          "<ifid>BENCH-" +
          std::to_string(i) +
          "</ifid><format>veldrask</format></identification>"
          "<bibliographic><title>Game " +
          std::to_string(i) + "</title><author>A. N. Author</author></bibliographic></story></ifindex>";
      std::vector<format::PackageFile> game = files;
      game.push_back({format::PACKAGE_CARD_NAME, std::vector<uint8_t>(card.begin(), card.end())});
      std::vector<uint8_t> zip;
      std::string error;
      if (!format::write_package(game, zip, error)) state.SkipWithError(error.c_str());
      std::ofstream(folder / ("game" + std::to_string(i) + ".veldrask"), std::ios::binary)
          .write(reinterpret_cast<const char*>(zip.data()), std::streamsize(zip.size()));
    }
  }
  for (auto _ : state) {
    const std::vector<shelf::Game> games = shelf::list({folder.string()}, data_root.string());
    if (games.size() != size_t(n) || !games[0].damaged.empty()) state.SkipWithError("the shelf lost games");
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_shelf_list)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// ---- saves and undo ------------------------------------------------------------------
// Figures that are no times: what the benchmarks found, for the results file.
std::map<std::string, double> extra_results;

// A game entered at screen 0, its saves in a folder of the bench's own.
class Playing : public Loaded {
 public:
  Playing(const Folder& f, benchmark::State& state) : Loaded(f.game, state) {
    headless::set_save_dir((data_root / "saves").string(), true);
    session.screen_faded = 1;
    if (change_screen(0) != BlockRead::OK) state.SkipWithError("change_screen failed");
  }
  ~Playing() { release_history(); }
};

// F7 and a digit without the pop-up: the state taken, sealed, written to a
// slot and waited for until it is on the disk.
void BM_save_to_slot(benchmark::State& state) {
  const Folder& f = folder(int(state.range(0)), false);
  Playing game(f, state);
  for (auto _ : state)
    if (!save_to_slot(1)) state.SkipWithError("save_to_slot failed");
  set_objects(state, f.shape.objects);
  state.counters["bytes"] = double(saved_game_size());
}
BENCHMARK(BM_save_to_slot)->Apply(sizes)->Complexity(benchmark::oN);

// The game's name for its saves: a hash of the whole of GAME.DAT, worked out
// at the first save or look for saves of a game.
void BM_game_id(benchmark::State& state) {
  const Folder& f = folder(int(state.range(0)), false);
  Loaded game(f.game, state);
  for (auto _ : state) {
    database.game_id = 0;
    benchmark::DoNotOptimize(game_id());
  }
  set_objects(state, f.shape.objects);
}
BENCHMARK(BM_game_id)->Apply(sizes)->Complexity(benchmark::oN);

// What every command costs: the state kept for undo and written to the
// autosave, which does not wait for the disk.
void BM_remember_command(benchmark::State& state) {
  const Folder& f = folder(int(state.range(0)), false);
  Playing game(f, state);
  start_history();
  for (auto _ : state) remember_command();
  set_objects(state, f.shape.objects);
}
BENCHMARK(BM_remember_command)->Apply(sizes)->Complexity(benchmark::oN);

// The same without the autosave, as a replay without --save-dir has it.
void BM_remember_command_no_autosave(benchmark::State& state) {
  const Folder& f = folder(1000, false);
  Playing game(f, state);
  headless::set_save_dir("", false);
  start_history();
  for (auto _ : state) remember_command();
}
BENCHMARK(BM_remember_command_no_autosave);

// F8 and a digit without the pop-up and the fades: the slot read and
// checked, the screen's blocks read and checked anew, the picture and the
// palette put back. Each load comes from another screen.
void BM_load_slot(benchmark::State& state) {
  const Folder& f = folder(int(state.range(0)), false);
  Playing game(f, state);
  if (!save_to_slot(1)) state.SkipWithError("save_to_slot failed");
  for (auto _ : state) {
    state.PauseTiming();
    free_screen();
    state.ResumeTiming();
    uint8_t* save = nullptr;
    size_t size = 0;
    if (read_slot(1, save, size) != SlotRead::GOOD) state.SkipWithError("read_slot failed");
    restore_game_state({save, size}, Arrival::AT_ONCE);
    mem_free(save);
  }
  set_objects(state, f.shape.objects);
}
BENCHMARK(BM_load_slot)->Apply(sizes)->Complexity(benchmark::oN);

// Undo of a command that stayed in its room, and of one that left it.
void undo_after(benchmark::State& state, bool changing_screen) {
  const Folder& f = folder(int(state.range(0)), false);
  Playing game(f, state);
  headless::set_save_dir("", false);
  start_history();
  for (auto _ : state) {
    state.PauseTiming();
    if (changing_screen && change_screen(1) != BlockRead::OK) state.SkipWithError("change_screen failed");
    remember_command();
    state.ResumeTiming();
    undo_command();
  }
  set_objects(state, f.shape.objects);
}
void BM_undo_same_room(benchmark::State& state) { undo_after(state, false); }
BENCHMARK(BM_undo_same_room)->Apply(sizes)->Complexity(benchmark::oN);
void BM_undo_other_room(benchmark::State& state) { undo_after(state, true); }
BENCHMARK(BM_undo_other_room)->Apply(sizes)->Complexity(benchmark::oN);

// The memory a hundred steps of undo hold: every command prints two lines,
// every other one walks into another room.
void BM_undo_memory(benchmark::State& state) {
  const Folder& f = folder(int(state.range(0)), false);
  Playing game(f, state);
  headless::set_save_dir("", false);
  double mb = 0;
  for (auto _ : state) {
    start_history();
    for (int i = 1; i <= UNDO_STEPS; ++i) {
      if (i % 2 && change_screen(int16_t(i % f.shape.screens)) != BlockRead::OK)
        state.SkipWithError("change_screen");
      move_text_cursor(0, TEXT_BOTTOM_LINE);
      print_text(
          ("\nCommand number " + std::to_string(i) + " has printed this line\n\rand this one").c_str());
      remember_command();
    }
    mb = double(history_bytes()) / 1e6;
    release_history();
  }
  state.counters["undo_100_MB"] = mb;
  extra_results["undo_100_mb/" + std::to_string(state.range(0))] = mb;
}
BENCHMARK(BM_undo_memory)->Arg(10)->Arg(1000)->Arg(3000)->Iterations(1);

// ---- growth ---------------------------------------------------------------------------
// Collects the time per iteration of every run with a size argument and,
// after the console's table, tells for each family how the cost grew with
// the number of objects.

class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  GrowthReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    // Of the repetitions' statistics the console shows only the median.
    std::vector<Run> shown;
    for (const Run& r : runs) {
      bool aggregate = r.run_type == Run::RT_Aggregate;
      if ((!aggregate && r.repetitions <= 1) ||
          (aggregate &&
           (r.aggregate_name == "median" || r.aggregate_name == "BigO" || r.aggregate_name == "RMS")))
        shown.push_back(r);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      double t = r.GetAdjustedRealTime() * multiplier(r.time_unit);
      std::string name = r.run_name.function_name;
      if (name.rfind("BM_", 0) == 0) name = name.substr(3);
      if (median || !times_[name].count(r.run_name.args)) times_[name][r.run_name.args] = t;
    }
  }

  void write_summary(const char* results_path) const {
    std::FILE* results = results_path ? std::fopen(results_path, "a") : nullptr;
    std::printf(
        "\nGrowth with the number of objects: the exponent e of t(N2) / t(N1) = (N2 / N1)^e between\n"
        "sizes, and the slope of log t over log N fitted through 100, 1,000 and 3,000 objects.\n"
        "1 is linear, below 1 better, 2 quadratic. The working set outgrows the processor's caches\n"
        "on the way (about 1 KB per object block), which lifts a linear cost's exponent by up to\n"
        "0.2 to 0.3 over one step; the fitted slope up to 1.25 counts as linear.\n");
    std::printf("  %-28s %10s %10s %10s %10s %7s %7s %7s %7s  %s\n", "", "10", "100", "1000", "3000",
                "10>100", "100>1k", "1k>3k", "slope", "verdict");
    for (const auto& [name, by_size] : times_) {
      if (!by_size.count("10") || !by_size.count("100") || !by_size.count("1000") || !by_size.count("3000"))
        continue;
      double t10 = by_size.at("10"), t100 = by_size.at("100"), t1000 = by_size.at("1000"),
             t3000 = by_size.at("3000");
      double e1 = std::log(t100 / t10) / std::log(10.0), e2 = std::log(t1000 / t100) / std::log(10.0),
             e3 = std::log(t3000 / t1000) / std::log(3.0);
      // Least squares through the three larger sizes, where fixed costs no
      // longer hide the growth.
      const double n[3] = {100, 1000, 3000}, t[3] = {t100, t1000, t3000};
      double mx = 0, my = 0;
      for (int i = 0; i < 3; ++i) {
        mx += std::log(n[i]) / 3;
        my += std::log(t[i]) / 3;
      }
      double sxy = 0, sxx = 0;
      for (int i = 0; i < 3; ++i) {
        sxy += (std::log(n[i]) - mx) * (std::log(t[i]) - my);
        sxx += (std::log(n[i]) - mx) * (std::log(n[i]) - mx);
      }
      double slope = sxy / sxx;
      bool linear = slope <= 1.25;
      std::printf("  %-28s %10s %10s %10s %10s %7.2f %7.2f %7.2f %7.2f  %s\n", name.c_str(),
                  format(t10).c_str(), format(t100).c_str(), format(t1000).c_str(), format(t3000).c_str(), e1,
                  e2, e3, slope, linear ? "linear or better" : "WORSE THAN LINEAR");
      if (results)
        std::fprintf(results, "growth.%s %.3f %s\n", name.c_str(), slope, linear ? "ok" : "MISSED");
    }
    if (results) {
      for (const auto& [name, value] : extra_results) std::fprintf(results, "%s %.3f\n", name.c_str(), value);
      for (const auto& [name, by_size] : times_) {
        for (const auto& [size, t] : by_size) {
          std::fprintf(results, "time.%s%s%s %.9f\n", name.c_str(), size.empty() ? "" : "/", size.c_str(), t);
        }
      }
      std::fclose(results);
    }
  }

 private:
  static double multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e-9;
      case benchmark::kMicrosecond:
        return 1e-6;
      case benchmark::kMillisecond:
        return 1e-3;
      case benchmark::kSecond:
        break;
    }
    return 1;
  }
  static std::string format(double seconds) {
    char b[32];
    if (seconds < 1e-6) {
      std::snprintf(b, sizeof b, "%.0f ns", seconds * 1e9);
    } else if (seconds < 1e-3) {
      std::snprintf(b, sizeof b, "%.2f us", seconds * 1e6);
    } else {
      std::snprintf(b, sizeof b, "%.2f ms", seconds * 1e3);
    }
    return b;
  }
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "veldrask-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  data_root = pattern;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GrowthReporter reporter;  // plain text: the table goes to a log as often as to a terminal
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.write_summary(std::getenv("VELDRASK_BENCH_RESULTS"));
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(data_root, ec);
  return 0;
}
