#include <algorithm>

#include "compile_parts.h"
#include "flag_names.h"

namespace kit {

namespace {

// Built on first use and shared by all later calls.
const std::map<std::string, uint16_t>& builtin_flags() {
  static const std::map<std::string, uint16_t> f = [] {
    std::map<std::string, uint16_t> m;
    for (const FlagName& flag : BUILTIN_FLAGS) m.emplace(flag.name, flag.bit);
    return m;
  }();
  return f;
}

bool reserved(const std::string& n) { return n == "self" || n == "here" || n == "nowhere"; }

}  // namespace

void Names::declare() {
  // Flags are evaluated in source order, so a value can use the built-in flags and those declared
  // above it; one declared further down is still unknown.
  for (const FlagDecl& f : src_.flags) {
    if (builtin_flags().count(f.name)) {
      report_.error(f.loc, "'" + f.name + "' is a built-in flag");
      continue;
    }
    if (flags_.count(f.name)) {
      report_.error(f.loc, "flag '" + f.name + "' is declared twice");
      continue;
    }
    flags_[f.name] = eval(f.value);
  }
  // The number is the position in the source plus one, even after a refused duplicate: in "go,
  // look, go, take", go stays 1 and take is 4.
  for (size_t i = 0; i < src_.verbs.size(); ++i) {
    const VerbDecl& v = src_.verbs[i];
    if (verbs_.count(v.name))
      report_.error(v.loc, "verb '" + v.name + "' is declared twice");
    else
      verbs_[v.name] = int(i) + 1;
  }
  for (size_t i = 0; i < src_.screens.size(); ++i) {
    const ScreenDecl& s = src_.screens[i];
    if (reserved(s.name))
      report_.error(s.loc, "'" + s.name + "' is reserved");
    else if (screens_.count(s.name))
      report_.error(s.loc, "screen '" + s.name + "' is declared twice");
    else
      screens_[s.name] = int(i);
  }
  for (size_t i = 0; i < src_.objects.size(); ++i) {
    const ObjectDecl& o = src_.objects[i];
    ObjectInfo info;
    // Points into the source, as the dialog pointers below do, so the source must outlive this
    // table.
    info.decl = &o;
    for (size_t c = 0; c < o.conditions.size(); ++c) {
      if (info.conditions.count(o.conditions[c].name))
        report_.error(o.conditions[c].loc, "condition '" + o.conditions[c].name + "' is declared twice");
      else
        info.conditions[o.conditions[c].name] = int(c);
    }
    for (const auto& d : o.dialogs) {
      if (info.dialogs.count(d->name))
        report_.error(d->loc, "dialog '" + d->name + "' is declared twice");
      else
        info.dialogs[d->name] = d.get();
    }
    if (reserved(o.name))
      report_.error(o.loc, "'" + o.name + "' is reserved");
    else if (objects_.count(o.name))
      report_.error(o.loc, "object '" + o.name + "' is declared twice");
    else
      objects_[o.name] = int(i) + 1;
    // Every object gets its entry, even one left out above, so that
    // info_[k] stays the k-th declaration.
    info_.push_back(std::move(info));
  }
  // One past the last object: with three objects it is 4. It has no entry in info_, so it must not
  // be passed to condition.
  scratch_ = uint16_t(src_.objects.size() + 1);
}

// Every result lies between 0 and 0xFFFF. Negative numbers are taken as 16-bit patterns, so -1
// gives 0xFFFF, and a complement is masked again, so ~1 gives 0xFFFE.
long Names::eval(const Expr& e) {
  switch (e.kind) {
    case Expr::Number:
      if (e.number < -32768 || e.number > 0xFFFF) {
        report_.error(e.loc, "flag value " + std::to_string(e.number) + " does not fit 16 bits");
        return 0;
      }
      return e.number & 0xFFFF;
    case Expr::Name: {
      auto b = builtin_flags().find(e.name);
      if (b != builtin_flags().end()) return b->second;
      auto u = flags_.find(e.name);
      if (u != flags_.end()) return u->second;
      report_.error(e.loc, "unknown flag '" + e.name + "'");
      return 0;
    }
    case Expr::Not:
      return ~eval(e.operands[0]) & 0xFFFF;
    case Expr::Or: {
      long v = 0;
      for (const Expr& o : e.operands) v |= eval(o);
      return v;
    }
    case Expr::And:
      // And and xor read exactly two operands, while or takes a list of them.
      return eval(e.operands[0]) & eval(e.operands[1]);
    case Expr::Xor:
      return eval(e.operands[0]) ^ eval(e.operands[1]);
  }
  return 0;
}

uint16_t Names::object(const Ref& r, bool quiet) {
  // self_ counts from 0 and object numbers from 1. declare refuses 'self' as an object name, so
  // this cannot hide a declared object.
  if (r.name == "self") return uint16_t(self_ + 1);
  auto it = objects_.find(r.name);
  if (it == objects_.end()) {
    if (!quiet) report_.error(r.loc, "unknown object '" + r.name + "'");
    return 0;
  }
  return uint16_t(it->second);
}

long Names::condition(uint16_t obj, const Ref& r, bool for_test) {
  // Unknown objects end here without a second message, and 0 would otherwise index before the
  // start of info_.
  if (obj == 0) return 0;
  const ObjectInfo& info = info_[obj - 1];
  // An object without conditions still has condition 0.
  size_t count = std::max<size_t>(1, info.decl->conditions.size());
  if (r.is_number()) {
    if (r.number < 0 || r.number > 0xFFFF) {
      report_.error(r.loc, "condition number out of range");
      return 0;
    }
    // An object without conditions accepts 0 and nothing higher. A test on a missing condition
    // keeps the number as written, since it only has to be false.
    if (size_t(r.number) >= count) {
      std::string m = "object '" + info.decl->name + "' has no condition " + std::to_string(r.number);
      if (for_test)
        report_.warning(r.loc, m + "; the test can never hold");
      else
        report_.error(r.loc, m);
    }
    return r.number;
  }
  auto it = info.conditions.find(r.name);
  if (it == info.conditions.end()) {
    report_.error(r.loc, "object '" + info.decl->name + "' has no condition '" + r.name + "'");
    return 0;
  }
  return it->second;
}

int Names::own_condition(const Ref& r) {
  const ObjectInfo& info = info_[size_t(self_)];
  auto it = info.conditions.find(r.name);
  if (it == info.conditions.end()) {
    report_.error(r.loc, "object '" + self().name + "' has no condition '" + r.name + "'");
    // Not 0, which is the object's first condition.
    return -1;
  }
  return it->second;
}

// Returns -1 for both 'here' and 'nowhere'; the flags only decide which of them is reported. An
// unknown name returns 0, which is also the first screen's number, so only the report tells them
// apart.
long Names::screen(const Ref& r, bool allow_here, bool allow_nowhere) {
  if (r.is_number()) {
    // Only the 16-bit signed range is checked here, not whether such a screen is declared.
    if (r.number < -32768 || r.number > 32767) report_.error(r.loc, "screen number out of range");
    return r.number;
  }
  if (r.name == "here") {
    if (!allow_here) report_.error(r.loc, "'here' is only for goscr");
    return -1;
  }
  if (r.name == "nowhere") {
    if (!allow_nowhere) report_.error(r.loc, "'nowhere' is not a screen to go to");
    return -1;
  }
  auto it = screens_.find(r.name);
  if (it == screens_.end()) {
    report_.error(r.loc, "unknown screen '" + r.name + "'");
    return 0;
  }
  return it->second;
}

int Names::verb(const std::string& name) const {
  auto it = verbs_.find(name);
  return it == verbs_.end() ? 0 : it->second;
}

// The result is a borrowed pointer to the source's own node. Equal pointers mean the same dialog,
// which is how Lowerer::dialog recognises one it has already met.
const DialogNode* Names::find_dialog(const std::shared_ptr<DialogNode>& inline_dialog, const Ref& name,
                                     bool report) {
  if (inline_dialog) return inline_dialog.get();
  const ObjectInfo& info = info_[size_t(self_)];
  auto it = info.dialogs.find(name.name);
  if (it != info.dialogs.end()) return it->second;
  if (report) report_.error(name.loc, "object '" + self().name + "' has no dialog '" + name.name + "'");
  return nullptr;
}

}  // namespace kit
