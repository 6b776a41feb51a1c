// Every walk over a game grows with the game. Generated games in the shapes
// that multiply paths (dialog blocks whose answers share their sub-dialogs,
// wide dialogs, long goscr chains, many objects) are read, checked, mapped
// and reported on at two sizes, and the steps each walk takes are counted.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "compile.h"
#include "coverage.h"
#include "gamefile.h"
#include "source_map.h"
#include "support/temp_dir.h"
#include "walk_steps.h"
#include "world_map.h"

namespace fs = std::filesystem;

namespace {

const char* const HEAD = "verb talk \"TALK\"\nverb go \"GO\"\nscreen hall none\nscreen yard none\n";

// n dialog blocks in a row, each with two answers that lead to the next:
// 2^n ways to the last one, whose record leaves the room.
std::string dialog_chain(size_t n) {
  std::string s = std::string(HEAD) + "object man {\n  name \"MAN\"\n  screen hall\n";
  s += "  dialog d" + std::to_string(n - 1) + " { text \"end\" do { goscr yard } }\n";
  for (size_t i = n - 1; i-- > 0;) {
    const std::string next = "d" + std::to_string(i + 1);
    s += "  dialog d" + std::to_string(i) + " { text \"" + std::to_string(i) + "\" answer \"A\" -> " + next +
         " answer \"B\" -> " + next + " }\n";
  }
  return s + "  on talk { dialog d0 }\n  on go { dialog d0 }\n}\n";
}

// Three rows of n blocks, every block answering into every block of the next
// row: n^3 ways through n^2 answers.
std::string wide_dialogs(size_t n) {
  std::string s = std::string(HEAD) + "object man {\n  name \"MAN\"\n  screen hall\n";
  for (size_t row = 3; row-- > 0;)
    for (size_t i = 0; i < n; ++i) {
      s += "  dialog r" + std::to_string(row) + "b" + std::to_string(i) + " { text \"x\"";
      if (row == 2) s += " do { goscr yard }";
      for (size_t a = 0; row < 2 && a < n; ++a)
        s += " answer \"" + std::to_string(a) + "\" -> r" + std::to_string(row + 1) + "b" + std::to_string(a);
      s += " }\n";
    }
  return s + "  on talk { dialog r0b0 }\n}\n";
}

// n screens in a ring, a door on each that leads to the next.
std::string goscr_chain(size_t n) {
  std::string s = "verb go \"GO\"\n";
  for (size_t i = 0; i < n; ++i) s += "screen s" + std::to_string(i) + " none\n";
  for (size_t i = 0; i < n; ++i)
    s += "object door" + std::to_string(i) + " { name \"DOOR\" screen s" + std::to_string(i) +
         " condition shut none condition open none on go { if door" + std::to_string(i) +
         " is open { goscr s" + std::to_string((i + 1) % n) + " } else { print \"Shut.\" } } }\n";
  return s;
}

// n objects, each with a command and a conversation.
std::string many_objects(size_t n) {
  std::string s = HEAD;
  for (size_t i = 0; i < n; ++i)
    s += "object o" + std::to_string(i) + " { name \"THING " + std::to_string(i) +
         "\" screen hall on talk { dialog { text \"Hm.\" answer \"Go.\" { do { goscr yard } }"
         " answer \"Stay.\" { } } } }\n";
  return s;
}

struct Counts {
  size_t parts = 0;  // the game's size: its screens, objects, commands, procedures, blocks and answers
  size_t read = 0, check = 0, map = 0, coverage = 0;
};

size_t steps_of(const std::function<void()>& walk) {
  kit::walk_steps = 0;
  walk();
  return kit::walk_steps;
}

Counts walk(const std::string& source) {
  Counts c;
  kit::Diagnostics diags;
  kit::GameFiles files;
  if (!kit::compile_text("gen.vgs", source, ".", diags, files)) {
    ADD_FAILURE() << diags.text();
    return c;
  }
  const test_support::TempDir tmp;
  kit::write_game(tmp.path().string(), files);
  kit::SourceMap map;
  std::string error;
  EXPECT_TRUE(kit::parse_source_map(files.source_map, map, error)) << error;

  kit::DGame game;
  c.read = steps_of([&] { game = kit::read_game(tmp.path().string(), diags); });
  std::function<size_t(const std::vector<kit::DProc>&)> procs = [&](const std::vector<kit::DProc>& list) {
    size_t n = list.size();
    for (const kit::DProc& p : list) n += procs(p.nested);
    return n;
  };
  c.parts = game.screens.size();
  for (const kit::DObject& o : game.objects) {
    c.parts += 1 + o.commands.size();
    for (const kit::DCommand& cmd : o.commands) c.parts += procs(cmd.procs);
    for (const kit::DDialog& d : o.dialogs) c.parts += 1 + d.answers.size() + procs(d.records);
  }
  c.check = steps_of([&] { kit::play_findings(game, diags); });
  c.map = steps_of([&] { kit::world_of(game, map); });
  c.coverage = steps_of([&] {
    const kit::CoverageRuns runs;
    std::ostringstream out;
    kit::coverage_text(map, kit::item_coverage(map, runs), runs, "gen.vgs", out);
    const kit::SourceMap numbered = kit::numbered_map(game);
    kit::coverage_text(numbered, kit::item_coverage(numbered, runs), runs, "GAME.DAT", out);
  });
  return c;
}

}  // namespace

// Each walk's steps per part of the game may not grow by more than half when
// the game doubles: a walk that follows every path, or looks at every item
// again for each item, grows by far more.
TEST(Walks, GrowNoFasterThanTheGame) {
  struct Shape {
    const char* name;
    std::string (*source)(size_t);
    size_t small, large;
  } shapes[] = {
      {"dialog chain", dialog_chain, 10, 20},
      {"wide dialogs", wide_dialogs, 4, 8},
      {"goscr chain", goscr_chain, 200, 400},
      {"many objects", many_objects, 200, 400},
  };
  for (const Shape& shape : shapes) {
    const Counts small = walk(shape.source(shape.small)), large = walk(shape.source(shape.large));
    ASSERT_GT(large.parts, small.parts) << shape.name;
    const double growth = double(large.parts) / double(small.parts);
    const std::pair<const char*, std::pair<size_t, size_t>> walks[] = {
        {"read", {small.read, large.read}},
        {"check", {small.check, large.check}},
        {"map", {small.map, large.map}},
        {"coverage", {small.coverage, large.coverage}},
    };
    for (const auto& [walk_name, steps] : walks) {
      EXPECT_GT(steps.first, 0u) << shape.name << ", " << walk_name;
      EXPECT_LE(double(steps.second), 1.5 * growth * double(steps.first))
          << shape.name << ", " << walk_name << ": " << steps.first << " steps for " << small.parts
          << " parts, " << steps.second << " for " << large.parts;
    }
  }
}
