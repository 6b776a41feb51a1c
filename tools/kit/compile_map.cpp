/*
 * Writes source constructs back as short text and records which piece of the compiled data came
 * from which of them. enter_command() sets the object and command that later items are filed
 * under; item() gives a construct its index, and tag() or block_tag() hands out a number for a
 * piece made from it. Once the object's block is laid out, placed() looks those numbers up again
 * and adds the positions to the map.
 */
#include "compile_parts.h"

namespace kit {

namespace {

std::string ref_text(const Ref& r) { return r.is_number() ? std::to_string(r.number) : r.name; }

std::string expr_text(const Expr& e) {
  auto joined = [&](const char* op) {
    std::string s;
    for (const Expr& o : e.operands) {
      std::string t = expr_text(o);
      // Brackets depend on the operand count, not on precedence: an or inside an and shows as (a |
      // b) & c, while a name or a number stays bare.
      if (o.operands.size() > 1) t = "(" + t + ")";
      s += (s.empty() ? "" : op) + t;
    }
    return s;
  };
  switch (e.kind) {
    case Expr::Number:
      return std::to_string(e.number);
    case Expr::Name:
      return e.name;
    case Expr::Not:
      return "~" + (e.operands.empty() ? std::string() : expr_text(e.operands[0]));
    case Expr::Or:
      return joined(" | ");
    case Expr::And:
      return joined(" & ");
    case Expr::Xor:
      return joined(" ^ ");
  }
  return "";
}

// A text as far as the report needs it to be recognised.
constexpr size_t SHOWN_TEXT = 40;

}  // namespace

std::string quoted_start(const Str& s) {
  std::string t;
  for (char c : s.text) t += c == '\n' ? ' ' : c;
  // A text of 40 bytes stays whole; one of 41 is cut to 37 and the dots bring it back to 40,
  // quotes not counted.
  if (t.size() > SHOWN_TEXT) t = t.substr(0, SHOWN_TEXT - 3) + "...";
  return "\"" + t + "\"";
}

std::string tests_text(const std::vector<Test>& tests) {
  std::string s;
  for (const Test& t : tests) {
    if (!s.empty()) s += " and ";
    const std::string o = ref_text(t.object);
    switch (t.kind) {
      case Test::Is:
        s += o + " is " + ref_text(t.condition);
        break;
      case Test::IsNot:
        s += o + " is not " + ref_text(t.condition);
        break;
      case Test::Has:
        s += o + " has " + expr_text(t.mask);
        break;
      case Test::HasNot:
        s += o + " has not " + expr_text(t.mask);
        break;
      case Test::FlagsAnd:
      case Test::FlagsOr:
      case Test::FlagsXor: {
        const char* op = t.kind == Test::FlagsAnd ? " & " : t.kind == Test::FlagsOr ? " | " : " ^ ";
        s += "flags " + o + op + expr_text(t.mask) + " == " + expr_text(t.value);
        break;
      }
    }
  }
  return s;
}

std::string statement_text(const Stmt& s) {
  // This relies on the order of Stmt's kinds: one placed at or after If gets an empty word, so its
  // case below must supply its own text.
  const std::string word = s.kind < Stmt::If ? format::procedure_name(procedure_of(s.kind)) : "";
  switch (s.kind) {
    case Stmt::Setc:
    case Stmt::Setscr:
      return word + " " + ref_text(s.object) + " " + ref_text(s.target);
    case Stmt::Andf:
    case Stmt::Orf:
    case Stmt::Xorf:
      return word + " " + ref_text(s.object) + " " + expr_text(s.mask);
    case Stmt::Goscr:
      return word + " " + ref_text(s.target);
    case Stmt::Print:
      return word + " " + quoted_start(s.text);
    case Stmt::Delay:
      return word + " " + std::to_string(s.number);
    case Stmt::Flash:
    case Stmt::Endmsg:
    case Stmt::Victory:
      return word;
    case Stmt::Dialog:
      // An inline dialog has no name to show.
      return s.dialog ? word : word + " " + ref_text(s.target);
    case Stmt::If:
      return "if " + tests_text(s.tests);
    case Stmt::Proc:
      return "proc " + std::to_string(s.number);
  }
  return "";
}

void MapMaker::enter_command(uint16_t object, uint16_t index, const CommandDecl& c) {
  // The object must be set before item() is called, which copies it into the new item.
  object_ = object;
  command_ = -1;
  std::string text = "on " + ref_text(c.verb) + (c.second ? " " + ref_text(*c.second) : "");
  command_ = item(&c, MapItem::COMMAND, c.loc, text);
  // The fourth field holds the command's index here, where placed() puts a position in the block.
  map_.places.push_back(MapPlace{MapPlace::COMMAND, command_, object, index, 0, 0});
}

int MapMaker::item(const void* key, MapItem::Kind kind, Loc loc, const std::string& text) {
  auto found = items_.find(key);
  // The first call wins: a dialog statement reached again from another command keeps the command
  // it was first filed under, and the new arguments are ignored.
  if (found != items_.end()) return found->second;
  MapItem it;
  it.kind = kind;
  it.line = loc.line;
  it.column = loc.col;
  it.object = object_;
  it.command = kind == MapItem::COMMAND ? -1 : command_;
  it.text = text;
  map_.items.push_back(it);
  items_[key] = int(map_.items.size()) - 1;
  return int(map_.items.size()) - 1;
}

uint32_t MapMaker::tag(int item, MapPlace::Kind kind, int level) {
  tags_.push_back(Tag{item, kind, level, {}});
  // The size after the push is the tag, so the first one is 1 and 0 is left to mean untagged.
  return uint32_t(tags_.size());
}

uint32_t MapMaker::block_tag(int item, std::vector<int> answers) {
  tags_.push_back(Tag{item, MapPlace::PROC, 0, std::move(answers)});
  return uint32_t(tags_.size());
}

void MapMaker::placed(uint16_t object, const std::vector<format::Mark>& marks) {
  for (const format::Mark& m : marks) {
    if (m.tag == 0 || m.tag > tags_.size()) continue;
    const Tag& t = tags_[m.tag - 1];
    map_.places.push_back(MapPlace{t.kind, t.item, object, uint32_t(m.at), m.number, t.level});
    // Answers share the block's position and are told apart by number, counted from 1: items 7 and
    // 9 in a block at 120 give two places at 120, numbered 1 and 2.
    for (size_t a = 0; a < t.answers.size(); ++a)
      map_.places.push_back(
          MapPlace{MapPlace::ANSWER, t.answers[a], object, uint32_t(m.at), uint16_t(a + 1), 0});
  }
}

}  // namespace kit
