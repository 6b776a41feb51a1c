#include <functional>
#include <optional>
#include <set>

#include "compile_parts.h"
#include "procedures.h"

namespace kit {
using format::Proc;
namespace args = format::args;

namespace {

// A test as the engine stores it.
struct TestCode {
  uint16_t number = 0;
  uint16_t object = 0;
  uint16_t a = 0, b = 0;  // condition tests: value; flag tests: mask, value
  bool on_condition() const { return tests_condition(number); }
  // Nested offsets are 16 bits: fits turns false when a nested procedure
  // would start further than that from the test's own start.
  Proc with(std::vector<Proc> nested, bool& fits) const {
    size_t last = (on_condition() ? 4 : 6) + 2 + 4 * nested.size();
    for (size_t i = 0; i + 1 < nested.size(); ++i) last += nested[i].args.size();
    if (!nested.empty() && last > 0xFFFF) fits = false;
    Proc p{number, {}};
    p.args = on_condition() ? args::if_cond(object, a, nested, &p.marks)
                            : args::if_flags(object, a, b, nested, &p.marks);
    return p;
  }
};

bool single_bit(uint16_t m) { return m != 0 && (m & (m - 1)) == 0; }

TestCode test_code(Names& names, const Test& t) {
  TestCode c;
  c.object = names.object(t.object);
  switch (t.kind) {
    case Test::Is:
    case Test::IsNot:
      c.number = t.kind == Test::Is ? format::P_IFCEE : format::P_IFCNEE;
      c.a = uint16_t(names.condition(c.object, t.condition, true));
      break;
    case Test::Has:
    case Test::HasNot:
      c.number = format::P_IFFAEE;
      c.a = uint16_t(names.eval(t.mask));
      c.b = t.kind == Test::Has ? c.a : 0;
      break;
    case Test::FlagsAnd:
    case Test::FlagsOr:
    case Test::FlagsXor:
      c.number = t.kind == Test::FlagsAnd  ? format::P_IFFAEE
                 : t.kind == Test::FlagsOr ? format::P_IFFOEE
                                           : format::P_IFFXEE;
      c.a = uint16_t(names.eval(t.mask));
      c.b = uint16_t(names.eval(t.value));
      break;
  }
  return c;
}

// The single test that holds exactly when tests[0] does not, if any.
std::optional<TestCode> complement_of(const std::vector<TestCode>& tests) {
  if (tests.size() != 1) return std::nullopt;
  TestCode c = tests[0];
  if (c.on_condition()) {
    c.number = c.number == format::P_IFCEE ? format::P_IFCNEE : format::P_IFCEE;
    return c;
  }
  if (c.number == format::P_IFFAEE && single_bit(c.a) && (c.b == 0 || c.b == c.a)) {
    c.b = uint16_t(c.b ^ c.a);
    return c;
  }
  return std::nullopt;
}

// Whether running stmts could change what t tests. An internal function
// named by number might do anything.
bool changes(Names& names, const std::vector<Stmt>& stmts, const TestCode& t) {
  std::set<const DialogNode*> seen;
  std::function<bool(const std::vector<Stmt>&)> walk;
  std::function<bool(const DialogNode*)> walk_dialog = [&](const DialogNode* d) {
    if (!d || !seen.insert(d).second) return false;
    if (walk(d->records)) return true;
    for (const Answer& a : d->answers)
      if (walk_dialog(names.find_dialog(a.inline_dialog, a.target, false))) return true;
    return false;
  };
  walk = [&](const std::vector<Stmt>& list) {
    for (const Stmt& s : list) {
      switch (s.kind) {
        case Stmt::Setc:
          if (t.on_condition() && names.object(s.object, true) == t.object) return true;
          break;
        case Stmt::Andf:
        case Stmt::Orf:
        case Stmt::Xorf:
          if (!t.on_condition() && names.object(s.object, true) == t.object) return true;
          break;
        case Stmt::Proc:
          return true;
        case Stmt::If:
          if (walk(s.then_branch) || walk(s.else_branch)) return true;
          break;
        case Stmt::Dialog:
          if (walk_dialog(names.find_dialog(s.dialog, s.target, false))) return true;
          break;
        case Stmt::Goscr:
        case Stmt::Setscr:
        case Stmt::Print:
        case Stmt::Flash:
        case Stmt::Delay:
        case Stmt::Endmsg:
        case Stmt::Victory:
          break;
      }
    }
    return false;
  };
  return walk(stmts);
}

}  // namespace

std::vector<Proc> Lowerer::conditional(const Stmt& s) {
  bool fits = true;
  std::vector<Proc> out = conditional(s, fits);
  if (!fits)
    report_.error(s.loc, "the if statement holds more than 64 KB; move some of it to another command");
  return out;
}

// An and-chain nests its tests, the last one holding the branch. An else
// becomes the complementary test when there is a single one and the branch
// cannot change what it tests; otherwise the outcome is remembered.
std::vector<Proc> Lowerer::conditional(const Stmt& s, bool& fits) {
  std::vector<TestCode> tests;
  for (const Test& t : s.tests) tests.push_back(test_code(names_, t));
  const int item = map_.item(&s, MapItem::IF, s.loc, tests_text(s.tests));
  map_.at(item).tests = int(s.tests.size());
  if (s.has_else) map_.at(item).else_line = s.else_loc.line;
  auto nest = [&](std::vector<Proc> inner) {
    for (size_t i = tests.size(); i-- > 0;) {
      inner = {tests[i].with(std::move(inner), fits)};
      inner[0].tag = map_.tag(item, MapPlace::TEST, int(i));
    }
    return inner;
  };
  auto otherwise = [&](const TestCode& test, std::vector<Proc> procs) {
    Proc p = test.with(std::move(procs), fits);
    p.tag = map_.tag(item, MapPlace::ELSE);
    return p;
  };
  std::vector<Proc> then_procs = list(s.then_branch, false);
  if (!s.has_else) return nest(std::move(then_procs));
  std::vector<Proc> else_procs = list(s.else_branch, false);
  std::optional<TestCode> complement = complement_of(tests);
  if (complement && !changes(names_, s.then_branch, tests[0])) {
    std::vector<Proc> out = nest(std::move(then_procs));
    out.push_back(otherwise(*complement, std::move(else_procs)));
    return out;
  }
  // The outcome is kept in the scratch object's mark bit: set before the
  // test, cleared when the test holds; still set means "else".
  scratch_used_ = true;
  const uint16_t scratch = names_.scratch();
  Proc clear{format::P_ANDF, args::words({scratch, uint16_t(~ELSE_MARK)})};
  then_procs.insert(then_procs.begin(), clear);
  else_procs.insert(else_procs.begin(), clear);
  std::vector<Proc> out = {Proc{format::P_ORF, args::words({scratch, ELSE_MARK})}};
  for (Proc& p : nest(std::move(then_procs))) out.push_back(std::move(p));
  TestCode mark{format::P_IFFAEE, scratch, ELSE_MARK, ELSE_MARK};
  out.push_back(otherwise(mark, std::move(else_procs)));
  return out;
}

}  // namespace kit
