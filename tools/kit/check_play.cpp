// check's findings about the game as it is played, from the data alone:
// the same rules as build's (compile_warnings.cpp), named by number.
#include <map>
#include <optional>
#include <set>

#include "gamefile.h"
#include "procedures.h"
#include "shared_names.h"
#include "text.h"
#include "walk_steps.h"

namespace kit {

namespace {

// Shows the byte that splits a word in two as " ... ", so that the message stays readable.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) out += c == format::WORD_SPLIT ? std::string(" ... ") : std::string(1, char(c));
  return out + "\"";
}

// Walks the loaded objects' procedures once, warning on what a single list shows and noting facts
// about the whole game in the members at the end. The checks that need those facts run after the
// walk. The notes are never reset, so one instance serves one run, and it holds references to a
// game and diagnostics that must outlive it.
class Findings {
 public:
  Findings(const DGame& g, Diagnostics& diags) : g_(g), diags_(diags) {}

  void run() {
    verb_words();
    for (size_t k = 0; k < g_.objects.size(); ++k) {
      const DObject& o = g_.objects[k];
      // Skipped objects still count in the numbering, since k + 1 is the number that procedures
      // use for an object.
      if (!o.loaded) continue;
      const std::string name = object_name(k + 1);
      for (size_t c = 0; c < o.commands.size(); ++c) {
        const std::string where = name + ", command " + std::to_string(c);
        list(o, o.commands[c].procs, where + ", procedure ");
        paths(o.commands[c].procs, false, where + ", procedure ");
      }
      for (size_t d = 0; d < o.dialogs.size(); ++d)
        dialog(o, d, name + ", dialog record block " + std::to_string(d));
    }
    // These three depend on what list() gathered from every loaded object, so they must come after
    // the loop.
    shared_names();
    carried_unloaded();
    end_pictures();
  }

 private:
  void warn(const std::string& m) { diags_.warning(g_.dat_name, {}, m); }

  // k is the object's number, counted from 1, and must name an existing object.
  std::string object_name(size_t k) const {
    const DObject& o = g_.objects[k - 1];
    return "object " + std::to_string(k) + (o.names.empty() ? "" : " " + quoted(o.names[0]));
  }

  void verb_words() {
    std::map<std::string, size_t> owner;
    for (size_t v = 0; v < g_.verbs.size(); ++v)
      for (const std::string& w : g_.verbs[v]) {
        // emplace leaves the first owner in place, so a word in verbs 2, 5 and 7 is reported for 5
        // and for 7, both against 2. A word repeated inside one verb is not reported.
        auto [at, fresh] = owner.emplace(w, v);
        if (!fresh && at->second != v)
          warn("verbs " + std::to_string(at->second + 1) + " and " + std::to_string(v + 1) +
               " share the word " + quoted(w) + "; verb " + std::to_string(at->second + 1) +
               " always takes it");
      }
  }

  // The procedures of a list after one that ends the command, texts too
  // long for the window, and what the name check needs.
  void list(const DObject& o, const std::vector<DProc>& procs, const std::string& where) {
    for (size_t i = 0; i < procs.size(); ++i) {
      ++walk_steps;
      const DProc& p = procs[i];
      if (never_runs(procs, i))
        warn(where + std::to_string(i) + ": never runs; procedure " + std::to_string(i - 1) + " (" +
             format::procedure_name(procs[i - 1].number) + ") ends the command before it");
      // 0 stands for a missing operand; as object numbers start at 1, it matches no object.
      const uint16_t first = p.words.empty() ? 0 : p.words[0];
      if (p.number == format::P_PRINT && shown_rows(p.text) > FREE_WINDOW_ROWS)
        warn(where + std::to_string(i) + ": the text takes " + std::to_string(shown_rows(p.text)) +
             " rows; the text window shows 6 above the command line, so the first ones scroll away unread");
      // Setting or toggling the carried flag both count, since either may leave the object
      // carried.
      if ((p.number == format::P_ORF || p.number == format::P_XORF) && p.words.size() > 1 &&
          (p.words[1] & format::FLG_CARRIED)) {
        carried_.insert(first);
        // An object's own command runs only while it is loaded.
        const bool own = first >= 1 && first <= g_.objects.size() && &g_.objects[first - 1] == &o;
        // Keeps the first place per object, so carried_unloaded warns once for each. Nothing is
        // noted when a later goscr in the same list loads the object.
        if (!own && !goes_on(procs, i)) made_carried_.emplace(first, where + std::to_string(i));
      }
      // The word is read as signed, so 65535 becomes -1, which the later checks take as no screen.
      if (p.number == format::P_SETSCR && p.words.size() > 1) moved_to_.emplace(first, int16_t(p.words[1]));
      if (p.number == format::P_ENDMSG) uses_endmsg_ = true;
      if (is_test(p.number)) list(o, p.nested, where + std::to_string(i) + ", nested entry ");
    }
  }

  // Whether a goscr follows procedure i in its list, which loads the screen's
  // objects again.
  static bool goes_on(const std::vector<DProc>& procs, size_t i) {
    // Looks at this list's own entries; a goscr nested in a later test does not count, since the
    // test may fail and skip it.
    for (size_t j = i + 1; j < procs.size(); ++j)
      if (procs[j].number == format::P_GOSCR) return true;
    return false;
  }

  // As the build's warning: carried, but loaded only at the next screen change.
  void carried_unloaded() {
    for (const auto& [k, where] : made_carried_) {
      // The number comes straight from the game's data and may name no object, so it is checked
      // before indexing.
      if (k < 1 || k > g_.objects.size()) continue;
      const DObject& o = g_.objects[k - 1];
      bool on_a_screen = o.state.SCR >= 0;
      // A move to a real screen anywhere in the game is enough to drop the warning, whatever the
      // order in which things are played.
      for (const auto& [moved, screen] : moved_to_) on_a_screen = on_a_screen || (moved == k && screen >= 0);
      if (on_a_screen || (o.state.FLG & format::FLG_CARRIED)) continue;
      warn(where + ": makes " + object_name(k) +
           ", which has no screen, carried without loading it: until the player next changes screen it is "
           "not in the inventory and the player cannot name it; give it a screen, or a goscr to the same "
           "screen after this");
    }
  }

  void dialog(const DObject& o, size_t d, const std::string& where) {
    ++walk_steps;
    const DDialog& dd = o.dialogs[d];
    list(o, dd.records, where + ", record ");
    // Starts as already changed, so an endmsg in a dialog's records brings no Retry warning.
    paths(dd.records, true, where + ", record ");
    std::string shown = dd.text;
    // Each answer is measured with a two-character label in front; the same "1)" does for all, as
    // only the space it takes matters.
    for (const std::string& a : dd.answers) shown += "1)" + a;
    const size_t room = dd.answers.empty() ? FREE_WINDOW_ROWS : WINDOW_ROWS;
    if (shown_rows(shown) > room)
      warn(where + ": the text" + (dd.answers.empty() ? "" : " and its answers") + " take " +
           std::to_string(shown_rows(shown)) + " rows; the text window shows " + std::to_string(room) +
           ", so the first ones scroll away unread");
  }

  // Whether every path through the list changes some state before going on;
  // warns at an endmsg reached without a change (Retry would run into it
  // again at once). A path that ends the command counts as changed.
  bool paths(const std::vector<DProc>& procs, bool changed, const std::string& where) {
    // For a list holding a test with a change nested inside and then an endmsg, the nested change
    // is dropped, changed is still false at the endmsg, and the warning is given.
    for (size_t i = 0; i < procs.size(); ++i) {
      ++walk_steps;
      const uint16_t n = procs[i].number;
      if (n == format::P_ENDMSG) {
        if (!changed)
          warn(where + std::to_string(i) +
               ": the command changes nothing on its way to this endmsg: Retry runs it "
               "again from its start, and it ends here again at once");
        return true;
      }
      // What follows cannot run, so it is not examined; list() reports the procedure right after.
      if (format::ends_list(n)) return true;
      if (is_test(n)) {
        // The list is skipped when its test fails, so a change inside it
        // counts for nothing after it.
        paths(procs[i].nested, changed, where + std::to_string(i) + ", nested entry ");
      } else if (!format::has_effect(n, format::Effect::SHOWS)) {
        changed = true;
      }
    }
    return changed;
  }

  // Works out where each object might be, from its starting state and from every move or carry the
  // walk noted, and leaves the comparison of names to find_shared_names. Its findings are
  // therefore about what can happen, not about one course of play.
  void shared_names() {
    const size_t objects = g_.objects.size();
    std::vector<bool> everywhere(objects);
    for (size_t i = 0; i < objects; ++i) {
      const uint16_t f = g_.objects[i].state.FLG;
      everywhere[i] = (f & format::FLG_CARRIED) || carried_.count(uint16_t(i + 1));
      // Comes last on purpose: the not-global flag overrides being carried.
      if (f & format::FLG_NOT_GLOBAL) everywhere[i] = false;
    }
    std::vector<NamedObject> named(objects);
    for (size_t i = 0; i < objects; ++i) {
      named[i].names = g_.objects[i].names;
      named[i].screens.push_back(g_.objects[i].state.SCR);
      named[i].everywhere = everywhere[i];
    }
    // Adds every screen that a setscr may move the object to, beside the one it starts on.
    // Positions in named count from 0, object numbers from 1.
    for (const auto& [k, screen] : moved_to_)
      if (k >= 1 && k <= objects) named[k - 1].screens.push_back(screen);
    // The callback gets positions counted from 0, hence the + 1 in the messages; k picks the
    // shared name among those of the other object.
    find_shared_names(named, g_.screens.size(), [&](size_t s, size_t first, size_t other, size_t k) {
      const std::string winner = "object " + std::to_string(first + 1);
      const std::string loser = "object " + std::to_string(other + 1);
      warn("screen " + std::to_string(s) + ": " + object_name(first + 1) + " and " + object_name(other + 1) +
           " share the name " + quoted(named[other].names[k]) + "; " +
           (there_only_when_carried(named[first], s)
                ? "while " + winner + " is carried, it answers to it there, not " + loser
                : "where both are, " + winner + ", the first, answers to it, never " + loser));
    });
  }

  void end_pictures() {
    // The pictures matter only to the end-message box, so a game without an endmsg in its walked
    // lists gets no warning.
    if (!uses_endmsg_) return;
    for (unsigned i = 0; i < format::END_MESSAGE_PICTURES; ++i) {
      // gfx is indexed from the title picture, so the file number is taken relative to it.
      const unsigned file = format::GF_END1 - format::GF_TITLE + i;
      const std::optional<DPicture>& p = g_.gfx[file];
      if (p && p->ok && (p->rows == 0 || p->width == 0))
        diags_.warning(
            g_.gfx_names[file], {},
            "has no picture, and the end-message box picks one of the five at random: it would show "
            "this one empty");
    }
  }

  const DGame& g_;
  Diagnostics& diags_;
  std::set<uint16_t> carried_;
  std::map<uint16_t, std::string>
      made_carried_;  // the first procedure that makes each carried, not followed by goscr
  // Pairs of object number and screen; one object may have several.
  std::set<std::pair<uint16_t, int16_t>> moved_to_;
  bool uses_endmsg_ = false;
};

}  // namespace

// Looks just one step back, so a run of dead procedures is reported at its start: if procedure 2
// ends the list, 3 is named, and 4 is not unless 3 ends it too.
bool never_runs(const std::vector<DProc>& procs, size_t i) {
  return i > 0 && i < procs.size() && format::ends_list(procs[i - 1].number);
}

void play_findings(const DGame& game, Diagnostics& diags) { Findings(game, diags).run(); }

}  // namespace kit
