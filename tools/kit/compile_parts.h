// The pieces of the compiler, one job to a file:
//   compile.cpp         the driver and the game's tables (verbs, screens, objects)
//   compile_names.cpp   declarations, and names and flag expressions to numbers
//   compile_art.cpp     palette, pictures, letter set and the .gfx files
//   compile_checks.cpp  findings that only warn or that limit sizes
//   compile_warnings.cpp  findings about the game as it is played
//   compile_lower.cpp   statements to procedure lists
//   compile_if.cpp      if/else to the engine's tests
//   compile_dialog.cpp  dialogs to dialog blocks
//   compile_map.cpp     the source map: what each piece of the data came from
//   compile_texts.cpp   the game's own words to GAME.TXT
//   compile_card.cpp    the game's card, game.iFiction, and its cover
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compile.h"
#include "source_map.h"
#include "text.h"

namespace kit {

// What a file that the source names must stay inside, for the message.
constexpr const char* SOURCE_FOLDER = "the source's folder";

// Findings about one source file.
class Reporter {
 public:
  Reporter(const std::string& file, Diagnostics& diags) : file_(file), diags_(diags) {}
  void error(Loc l, const std::string& m) { diags_.error(file_, l, m); }
  void warning(Loc l, const std::string& m) { diags_.warning(file_, l, m); }
  bool has_errors() const { return diags_.has_errors(); }

 private:
  const std::string& file_;
  Diagnostics& diags_;
};

// ---- names ----

// What an object's own declarations name.
struct ObjectInfo {
  const ObjectDecl* decl = nullptr;
  std::map<std::string, int> conditions;
  std::map<std::string, const DialogNode*> dialogs;
};

class Names {
 public:
  Names(const Source& src, Reporter& report) : src_(src), report_(report) {}

  // Enters every declaration of the source; names declared twice or
  // reserved are reported and left out.
  void declare();
  // The object being compiled: the one 'self' names and whose dialogs and
  // conditions plain names find.
  void enter_object(size_t index) { self_ = int(index); }
  const ObjectDecl& self() const { return src_.objects[size_t(self_)]; }

  // Flag expressions; a value that does not fit 16 bits is reported.
  long eval(const Expr& e);
  // 0 for an unknown object (reported unless quiet).
  uint16_t object(const Ref& r, bool quiet = false);
  // A condition of object obj (0 when obj is unknown). In a test, a number
  // past the object's conditions only warns: the test never holds.
  long condition(uint16_t obj, const Ref& r, bool for_test = false);
  // A condition of the object being compiled, by name; -1 (reported) when
  // it has none of that name.
  int own_condition(const Ref& r);
  long screen(const Ref& r, bool allow_here, bool allow_nowhere);
  int verb(const std::string& name) const;  // 0 when unknown
  // An inline dialog, or the named one of the object being compiled;
  // nullptr (reported when report is set) when it has none of that name.
  const DialogNode* find_dialog(const std::shared_ptr<DialogNode>& inline_dialog, const Ref& name,
                                bool report);
  // The object that if/else keeps its outcome in, numbered after the author's.
  uint16_t scratch() const { return scratch_; }
  // The source's own flag names and their bits.
  const std::map<std::string, long>& flags() const { return flags_; }

 private:
  const Source& src_;
  Reporter& report_;
  std::map<std::string, long> flags_;
  std::map<std::string, int> verbs_, screens_, objects_;
  std::vector<ObjectInfo> info_;
  int self_ = 0;
  uint16_t scratch_ = 0;
};

// ---- art ----

class Art {
 public:
  Art(const Source& src, Reporter& report) : src_(src), report_(report) {}

  // The source's palette, or the built-in one; every picture is mapped onto it.
  void load_palette();
  const Palette& palette() const { return palette_; }
  // A picture file at its place; on errors reports them and returns an
  // empty picture. clear, when given, gets a 1 for each pixel that is fully
  // transparent or of the picture's `transparent` colour (empty for none).
  format::Picture picture(const PictureRef& ref, const std::string& what, Bytes* clear = nullptr);
  // A picture of the room, above the text window.
  format::Picture room_picture(const PictureRef& ref, const std::string& what, Bytes* clear = nullptr);
  // The background of a screen without a picture: black, full width above
  // the text window.
  format::Picture black_background() const;
  // Each clear pixel of an object's picture takes the pixel of the screen's
  // background at its place (black beyond the background).
  void blend(format::Picture& object, const Bytes& clear, const format::Picture& background) const;
  // CHAR.DAT from the source's letter set or the built-in one.
  format::Bytes letters();
  // The title, final and end-message pictures.
  void gfx_files(GameFiles& out);

 private:
  const Source& src_;
  Reporter& report_;
  Palette palette_{};
};

// ---- checks ----

// The characters of text that the letter set has no letter for, quoted and
// listed once each; empty when there are none.
std::string missing_letters(const std::string& text);
// A laid-out text whose letters the engine cannot draw.
void check_letters(Reporter& report, const Str& s, const std::string& laid_out);
// A verb word or object name that a typed line could never match.
void check_word(Reporter& report, Loc l, const std::string& w, const char* what);
// The limits of a compiled object block.
void check_object_block(Reporter& report, const ObjectDecl& o, const format::Bytes& block);
// The limits of the game's tables. After an error the emptiness checks
// would only echo it, so earlier_errors turns them off.
void check_tables(Reporter& report, const Source& src, const format::Game& game, bool earlier_errors);

// Shared names and verb words, statements that never run, texts longer than
// the window, missing end-message pictures and deaths that Retry cannot get
// past; for a source without errors, whose names all resolve.
// Where each object can be: the screens it may stand on (its own, and those
// setscr sends it to) and whether a command can make it carried.
struct ObjectPlaces {
  std::set<long> screens;
  bool carried = false;
};
std::vector<ObjectPlaces> play_warnings(const Source& src, Names& names, Reporter& report);

// ---- the game's own words ----

// GAME.TXT from the source's texts, checked by the engine's own reader;
// nothing when the source sets none.
void game_texts(const Source& src, Reporter& report, GameFiles& out);

// ---- the game's card ----

// game.iFiction from the card's statements, the author's cover picture.
void game_card(const Source& src, Reporter& report, GameFiles& out);

// ---- the source map ----

// Tags the procedures and dialog blocks the lowering makes, and once an
// object's block is laid out turns the tags it marked into places of the
// source map. A statement of a dialog that several commands open is lowered
// once for each of them: one item, several places.
class MapMaker {
 public:
  // The command whose statements are lowered next (an item of its own).
  void enter_command(uint16_t object, uint16_t index, const CommandDecl& c);
  // The item of a source construct, made the first time it is asked for.
  int item(const void* key, MapItem::Kind kind, Loc loc, const std::string& text);
  MapItem& at(int item) { return map_.items[size_t(item)]; }
  // A tag for one more place of item.
  uint32_t tag(int item, MapPlace::Kind kind, int level = 0);
  // A dialog block's tag: where the block goes, its answers are too.
  uint32_t block_tag(int item, std::vector<int> answers);
  // After the block of `object` is laid out: where its tagged pieces went.
  void placed(uint16_t object, const std::vector<format::Mark>& marks);

  SourceMap& map() { return map_; }

 private:
  struct Tag {
    int item;
    MapPlace::Kind kind;
    int level;
    std::vector<int> answers;
  };
  SourceMap map_;
  std::map<const void*, int> items_;
  std::vector<Tag> tags_;  // tag n at n - 1
  uint16_t object_ = 0;
  int command_ = -1;
};

// How the source map and the reports show a statement or an if's tests.
std::string statement_text(const Stmt& s);
std::string tests_text(const std::vector<Test>& tests);
std::string quoted_start(const Str& s);  // the start of a text, in quotes

// ---- statements ----

class Lowerer {
 public:
  Lowerer(Names& names, Reporter& report, MapMaker& map) : names_(names), report_(report), map_(map) {}

  // top: a command's own list, which may not name every procedure.
  std::vector<format::Proc> list(const std::vector<Stmt>& stmts, bool top);
  // Whether some if/else needed the scratch object.
  bool scratch_used() const { return scratch_used_; }

 private:
  // Lowered and tagged for the source map.
  std::vector<format::Proc> statement(const Stmt& s);
  std::vector<format::Proc> lowered(const Stmt& s);
  uint16_t word(int64_t v, Loc l, const char* what);
  std::string text(const Str& s, size_t first_width = TEXT_COLUMNS);
  // compile_if.cpp
  std::vector<format::Proc> conditional(const Stmt& s);
  std::vector<format::Proc> conditional(const Stmt& s, bool& fits);
  // compile_dialog.cpp
  format::Bytes dialog(const Stmt& s, std::vector<format::Mark>& marks);

  Names& names_;
  Reporter& report_;
  MapMaker& map_;
  bool scratch_used_ = false;
};

}  // namespace kit
