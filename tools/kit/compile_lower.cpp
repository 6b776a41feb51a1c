/*
 * Turns statements into the engine's procedures. list() sends each statement through statement(),
 * which leaves an if to conditional() and passes the others to lowered(), then tags what comes
 * back for the source map. conditional() calls list() again for its branches, so nesting is
 * handled by recursion. A bad value is reported and lowering goes on, so one run can show several
 * errors.
 */
#include "compile_parts.h"
#include "procedures.h"

namespace kit {
using format::Proc;
namespace args = format::args;

namespace {

// A command's own list may not name a procedure above 42 (the load refuses
// it); a test that always holds runs it from its nested list instead.
Proc trampoline(Proc p) {
  // Flags or-ed with 0xFFFF give 0xFFFF whatever they were, so the test holds for any state of
  // object 1.
  Proc t{format::P_IFFOEE, {}};
  t.args = args::if_flags(1, 0xFFFF, 0xFFFF, {std::move(p)}, &t.marks);
  return t;
}

}  // namespace

std::vector<Proc> Lowerer::list(const std::vector<Stmt>& stmts, bool top) {
  std::vector<Proc> out;
  // s must stay a reference: its address is the key of its source map item, and a copy would have
  // another address.
  for (const Stmt& s : stmts) {
    std::vector<Proc> ps = statement(s);
    // The tags are already set here, so a wrapped procedure keeps its own inside the trampoline.
    for (Proc& p : ps)
      out.push_back(top && p.number > format::MAX_COMMAND_PROC ? trampoline(std::move(p)) : std::move(p));
  }
  return out;
}

uint16_t Lowerer::word(int64_t v, Loc l, const char* what) {
  // Signed and unsigned spellings both pass: -1 and 65535 each give 0xFFFF. 65536 is reported and
  // comes back as 0.
  if (v < -32768 || v > 0xFFFF)
    report_.error(l, std::string(what) + " " + std::to_string(v) + " does not fit 16 bits");
  return uint16_t(v & 0xFFFF);
}

std::string Lowerer::text(const Str& s, size_t first_width) {
  std::string laid_out = layout_text(s, first_width);
  check_letters(report_, s, laid_out);
  return laid_out;
}

std::vector<Proc> Lowerer::statement(const Stmt& s) {
  if (s.kind == Stmt::If) return conditional(s);
  std::vector<Proc> procs = lowered(s);
  const int item = map_.item(&s, MapItem::STATEMENT, s.loc, statement_text(s));
  for (Proc& p : procs) p.tag = map_.tag(item, MapPlace::PROC);
  return procs;
}

std::vector<Proc> Lowerer::lowered(const Stmt& s) {
  switch (s.kind) {
    case Stmt::Setc: {
      uint16_t o = names_.object(s.object);
      return {Proc{format::P_SETC, args::words({o, uint16_t(names_.condition(o, s.target))})}};
    }
    case Stmt::Andf:
    case Stmt::Orf:
    case Stmt::Xorf: {
      uint16_t o = names_.object(s.object);
      uint16_t m = uint16_t(names_.eval(s.mask));
      uint16_t n = s.kind == Stmt::Andf  ? format::P_ANDF
                   : s.kind == Stmt::Orf ? format::P_ORF
                                         : format::P_XORF;
      // andf clears the bits its mask lacks, while orf and xorf change the bits it has, so the
      // check is reversed for andf.
      bool touches = s.kind == Stmt::Andf ? !(m & format::FLG_RESIDENT) : (m & format::FLG_RESIDENT);
      if (touches)
        report_.warning(s.mask.loc, "this changes the 'resident' bit, which the engine keeps for itself");
      return {Proc{n, args::words({o, m})}};
    }
    case Stmt::Goscr:
      return {Proc{format::P_GOSCR, args::words({uint16_t(names_.screen(s.target, true, false) & 0xFFFF)})}};
    case Stmt::Setscr: {
      uint16_t o = names_.object(s.object);
      return {
          Proc{format::P_SETSCR, args::words({o, uint16_t(names_.screen(s.target, false, true) & 0xFFFF)})}};
    }
    case Stmt::Print:
      return {Proc{format::P_PRINT, args::text(text(s.text))}};
    case Stmt::Flash:
      return {Proc{format::P_FLASH, {}}};
    case Stmt::Delay:
      return {Proc{format::P_DELAY,
                   args::words({word(s.number, s.loc, format::procedure_name(format::P_DELAY))})}};
    case Stmt::Endmsg:
      return {Proc{format::P_ENDMSG, {}}};
    case Stmt::Victory:
      return {Proc{format::P_VICTORY, {}}};
    case Stmt::Proc: {
      // The upper bound matters too: the cast below would cut 65536 to 0.
      if (s.number < 1 || s.number > 0xFFFF) {
        report_.error(s.loc, "internal function numbers run from 1 (0 would end the list)");
        return {};
      }
      if (!is_procedure(s.number))
        report_.warning(s.loc, "internal function " + std::to_string(s.number) +
                                   " does not exist; the engine stops with a data error when it runs");
      Bytes b;
      for (int64_t w : s.words) format::append_u16(b, word(w, s.loc, "word"));
      return {Proc{uint16_t(s.number), b}};
    }
    case Stmt::Dialog: {
      Proc p{format::P_DIALOG, {}};
      p.args = dialog(s, p.marks);
      return {p};
    }
    case Stmt::If:
      break;
  }
  return {};
}

}  // namespace kit
