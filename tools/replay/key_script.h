// The replay's key scripts: the keys a player would press, with snapshots,
// pauses, reloads and expectations between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace key_script {

// No script of keys that a person or a test writes comes near this; one
// larger is refused before it is read whole.
constexpr size_t MAX_SCRIPT_BYTES = size_t(16) << 20;

// The exit status of a replay stopped by an expectation that failed.
constexpr int EXPECTATION_FAILED = 4;
// The exit status of a replay that would have ended well (0, or out of
// keys) but where a snapshot could not be written or a reload was not
// taken; the game plays on after such an action.
constexpr int ACTION_FAILED = 5;

// One item of a script, acting when the game reads a key: snaps, waits,
// reloads and expectations act at that moment, then the next key item is
// the key the game reads. A RELOAD item asks for new game files from its
// folder, which the game takes where it can (which may be after later keys).
struct Item {
  enum Kind { KEY, SNAP, WAIT, EXPECT, RELOAD } kind = KEY;
  // What an EXPECT item asks of the game; the expectations judge it.
  enum Expect { TEXT, NO_TEXT, SCREEN, END, CARRIED, NOT_CARRIED, FLAG } expect = TEXT;
  uint16_t code = 0;  // KEY
  // SNAP: file name without ".png"; EXPECT: the text, the end's name, or the
  // screen or object as the script names it; RELOAD: the folder
  std::string name;
  unsigned ms = 0;  // WAIT
  // EXPECT SCREEN: the screen; CARRIED, NOT_CARRIED, FLAG: the object (from
  // 1). -1 while the script names it by a name the game's names resolve.
  int number = 0;
  std::string flag;               // EXPECT FLAG: the flag as the script names it
  long bits = -1;                 // EXPECT FLAG: its bits; -1 until resolved
  unsigned line = 0, column = 0;  // EXPECT: where the script says it, for the message
  unsigned name_line = 0, name_column = 0, flag_line = 0, flag_column = 0;  // and its arguments
};

// Reads a whole script. On success fills items and returns true; otherwise
// returns false with error set to "FILE:LINE:COLUMN: message" for the first
// bad token (lines and columns count from 1, columns in bytes).
bool parse(const std::string& text, const std::string& file_name, std::vector<Item>& items,
           std::string& error);

// The code of a named key ("Enter", "F5", "KP7", "Ctrl-X", ...), matched
// without regard to case; 0 when the name is not known.
uint16_t named_key(const std::string& name);

// ---- the tokens, for the programs that turn a script into another tool's keys

// A word runs to white space or '#'; a text stands in quotes, with \" and
// \\ its only escapes; '#' starts a comment to the end of the line.
struct Token {
  std::string text;  // the word, or the text with its escapes undone
  bool quoted = false;
  size_t line = 0, column = 0;
};

// Reads text, which must outlive it; file_name names the script in the
// messages.
class Tokens {
 public:
  Tokens(std::string_view text, std::string file_name) : text_(text), file_(std::move(file_name)) {}

  // The next token; false at the end of the script, or at a bad text, with
  // error() set then.
  bool next(Token& token);
  // Whether the line ends before another token (a token's argument must
  // stand on its line).
  bool at_line_end();
  // Whether the next token is a text; at the end, false.
  bool text_next() const { return pos_ < text_.size() && text_[pos_] == '"'; }
  const std::string& error() const { return error_; }
  // Sets error() to "FILE:LINE:COLUMN: message"; always false.
  bool fail(size_t line, size_t column, const std::string& message);

 private:
  void advance();
  void skip_space_and_comments();
  bool quoted(Token& token);

  std::string_view text_;
  std::string file_;
  size_t pos_ = 0, line_ = 1, column_ = 1;
  std::string error_;
};

// Whether a word is one of the script's actions (snap, wait, reload, the
// expectations), which take the next token as their argument; case does not
// matter.
bool is_action(const std::string& word);

}  // namespace key_script
