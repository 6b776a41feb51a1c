// The game source language: its syntax tree and the parser that makes it.
// docs/authoring.md describes the language for authors.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "diag.h"
#include "format/format.h"
#include "format/game_texts.h"

namespace kit {

// A string as written. Normal strings have their source line breaks already
// joined (a forced break is '\n'); raw strings hold their bytes.
struct Str {
  Loc loc;
  bool raw = false;
  std::string text;
  std::vector<size_t> ellipses;  // where a literal "..." starts in text (normal strings)
};

// A reference by name, or a number where the language allows one.
struct Ref {
  Loc loc;
  std::string name;  // empty when number is used
  int64_t number = 0;
  bool is_number() const { return name.empty(); }
};

struct Expr {  // flag expression
  enum Kind { Number, Name, Not, Or, And, Xor } kind = Number;
  Loc loc;
  int64_t number = 0;
  std::string name;
  std::vector<Expr> operands;
};

struct PictureRef {
  Loc loc;
  bool none = true;
  std::string file;
  int64_t x = 0, y = 0;
  Loc at;                              // of its "at X, Y"; line 0 when it has none
  bool nearest = false;                // colours outside the palette take its nearest one
  std::optional<int64_t> transparent;  // a palette index that stands for a clear pixel
  Loc transparent_loc;
};

struct Test {
  enum Kind { Is, IsNot, Has, HasNot, FlagsAnd, FlagsOr, FlagsXor } kind = Is;
  Loc loc;
  Ref object;
  Ref condition;     // Is, IsNot
  Expr mask, value;  // Has/HasNot use mask only
};

struct DialogNode;

struct Stmt {
  enum Kind { Setc, Andf, Orf, Xorf, Goscr, Setscr, Print, Flash, Delay, Endmsg, Victory, Dialog, If, Proc };
  Kind kind = Print;
  Loc loc;
  Ref object;
  Ref target;  // condition, screen, or dialog name
  Expr mask;
  Str text;
  int64_t number = 0;          // delay, proc number
  std::vector<int64_t> words;  // proc
  std::vector<Test> tests;     // If: and-chain
  std::vector<Stmt> then_branch, else_branch;
  bool has_else = false;
  Loc else_loc;                        // the word else
  std::shared_ptr<DialogNode> dialog;  // inline dialog; named ones use target
};

// The internal function each statement before If is, which gives it its
// word and its effect; If and Proc are none (0).
constexpr uint16_t STATEMENT_PROCEDURES[] = {
    format::P_SETC,  format::P_ANDF,  format::P_ORF,   format::P_XORF,   format::P_GOSCR,   format::P_SETSCR,
    format::P_PRINT, format::P_FLASH, format::P_DELAY, format::P_ENDMSG, format::P_VICTORY, format::P_DIALOG,
};
static_assert(sizeof(STATEMENT_PROCEDURES) / sizeof(STATEMENT_PROCEDURES[0]) == Stmt::If);
constexpr uint16_t procedure_of(Stmt::Kind k) { return k < Stmt::If ? STATEMENT_PROCEDURES[k] : 0; }

struct Answer {
  Loc loc;
  Str text;
  Ref target;  // named dialog, or empty name with inline set
  std::shared_ptr<DialogNode> inline_dialog;
};

struct DialogNode {
  Loc loc;
  std::string name;  // empty for inline dialogs
  bool has_text = false;
  Str text;
  std::vector<Stmt> records;
  std::vector<Answer> answers;
};

struct ConditionDecl {
  Loc loc;
  std::string name;
  PictureRef picture;
  std::optional<Ref> same_as;
};

struct CommandDecl {
  Loc loc;
  Ref verb;
  std::optional<Ref> second;
  std::vector<Stmt> body;
};

struct ObjectDecl {
  Loc loc;
  std::string name;
  std::vector<Str> names;
  std::optional<Ref> screen;
  std::optional<Expr> flags;
  std::vector<ConditionDecl> conditions;
  std::optional<Ref> start;
  std::vector<std::shared_ptr<DialogNode>> dialogs;
  std::vector<CommandDecl> commands;
};

struct VerbDecl {
  Loc loc;
  std::string name;
  std::vector<Str> words;
};

// A text of the game's own words (GAME.TXT): its strings, each laid out
// into rows as wide as the place the text is shown in; a raw string is one
// row as written.
struct TextDecl {
  Loc loc;
  std::vector<Str> strings;
};

struct ScreenDecl {
  Loc loc;
  std::string name;
  PictureRef picture;
  std::optional<TextDecl> enter;  // printed on arriving there
};

// Typed lines that stand for another line or for a key.
struct AliasDecl {
  Loc loc;
  std::vector<Str> from;
  std::optional<Str> to;
  std::string key;  // when there is no line: the key's name (F5, Esc, ...)
  Loc key_loc;
};

// Everything of GAME.TXT but the entry texts, which go with their screens.
struct GameWords {
  std::optional<TextDecl> text[format::TEXT_KINDS];
  std::optional<TextDecl> end_text[format::END_MESSAGE_PICTURES];  // given with the end pictures
  std::vector<TextDecl> replies[format::REPLY_KINDS];
  std::vector<AliasDecl> aliases;
  std::optional<Loc> drop_full_stop;
};

struct FlagDecl {
  Loc loc;
  std::string name;
  Expr value;
};

struct FontDecl {
  Loc loc;
  std::string file;
  int64_t ink = 15, paper = 0;
};

// The game's bibliographic card (game.iFiction beside GAME.DAT); each
// statement is given at most once.
struct CardDecl {
  std::optional<Str> ifid, author, headline, description, published, language;
  std::optional<Str> release;     // this release's name, as a save of it shows it in another
  std::optional<Loc> cover;       // where the cover statement stands
  std::optional<Str> cover_file;  // the author's picture; else the title picture
  std::optional<Str> cover_text;  // what the cover shows, for who cannot see it
};

struct Source {
  std::string file;      // as given, for messages
  std::string text;      // all of it, which the source map carries
  std::string dir;       // folder that file names are relative to
  bool nearest = false;  // every picture maps its colours to the palette's nearest
  std::optional<Str> palette;
  std::optional<FontDecl> font;
  std::optional<PictureRef> title, final_picture;
  std::optional<PictureRef> endmsg[format::END_MESSAGE_PICTURES];
  std::vector<FlagDecl> flags;
  std::vector<VerbDecl> verbs;
  std::vector<ScreenDecl> screens;
  std::vector<ObjectDecl> objects;
  GameWords words;
  CardDecl card;
  // Every name of every object is also given with each article in front.
  std::vector<Str> articles;
  Loc articles_loc;
  // Names in what the parser passed over after a syntax error: a reference
  // to one of them that cannot be resolved follows from that error.
  std::set<std::string> unread_names;
  // The kinds (verb, screen, flag, object) of declarations whose name was
  // left out: any of their kind referred to may be that one.
  std::set<std::string> unnamed_kinds;
  // Where syntax errors were made, first to last place, in order and apart:
  // what else is wrong there is the same error seen again.
  std::vector<std::pair<Loc, Loc>> damaged;
  // The words of the declarations that a syntax error left unread.
  std::set<std::string> lost_declarations;
};

// Parses text (the contents of file) into out; syntax errors go to diags.
void parse_source(const std::string& file, const std::string& text, Source& out, Diagnostics& diags);

}  // namespace kit
