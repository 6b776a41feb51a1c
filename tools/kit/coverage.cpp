/*
 * Reports which commands, statements, branches and answers of a game never ran in a set of
 * replays. run_coverage drives it: it opens the game, takes its fingerprint, loads a source map or
 * has Numberer build one from the data, and adds up the records with add_coverage_record.
 * item_coverage then joins map and counts by object, place and slot, and coverage_text and
 * coverage_html print the result. The vector of ItemCoverage runs parallel to map.items, so an
 * index means the same item in both and neither may be reordered alone. Map and records must carry
 * the fingerprint of the same GAME.DAT, since the places they name have a meaning only there.
 */
#include "coverage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "art.h"
#include "diag.h"
#include "format/format.h"
#include "game_input.h"
#include "platform/file_names.h"
#include "procedures.h"
#include "text.h"
#include "walk_steps.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

// Makes game text fit one line of a report. A run of line breaks becomes one space, none at the
// start, and a byte outside printable ASCII becomes '?'. With the default of 40, a text of 50
// letters keeps 37 and gets "...", so the result is 40 long. most must be at least 3, or the
// subtraction wraps.
std::string printable(const std::string& s, size_t most = 40) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\n' || c == '\r') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (c < 0x20 || c >= 0x7F) {
      out += '?';
    } else {
      out += char(c);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > most) out = out.substr(0, most - 3) + "...";
  return out;
}

// Builds the map of a game without a source: the places are those of the
// data, each its own item.
class Numberer {
 public:
  // Only a reference is kept, so the game must outlive the Numberer.
  explicit Numberer(const DGame& g) : g_(g) {}

  // Fills the map and the working fields as it goes, so it is meant for one call per Numberer. For
  // each object the commands come before the dialogs, because proc notes there which command opens
  // which block. Objects, verbs and answers are numbered from 1, commands and screens from 0.
  SourceMap run() {
    for (size_t v = 0; v < g_.verbs.size(); ++v)
      if (!g_.verbs[v].empty()) m_.verbs[int(v) + 1] = word(g_.verbs[v][0]);
    for (size_t s = 0; s < g_.screens.size(); ++s) m_.screens[int(s)] = "screen " + std::to_string(s);
    for (size_t k = 0; k < g_.objects.size(); ++k) {
      const DObject& o = g_.objects[k];
      object_ = uint16_t(k + 1);
      m_.objects[object_] = o.names.empty() ? "object " + std::to_string(k + 1)
                                            : "object " + std::to_string(k + 1) + " " + word(o.names[0]);
      for (size_t c = 0; c < o.commands.size(); ++c) {
        const DCommand& cmd = o.commands[c];
        std::string text = "command " + std::to_string(c);
        if (cmd.verb >= 1 && cmd.verb <= g_.verbs.size() && !g_.verbs[cmd.verb - 1].empty())
          text += " (" + word(g_.verbs[cmd.verb - 1][0]) + ")";
        // command_ holds the index of this item, and proc gives it to everything found below as
        // the owner. The command itself gets -1, so it is still listed when its contents are left
        // out.
        command_ = add(MapItem::COMMAND, -1, text);
        m_.places.push_back(MapPlace{MapPlace::COMMAND, command_, object_, uint32_t(c), 0, 0});
        for (const DProc& p : cmd.procs) proc(p);
      }
      // Dialogs belong to the command that opens them first; a block is read
      // once however many answers lead to it.
      for (const DDialog& d : o.dialogs) {
        ++walk_steps;
        // A block with no opener noted so far gets -1, and its gaps are then listed on their own
        // instead of being covered by a command that never ran.
        const int owner = dialog_owner_.count(d.at) ? dialog_owner_[d.at] : -1;
        command_ = owner;
        const int block = add(MapItem::BLOCK, owner,
                              "dialog block at " + std::to_string(d.at) +
                                  (d.text.empty() ? "" : " \"" + printable(d.text) + "\""));
        // The block is counted under the slot P_DIALOG at its own offset. That is why proc adds no
        // item for a dialog procedure: the block stands for it.
        m_.places.push_back(MapPlace{MapPlace::PROC, block, object_, uint32_t(d.at), format::P_DIALOG, 0});
        for (size_t a = 0; a < d.answers.size(); ++a) {
          const int answer = add(MapItem::ANSWER, owner,
                                 "answer " + std::to_string(a + 1) + " \"" + printable(d.answers[a]) + "\"");
          m_.places.push_back(
              MapPlace{MapPlace::ANSWER, answer, object_, uint32_t(d.at), uint16_t(a + 1), 0});
        }
        for (const DProc& p : d.records) proc(p);
      }
    }
    return m_;
  }

 private:
  static std::string word(const std::string& w) {
    std::string out;
    for (char c : w) out += c == char(format::WORD_SPLIT) ? std::string(" ... ") : std::string(1, c);
    return printable(out);
  }

  // Returns the index of the new item, which serves both as MapPlace::item and as the owner in
  // MapItem::command. Items may only be appended, or the indexes already handed out would point
  // elsewhere.
  int add(MapItem::Kind kind, int command, const std::string& text) {
    MapItem it;
    it.kind = kind;
    it.object = object_;
    it.command = command;
    it.text = text;
    // Each test in the data is an item of its own, so its level 0 is both the first and the last
    // test when item_coverage looks at it.
    if (kind == MapItem::IF) it.tests = 1;
    m_.items.push_back(it);
    return int(m_.items.size()) - 1;
  }

  void proc(const DProc& p) {
    ++walk_steps;
    // A procedure reached a second time in the same object is skipped with all that is nested in
    // it; otherwise its runs would be counted under two items.
    if (!seen_.insert({object_, p.at, p.number}).second) return;
    const char* name = format::procedure_name(p.number);
    const std::string at = "procedure at " + std::to_string(p.at) + ": " + (name ? name : "procedure");
    if (p.number == format::P_DIALOG) {
      if (p.dialog >= 0 && size_t(p.dialog) < g_.objects[object_ - 1].dialogs.size()) {
        const size_t block = g_.objects[object_ - 1].dialogs[size_t(p.dialog)].at;
        // The first opener keeps the block. Since command_ is the owner while a block's records
        // are walked, a block opened from there passes to the same command.
        if (!dialog_owner_.count(block)) dialog_owner_[block] = command_;
      }
      return;
    }
    if (is_test(p.number)) {
      std::string words;
      for (uint16_t w : p.words) words += " " + std::to_string(w);
      const int item = add(MapItem::IF, command_, at + words);
      m_.places.push_back(MapPlace{MapPlace::TEST, item, object_, uint32_t(p.at), p.number, 0});
      // Nested procedures keep the command as their owner, not the test, and a nested test becomes
      // a further item with its own two branches.
      for (const DProc& n : p.nested) proc(n);
      return;
    }
    std::string detail;
    if (p.number == format::P_PRINT)
      detail = " \"" + printable(p.text) + "\"";
    else
      for (uint16_t w : p.words) detail += " " + std::to_string(w);
    const int item = add(MapItem::STATEMENT, command_, at + detail);
    m_.places.push_back(MapPlace{MapPlace::PROC, item, object_, uint32_t(p.at), p.number, 0});
  }

  const DGame& g_;
  SourceMap m_;
  uint16_t object_ = 0;
  int command_ = -1;
  // Object, offset and procedure number of what proc has already handled.
  std::set<std::tuple<uint16_t, size_t, uint16_t>> seen_;
  // From a block's offset to the item index of the command that opens it, or -1.
  std::map<size_t, int> dialog_owner_;
};

std::string plural(unsigned long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// For example 3 of 8 gives "3 of 8 (37.5%)". A whole of 0 counts as complete, 100.0%, which also
// avoids a division by zero.
std::string percent_text(size_t part, size_t whole) {
  char text[64];
  std::snprintf(text, sizeof text, "%zu of %zu (%.1f%%)", part, whole,
                whole ? 100.0 * double(part) / double(whole) : 100.0);
  return text;
}

// Where an item stands: "game.vgs:12" from a source, its numbers otherwise.
std::string where(const SourceMap& map, const MapItem& it, const std::string& source_name) {
  if (it.line > 0) return source_name + ":" + std::to_string(it.line);
  auto o = map.objects.find(it.object);
  return o == map.objects.end() ? "object " + std::to_string(it.object) : o->second;
}

// What never ran about an item; empty when nothing.
std::vector<std::string> gaps(const MapItem& it, const ItemCoverage& c) {
  switch (it.kind) {
    case MapItem::COMMAND:
      if (c.runs == 0) return {it.text + ": never ran"};
      break;
    case MapItem::STATEMENT:
      if (c.runs == 0) return {it.text + ": never ran"};
      break;
    case MapItem::BLOCK:
      if (c.runs == 0) return {it.text + ": never shown"};
      break;
    case MapItem::ANSWER:
      if (c.runs == 0) return {it.text + ": never picked"};
      break;
    case MapItem::IF: {
      // An if that was never tested gives this one gap; its two branches are not listed as well.
      // Once tested it can give none, one or two.
      if (c.runs == 0) return {"if " + it.text + ": never tested"};
      std::vector<std::string> out;
      if (!c.then_ran) out.push_back("if " + it.text + ": never held");
      if (!c.else_ran)
        out.push_back("if " + it.text + (it.else_line >= 0 ? ": its else never ran" : ": always held"));
      return out;
    }
  }
  return {};
}

bool inside_unrun_command(const MapItem& it, const std::vector<ItemCoverage>& items) {
  return it.command >= 0 && items[size_t(it.command)].runs == 0;
}

}  // namespace

// Adds one replay's record to runs, or leaves runs untouched and sets error. All counts go into a
// local CoverageRuns first and are merged after the last line has passed, so a record that turns
// out bad halfway adds nothing.
bool add_coverage_record(const std::string& text, const std::string& fingerprint, CoverageRuns& runs,
                         std::string& error) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != "veldrask-coverage 1") {
    error = "not a coverage record of veldrask-replay (it starts with 'veldrask-coverage 1')";
    return false;
  }
  CoverageRuns add;
  bool have_game = false;
  int number = 1;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream in(line);
    std::string word;
    in >> word;
    bool ok = true;
    if (word == "game") {
      std::string game;
      in >> game;
      if (game != fingerprint) {
        error = "was recorded with another GAME.DAT than the game's (a build before the last one?)";
        return false;
      }
      have_game = true;
    } else if (word == "command") {
      unsigned o = 0, c = 0;
      unsigned long n = 0;
      ok = bool(in >> o >> c >> n);
      add.commands[{uint16_t(o), uint16_t(c)}] += n;
    } else if (word == "proc") {
      unsigned o = 0, slot = 0;
      unsigned long at = 0, n = 0, held = 0;
      // The fields are object, offset, slot, runs and how often it held. "proc 2 140 5 3 1" adds 3
      // runs and 1 held to the key {2, 140, 5}. A failed read may leave an entry in add, but the
      // function returns before add is merged.
      ok = bool(in >> o >> at >> slot >> n >> held);
      auto& r = add.procs[{uint16_t(o), uint32_t(at), uint16_t(slot)}];
      r.first += n;
      r.second += held;
    } else if (word == "answer") {
      unsigned o = 0, answer = 0;
      unsigned long at = 0, n = 0;
      ok = bool(in >> o >> at >> answer >> n);
      add.answers[{uint16_t(o), uint32_t(at), uint16_t(answer)}] += n;
    } else if (!word.empty()) {
      ok = false;
    }
    if (!ok) {
      error = "line " + std::to_string(number) + " is not a coverage line: '" + line + "'";
      return false;
    }
  }
  // The game line may stand anywhere after the header, so its absence is known only at the end.
  if (!have_game) {
    error = "does not name the GAME.DAT it was recorded with";
    return false;
  }
  for (const auto& [k, n] : add.commands) runs.commands[k] += n;
  for (const auto& [k, r] : add.procs) {
    runs.procs[k].first += r.first;
    runs.procs[k].second += r.second;
  }
  for (const auto& [k, n] : add.answers) runs.answers[k] += n;
  ++runs.records;
  return true;
}

SourceMap numbered_map(const DGame& game) { return Numberer(game).run(); }

// Joins the places of the map with the recorded counts and returns one entry per item, in the
// order of map.items. Several places may lead to one item, and their counts add up; a place that
// no record names counts as 0.
std::vector<ItemCoverage> item_coverage(const SourceMap& map, const CoverageRuns& runs) {
  std::vector<ItemCoverage> out(map.items.size());
  // Sums over an if's places: how often its last test held, how often its else was marked as run,
  // and how often one of its tests failed.
  std::vector<unsigned long> then_held(map.items.size()), else_held(map.items.size()),
      failed(map.items.size());
  auto proc = [&](const MapPlace& p) {
    auto f = runs.procs.find({p.object, p.at, p.slot});
    return f == runs.procs.end() ? std::pair<unsigned long, unsigned long>{0, 0} : f->second;
  };
  for (const MapPlace& p : map.places) {
    ++walk_steps;
    const size_t i = size_t(p.item);
    const MapItem& it = map.items[i];
    switch (p.kind) {
      case MapPlace::COMMAND: {
        auto f = runs.commands.find({p.object, uint16_t(p.at)});
        if (f != runs.commands.end()) out[i].runs += f->second;
        break;
      }
      case MapPlace::PROC:
        out[i].runs += proc(p).first;
        break;
      case MapPlace::TEST: {
        // An if of several tests has one place per level. Level 0 gives the runs, since the if
        // begins there, and the last level tells whether the whole condition held. With two tests,
        // 5 runs and 3 held at level 0, then 3 runs and 1 held at level 1, the if has 5 runs, held
        // once and failed 2 + 2 = 4 times.
        const auto [n, held] = proc(p);
        if (p.level == 0) out[i].runs += n;
        if (p.level == it.tests - 1) then_held[i] += held;
        // The min keeps the unsigned difference at 0 should a record claim more held than runs.
        failed[i] += n - std::min(n, held);
        break;
      }
      case MapPlace::ELSE:
        else_held[i] += proc(p).second;
        break;
      case MapPlace::ANSWER: {
        auto f = runs.answers.find({p.object, p.at, p.slot});
        if (f != runs.answers.end()) out[i].runs += f->second;
        break;
      }
    }
  }
  for (size_t i = 0; i < out.size(); ++i) {
    out[i].then_ran = then_held[i] > 0;
    // An if with an else needs proof from its ELSE place. Without one, the other branch counts as
    // run when a test failed at least once.
    out[i].else_ran = map.items[i].else_line >= 0 ? else_held[i] > 0 : failed[i] > 0;
  }
  return out;
}

// An if counts as two branches even without an else, and an answer as one. An if that always held
// and two answers with one picked make 4 branches, 2 of them run. Blocks are counted with the
// statements.
CoverageTotals coverage_totals(const SourceMap& map, const std::vector<ItemCoverage>& items) {
  CoverageTotals t;
  for (size_t i = 0; i < map.items.size(); ++i) {
    const MapItem& it = map.items[i];
    const ItemCoverage& c = items[i];
    switch (it.kind) {
      case MapItem::COMMAND:
        ++t.commands;
        t.commands_run += c.runs > 0;
        break;
      case MapItem::STATEMENT:
      case MapItem::BLOCK:
        ++t.statements;
        t.statements_run += c.runs > 0;
        break;
      case MapItem::IF:
        t.branches += 2;
        t.branches_run += size_t(c.then_ran) + size_t(c.else_ran);
        break;
      case MapItem::ANSWER:
        ++t.branches;
        t.branches_run += c.runs > 0;
        break;
    }
  }
  return t;
}

void coverage_text(const SourceMap& map, const std::vector<ItemCoverage>& items, const CoverageRuns& runs,
                   const std::string& source_name, std::ostream& out) {
  out << "Coverage of " << source_name << " from " << plural(runs.records, "replay", "replays") << "\n";

  // What never ran comes first, in the order of the source; within a command
  // that never ran, only the command.
  std::vector<size_t> order(map.items.size());
  // Indexes are sorted instead of the items, because items and MapItem::command refer to positions
  // in map.items. The sort is stable, so items at the same line and column keep the map's order.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const MapItem &x = map.items[a], &y = map.items[b];
    return std::tie(x.line, x.column) < std::tie(y.line, y.column);
  });
  // The gaps are collected before printing because their number stands in the heading.
  std::vector<std::string> lines;
  for (size_t i : order) {
    const MapItem& it = map.items[i];
    if (inside_unrun_command(it, items)) continue;
    for (const std::string& gap : gaps(it, items[i]))
      lines.push_back("  " + where(map, it, source_name) + ": " + gap);
  }
  out << "\nNever run (" << lines.size() << "):\n";
  for (const std::string& l : lines) out << l << "\n";
  if (lines.empty()) out << "  nothing\n";

  // Each command's own branches and answers, and how many of them ran.
  std::vector<std::pair<size_t, size_t>> branches_of(map.items.size());
  for (size_t j = 0; j < map.items.size(); ++j) {
    ++walk_steps;
    const MapItem& it = map.items[j];
    if (it.command < 0 || size_t(it.command) >= map.items.size()) continue;
    // Indexed by the command's item; the entries of other items stay at 0.
    auto& [branches, run] = branches_of[size_t(it.command)];
    if (it.kind == MapItem::IF) {
      branches += 2;
      run += size_t(items[j].then_ran) + size_t(items[j].else_ran);
    } else if (it.kind == MapItem::ANSWER) {
      ++branches;
      run += items[j].runs > 0;
    }
  }
  out << "\nBy object and command:\n";
  uint16_t object = 0;
  for (size_t i = 0; i < map.items.size(); ++i) {
    ++walk_steps;
    const MapItem& it = map.items[i];
    if (it.kind != MapItem::COMMAND) continue;
    // A heading is printed each time the object changes, which relies on the commands of one
    // object standing together in the map. 0 means no object yet.
    if (it.object != object) {
      object = it.object;
      auto name = map.objects.find(object);
      out << "  " << (name == map.objects.end() ? "object " + std::to_string(object) : name->second) << "\n";
    }
    const auto [branches, run] = branches_of[i];
    std::string line = "    " + (it.line > 0 ? where(map, it, source_name) + " " : std::string()) + it.text;
    line += ": ran " + plural(items[i].runs, "time", "times");
    // Left out for a command without branches, where percent_text would claim 100.0% of nothing.
    if (branches) line += ", branches and answers " + percent_text(run, branches);
    out << line << "\n";
  }

  const CoverageTotals t = coverage_totals(map, items);
  out << "\nCommands: " << percent_text(t.commands_run, t.commands) << "\n";
  out << "Statements and dialog blocks: " << percent_text(t.statements_run, t.statements) << "\n";
  out << "Branches and answers: " << percent_text(t.branches_run, t.branches) << "\n";
}

// Builds the whole page in memory and returns it. Items are first gathered by source line, then
// the source is printed row by row with what was gathered, and items without a line follow as rows
// of their own.
std::string coverage_html(const SourceMap& map, const std::vector<ItemCoverage>& items,
                          const CoverageRuns& runs, const std::string& source_name,
                          const std::string& source) {
  const CoverageTotals t = coverage_totals(map, items);
  std::ostringstream h;
  h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Coverage of "
    << html_text(source_name) << "</title>\n<style>\n"
    << "body{font-family:sans-serif;margin:1.5em}\n"
    << "table{border-collapse:collapse;font-family:monospace;font-size:14px}\n"
    << "td{padding:0 .6em;vertical-align:top;white-space:pre}\n"
    << "td.n{text-align:right;color:#777}\n"
    << "tr.run td.c{background:#dfd}\ntr.never td{background:#fcc}\ntr.partial td{background:#ffd}\n"
    << "td.gap{color:#a00;font-family:sans-serif;white-space:normal}\n"
    << "</style></head><body>\n<h1>Coverage of " << html_text(source_name) << "</h1>\n<p>From "
    << plural(runs.records, "replay", "replays")
    << ". Branches and answers: " << percent_text(t.branches_run, t.branches)
    << "; commands: " << percent_text(t.commands_run, t.commands)
    << "; statements and dialog blocks: " << percent_text(t.statements_run, t.statements)
    << ". Lines marked red never ran; yellow ones ran in part.</p>\n";

  // Per line: the most runs of its items, and what never ran there.
  struct Line {
    // some_ran and some_not choose the colour: only the first gives green, only the second red,
    // both yellow.
    bool any = false, some_ran = false, some_not = false;
    unsigned long runs = 0;
    std::vector<std::string> gaps;
  };
  std::map<int, Line> by_line;
  std::vector<size_t> unplaced;
  for (size_t i = 0; i < map.items.size(); ++i) {
    const MapItem& it = map.items[i];
    if (it.line <= 0) {
      unplaced.push_back(i);
      continue;
    }
    Line& l = by_line[it.line];
    l.any = true;
    // The largest count is shown, not the sum: a command run 3 times with two statements on its
    // line shows 3, not 9.
    l.runs = std::max(l.runs, items[i].runs);
    std::vector<std::string> g = gaps(it, items[i]);
    // An if's else runs on the line of its else.
    if (it.kind == MapItem::IF && it.else_line >= 0 && !items[i].else_ran && items[i].runs > 0) {
      // This may insert into by_line, but a std::map keeps references to its elements valid, so l
      // can still be used below.
      Line& e = by_line[it.else_line];
      e.any = e.some_not = true;
      e.gaps.push_back("if " + it.text + ": its else never ran");
      // The gap now stands at the else, so it is taken off the if's own line; an if that held then
      // has no gap left there and does not turn the line yellow.
      g.erase(std::remove_if(g.begin(), g.end(),
                             [](const std::string& s) { return s.find("its else") != std::string::npos; }),
              g.end());
    }
    (g.empty() ? l.some_ran : l.some_not) = true;
    // An if tested 4 times that never held has both run and left a gap, so it sets both flags and
    // its line is yellow.
    if (items[i].runs > 0 && !g.empty()) l.some_ran = true;
    // Lines within a command that never ran are still red, for some_not is set above, but the
    // words appear at the command alone.
    if (!inside_unrun_command(it, items)) l.gaps.insert(l.gaps.end(), g.begin(), g.end());
  }

  h << "<table>\n";
  if (!source.empty()) {
    std::istringstream in(source);
    std::string text;
    // Counts from 1, as MapItem::line does.
    for (int n = 1; std::getline(in, text); ++n) {
      auto f = by_line.find(n);
      const char* cls = "";
      std::string count, gap;
      if (f != by_line.end() && f->second.any) {
        const Line& l = f->second;
        cls = !l.some_not ? "run" : l.some_ran ? "partial" : "never";
        count = std::to_string(l.runs);
        for (const std::string& g : l.gaps) gap += (gap.empty() ? "" : "; ") + g;
      }
      h << "<tr class=\"" << cls << "\"><td class=\"n\">" << n << "</td><td class=\"n\">" << count
        << "</td><td class=\"c\">" << html_text(text) << "</td><td class=\"gap\">" << html_text(gap)
        << "</td></tr>\n";
    }
  }
  // Without a source, or for what has no line in it, the items by number.
  for (size_t i : unplaced) {
    const MapItem& it = map.items[i];
    std::vector<std::string> g = gaps(it, items[i]);
    const char* cls = g.empty() ? "run" : items[i].runs > 0 ? "partial" : "never";
    std::string gap;
    for (const std::string& s : g) gap += (gap.empty() ? "" : "; ") + s;
    h << "<tr class=\"" << cls << "\"><td class=\"n\">" << html_text(where(map, it, source_name))
      << "</td><td class=\"n\">" << items[i].runs << "</td><td class=\"c\">" << html_text(it.text)
      << "</td><td class=\"gap\">" << html_text(gap) << "</td></tr>\n";
  }
  h << "</table>\n</body></html>\n";
  return h.str();
}

// Returns 0 once the reports are written, however little of the game ran, and 1 with a message on
// err otherwise. Every record is read and checked before the first line of the report, so a bad
// record leaves out empty.
int run_coverage(const CoverageOptions& o, std::ostream& out, std::ostream& err) {
  auto fail = [&](const std::string& m) {
    err << "veldrask-kit coverage: " << m << "\n";
    return 1;
  };
  GameInput game;
  if (Diagnostics diags; !game.open(o.game_dir, diags)) {
    err << diags.text();
    return 1;
  }
  std::string why;
  const std::string fingerprint = game_fingerprint(game, &why);
  if (fingerprint.empty()) return fail(why + " (give the folder the game was built into)");

  SourceMap map;
  std::string source_name, source;
  // A game file carries no source map; one given with --map is taken.
  const std::string map_file = o.map.empty() ? (fs::path(game.folder()) / SOURCE_MAP_NAME).string() : o.map;
  std::error_code ec;
  // symlink_status does not follow a link, so a source map that is a broken link still counts as
  // present and goes to load_source_map, instead of the report quietly falling back to numbers.
  if (!o.map.empty() || (!game.package() && fs::exists(fs::symlink_status(map_file, ec)))) {
    std::string error;
    if (!load_source_map(map_file, fingerprint, map, error)) return fail(error);
    source_name = map.source;
    const fs::path relative = fs::relative(map.source, ec);
    // The shorter name is used for a source below the current folder; one that would start with
    // ".." keeps the name from the map.
    if (!ec && !relative.empty() && relative.string().rfind("..", 0) != 0) source_name = relative.string();
  } else {
    Diagnostics ignored;
    const DGame g = read_game(game, ignored);
    if (!g.ok) return fail(o.game_dir + ": its GAME.DAT cannot be read as a game");
    map = numbered_map(g);
    source_name = game.name_of(format::GAME_FILE_NAMES[format::GF_GAME_DAT]);
    // This notice goes to err, so that out holds the report alone.
    err << "veldrask-kit coverage: no source map (" << SOURCE_MAP_NAME << ") in " << o.game_dir
        << ": objects, commands and procedures are named by number\n";
  }

  CoverageRuns runs;
  std::vector<std::string> files;
  for (const std::string& r : o.records) {
    // A folder stands for the .cov files directly in it, while a file named on its own is taken
    // whatever its extension. With ec, a folder that cannot be listed raises no exception and ends
    // up as one without records.
    if (fs::is_directory(r, ec)) {
      std::vector<std::string> found;
      for (const auto& e : fs::directory_iterator(r, ec))
        if (e.path().extension() == ".cov") found.push_back(e.path().string());
      // A folder is listed in no fixed order. The sums do not depend on it, but which bad record
      // is reported first does.
      std::sort(found.begin(), found.end());
      if (found.empty()) return fail(r + ": no coverage records (*.cov) in this folder");
      files.insert(files.end(), found.begin(), found.end());
    } else {
      files.push_back(r);
    }
  }
  if (files.empty()) return fail("no coverage records given (the files veldrask-replay --coverage wrote)");
  for (const std::string& f : files) {
    Bytes text;
    if (std::string why; !read_input(f, text, why))
      return fail(f + ": cannot read the coverage record: " + why);
    std::string error;
    if (!add_coverage_record(std::string(text.begin(), text.end()), fingerprint, runs, error))
      return fail(f + ": " + error);
  }

  const std::vector<ItemCoverage> items = item_coverage(map, runs);
  // The text report is written before the HTML page is tried, so it is already on out when the
  // page fails and the result is 1.
  coverage_text(map, items, runs, source_name, out);
  if (!o.html.empty()) {
    for (const std::string& line : map.lines) source += line + "\n";
    // A numbered map names no source, so its page consists of the item rows alone.
    if (map.lines.empty() && !map.source.empty()) {
      // A map that does not carry its source names it; it is taken only from
      // the map's own folder, or a map from anyone could put any file of
      // this machine into a page that is then passed around.
      std::string file;
      try {
        file =
            file_in_folder(fs::path(map_file).parent_path().string(), map.source, "the source map's folder");
      } catch (Failure& f) {
        return fail(map_file + ": its source " + f.message);
      }
      Bytes text;
      if (std::string why; !read_input(file, text, why))
        return fail(file + ": cannot read the source the map names, for the HTML page: " + why);
      source.assign(text.begin(), text.end());
    }
    try {
      write_file(o.html, coverage_html(map, items, runs, source_name, source));
    } catch (Failure& f) {
      return fail(f.message);
    }
  }
  return 0;
}

}  // namespace kit
