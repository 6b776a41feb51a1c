// Findings about what a game does when it is played, which the format allows
// but the author hardly means: names and words that another object or verb
// always takes first, statements that can never run, texts that scroll away
// unread, end messages without their pictures, and deaths that Retry cannot
// get past.
#include <map>
#include <optional>
#include <set>

#include "compile_parts.h"
#include "shared_names.h"

namespace kit {

namespace {

class Warnings {
 public:
  Warnings(const Source& src, Names& names, Reporter& report) : src_(src), names_(names), report_(report) {}

  std::vector<ObjectPlaces> run() {
    verb_words();
    for (size_t i = 0; i < src_.objects.size(); ++i) {
      names_.enter_object(i);
      const ObjectDecl& o = src_.objects[i];
      for (const CommandDecl& c : o.commands) {
        list(c.body);
        paths(c.body, false);
      }
      for (const auto& d : o.dialogs) dialog(*d);
    }
    places();
    shared_names();
    carried_unloaded();
    end_pictures();
    return places_;
  }

 private:
  // ---- words and names ----

  void verb_words() {
    std::map<std::string, const VerbDecl*> owner;
    for (const VerbDecl& v : src_.verbs) {
      for (const Str& w : v.words) {
        const std::string word = word_text(w);
        auto [at, fresh] = owner.emplace(word, &v);
        if (!fresh && at->second != &v)
          report_.warning(w.loc, "word '" + word + "' is a word of verb '" + at->second->name +
                                     "' as well; a typed " + word + " is always '" + at->second->name + "'");
      }
    }
  }

  // Where each object can be: its own screen, the screens that setscr
  // sends it to, and carried when it starts so or a command makes it so.
  void places() {
    const size_t objects = src_.objects.size();
    places_.assign(objects, {});
    for (size_t i = 0; i < objects; ++i) {
      const ObjectDecl& o = src_.objects[i];
      if (o.screen) places_[i].screens.insert(names_.screen(*o.screen, false, true));
      const long f = o.flags ? names_.eval(*o.flags) : 0;
      places_[i].carried = (f & format::FLG_CARRIED) != 0;
      if (f & format::FLG_NOT_GLOBAL) not_global_.insert(i + 1);
    }
    for (const auto& [k, screen] : moved_to_)
      if (k >= 1 && k <= objects) places_[k - 1].screens.insert(screen);
    for (uint16_t k : carried_)
      if (k >= 1 && k <= objects) places_[k - 1].carried = true;
  }

  // Where each object may be named: where it can be, and every screen when
  // it can be carried along.
  void shared_names() {
    const size_t objects = src_.objects.size(), screens = src_.screens.size();
    std::vector<std::set<long>> on(objects);
    std::vector<bool> everywhere(objects, false);
    for (size_t i = 0; i < objects; ++i) {
      on[i] = places_[i].screens;
      everywhere[i] = places_[i].carried && !not_global_.count(uint16_t(i + 1));
    }

    std::vector<NamedObject> named(objects);
    for (size_t i = 0; i < objects; ++i) {
      for (const Str& n : src_.objects[i].names) named[i].names.push_back(word_text(n));
      named[i].screens.assign(on[i].begin(), on[i].end());
      named[i].everywhere = everywhere[i];
    }
    find_shared_names(named, screens, [&](size_t s, size_t first, size_t other, size_t k) {
      const std::string& winner = src_.objects[first].name;
      const std::string& loser = src_.objects[other].name;
      const std::string& name = named[other].names[k];
      report_.warning(
          src_.objects[other].names[k].loc,
          "object '" + loser + "' shares the name '" + name + "' with object '" + winner + "' on screen '" +
              src_.screens[s].name + "'; there, " +
              (there_only_when_carried(named[first], s)
                   ? "while '" + winner + "' is carried, '" + winner +
                         "', declared first, answers to it, not '" + loser + "'"
                   : "'" + winner + "', declared first, answers to it whenever both are, never '" + loser +
                         "'"));
    });
  }

  // Which objects are loaded is decided when a screen is entered: those of
  // the screen and those carried. One of no screen that a command makes
  // carried is not loaded until the next screen change, though its flag says
  // carried; a test of the flag holds, but the player cannot name it.
  void carried_unloaded() {
    for (const auto& [k, loc] : made_carried_) {
      if (k < 1 || k > src_.objects.size()) continue;
      const ObjectDecl& o = src_.objects[k - 1];
      const long flags = o.flags ? names_.eval(*o.flags) : 0;
      bool on_a_screen = o.screen && names_.screen(*o.screen, false, true) >= 0;
      for (const auto& [moved, screen] : moved_to_) on_a_screen = on_a_screen || (moved == k && screen >= 0);
      if (on_a_screen || (flags & format::FLG_CARRIED)) continue;
      const std::string name = o.names.empty() ? o.name : word_text(o.names[0]);
      report_.warning(loc, "object '" + o.name +
                               "' has no screen, so this makes it carried without loading it: until the "
                               "player next changes screen it is not in the inventory and the player cannot "
                               "name it (LOOK AT " +
                               name +
                               " is answered as a name the game does not know); give it a screen, "
                               "the one where this happens, or follow this with 'goscr here'");
    }
  }

  // ---- statements ----

  // Statements after one that ends the command, and texts too long for the
  // window; notes what the name check needs on the way.
  void list(const std::vector<Stmt>& stmts) {
    for (size_t i = 0; i < stmts.size(); ++i) {
      const Stmt& s = stmts[i];
      if (i > 0 && format::ends_list(procedure_of(stmts[i - 1].kind))) {
        report_.warning(s.loc,
                        std::string("this statement can never run: the '") +
                            format::procedure_name(procedure_of(stmts[i - 1].kind)) +
                            "' before it ends the command" +
                            (stmts[i - 1].kind == Stmt::Endmsg ? " or runs it again from its start" : ""));
      }
      switch (s.kind) {
        case Stmt::Print:
          window_text(s.text, layout_text(s.text), FREE_WINDOW_ROWS, "");
          break;
        case Stmt::Orf:
        case Stmt::Xorf:
          if (names_.eval(s.mask) & format::FLG_CARRIED) {
            const uint16_t k = names_.object(s.object, true);
            carried_.insert(k);
            // A goscr after it loads the screen's objects again, the carried
            // ones with them; an object's own command runs only while it is
            // loaded.
            bool goes_on = k >= 1 && k <= src_.objects.size() && &src_.objects[k - 1] == &names_.self();
            for (size_t j = i + 1; j < stmts.size(); ++j) goes_on = goes_on || stmts[j].kind == Stmt::Goscr;
            if (!goes_on) made_carried_.emplace(k, s.loc);
          }
          break;
        case Stmt::Setscr:
          moved_to_.emplace(names_.object(s.object, true), names_.screen(s.target, false, true));
          break;
        case Stmt::Endmsg:
          if (!endmsg_) endmsg_ = s.loc;
          break;
        case Stmt::If:
          list(s.then_branch);
          list(s.else_branch);
          break;
        case Stmt::Dialog:
          if (s.dialog) dialog(*s.dialog);
          break;
        case Stmt::Setc:
        case Stmt::Andf:
        case Stmt::Goscr:
        case Stmt::Flash:
        case Stmt::Delay:
        case Stmt::Victory:
        case Stmt::Proc:
          break;
      }
    }
  }

  void window_text(const Str& s, const std::string& laid_out, size_t room, const std::string& what) {
    const size_t rows = shown_rows(laid_out);
    if (rows <= room) return;
    report_.warning(s.loc, "this text" + what + " takes " + std::to_string(rows) +
                               " rows; the text window shows " + std::to_string(room) +
                               (room == FREE_WINDOW_ROWS ? " above the command line" : "") +
                               ", so the first ones scroll away unread");
  }

  void dialog(const DialogNode& d) {
    if (!seen_dialogs_.insert(&d).second) return;
    list(d.records);
    paths(d.records, true);
    const std::string text = d.has_text ? layout_text(d.text) : "";
    std::string answers;
    for (const Answer& a : d.answers) answers += "1)" + layout_text(a.text, ANSWER_COLUMNS);
    if (d.has_text && !d.answers.empty())
      window_text(d.text, text + answers, WINDOW_ROWS, " with its answers");
    else if (d.has_text)
      window_text(d.text, text, FREE_WINDOW_ROWS, "");
    for (const Answer& a : d.answers)
      if (a.inline_dialog) dialog(*a.inline_dialog);
  }

  // Whether every path through the statements changes some state before it
  // goes on; warns at an endmsg that a path reaches without a change, which
  // Retry would run into again at once. A path that ends the command counts
  // as changed, for nothing comes after it.
  bool paths(const std::vector<Stmt>& stmts, bool changed) {
    for (const Stmt& s : stmts) {
      switch (s.kind) {
        case Stmt::Setc:
        case Stmt::Andf:
        case Stmt::Orf:
        case Stmt::Xorf:
        case Stmt::Setscr:
        case Stmt::Dialog:  // the player's answers may change anything
        case Stmt::Proc:
          changed = true;
          break;
        case Stmt::Endmsg:
          if (!changed)
            report_.warning(
                s.loc,
                "the command changes nothing on its way to this endmsg: Retry runs it again from its "
                "start, and it ends here again at once");
          return true;
        case Stmt::Goscr:
        case Stmt::Victory:
          return true;
        case Stmt::If: {
          const bool then_changed = paths(s.then_branch, changed);
          const bool else_changed = s.has_else ? paths(s.else_branch, changed) : changed;
          changed = then_changed && else_changed;
          break;
        }
        case Stmt::Print:
        case Stmt::Flash:
        case Stmt::Delay:
          break;
      }
    }
    return changed;
  }

  // ---- pictures ----

  void end_pictures() {
    if (!endmsg_) return;
    std::string missing;
    for (unsigned i = 0; i < format::END_MESSAGE_PICTURES; ++i)
      if (!src_.endmsg[i] || src_.endmsg[i]->none)
        missing += (missing.empty() ? "" : ", ") + std::to_string(i + 1);
    if (!missing.empty())
      report_.warning(*endmsg_,
                      "the end-message box picks one of five pictures at random, and this game has no "
                      "picture " +
                          missing + " (endmsg N \"FILE.png\"): the box would show it empty");
  }

  const Source& src_;
  Names& names_;
  Reporter& report_;
  std::set<uint16_t> carried_, not_global_;
  std::map<uint16_t, Loc> made_carried_;  // the first statement that makes each object carried
  std::set<std::pair<uint16_t, long>> moved_to_;
  std::vector<ObjectPlaces> places_;
  std::set<const DialogNode*> seen_dialogs_;
  std::optional<Loc> endmsg_;
};

}  // namespace

std::vector<ObjectPlaces> play_warnings(const Source& src, Names& names, Reporter& report) {
  return Warnings(src, names, report).run();
}

}  // namespace kit
