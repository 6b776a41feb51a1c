// veldrask-text in a real terminal: tmux runs it in a pane of its own server
// and types the demo's walkthrough into it, key by key as a player would.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "demo/demo_game_file.h"
#include "key_script.h"
#include "scenario/scenario.h"

using namespace scenario;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A tmux server of the test's own, ended with the object. A pane stays when
// its program has ended, so that what it printed last can still be read.
class Tmux {
 public:
  explicit Tmux(const fs::path& scratch) : scratch_(scratch), socket_(scratch / "tmux.sock") {
    write_file(scratch / "tmux.conf", "set -g remain-on-exit on\nset -g history-limit 5000\n");
  }
  ~Tmux() { tmux("kill-server"); }

  // The log collects what tmux says, unless out names a file for it.
  int tmux(const std::string& arguments, const fs::path& out = {}) const {
    const std::string to =
        out.empty() ? " >>" + shell_quoted(scratch_ / "tmux.log") : " >" + shell_quoted(out);
    return std::system(("tmux -f " + shell_quoted(scratch_ / "tmux.conf") + " -S " + shell_quoted(socket_) +
                        " " + arguments + to + " 2>&1")
                           .c_str());
  }

  std::string pane() const {
    const fs::path shot = scratch_ / "pane.txt";
    tmux("capture-pane -p -S -3000 -t play", shot);
    return read_file(shot);
  }

 private:
  fs::path scratch_, socket_;
};

// The keys of a key script as tmux send-keys arguments: quoted text typed
// letter by letter, named keys by tmux's names; the script's actions left out.
std::vector<std::string> tmux_keys(const std::string& script) {
  static const std::map<std::string, std::string> names = {
      {"Enter", "Enter"}, {"Space", "Space"}, {"Up", "Up"}, {"Down", "Down"}, {"Esc", "Escape"}, {"F1", "F1"},
      {"F5", "F5"},       {"F7", "F7"},       {"F8", "F8"}, {"F9", "F9"},     {"F10", "F10"},
  };
  std::vector<std::string> keys;
  key_script::Tokens tokens(script, "walkthrough.keys");
  key_script::Token token;
  bool skip_next = false;
  while (tokens.next(token)) {
    if (skip_next) {
      skip_next = false;
      continue;
    }
    if (token.quoted) {
      keys.push_back("-l " + shell_quoted(token.text));
      continue;
    }
    const std::string& name = token.text;
    if (key_script::is_action(name)) {
      skip_next = true;
      continue;
    }
    const auto known = names.find(name);
    EXPECT_NE(known, names.end()) << "no tmux name for the key " << name;
    if (known != names.end()) keys.push_back(known->second);
  }
  EXPECT_EQ(tokens.error(), "");
  return keys;
}

}  // namespace

// What the terminal showed when veldrask-text, given keys, had ended, and
// its exit status; the transcript is in scratch. Without a game file, the
// demo's folder is the current one.
struct Played {
  std::string pane, status;
};

Played play_in_terminal(const fs::path& scratch, const std::vector<std::string>& keys,
                        const fs::path& game_file = {}) {
  Tmux tmux(scratch);
  const fs::path status = scratch / "status", transcript = scratch / "transcript.txt";
  // The autosave after every command goes to the scratch folder, not among the player's saves.
  const std::string play = "cd " + shell_quoted(game_file.empty() ? fs::path(VELDRASK_DEMO_DIR) : scratch) +
                           " && VELDRASK_SAVE_DIR=" + shell_quoted(scratch / "saves") + " " +
                           shell_quoted(bin("veldrask-text")) + " --transcript " + shell_quoted(transcript) +
                           (game_file.empty() ? "" : " " + shell_quoted(game_file)) + "; echo $? >" +
                           shell_quoted(status);
  EXPECT_EQ(tmux.tmux("new-session -d -s play -x 80 -y 50 " + shell_quoted(play)), 0)
      << read_file(scratch / "tmux.log");

  // veldrask-text takes the terminal over before it prints anything, and
  // what was typed before that is dropped (and a Ctrl+Z would still stop
  // it): the keys go once its title shows, however slowly it starts.
  const auto limit = std::chrono::steady_clock::now() + 90s;
  const auto printed = [&] { return tmux.pane().find_first_not_of(" \n") != std::string::npos; };
  while (!printed() && !fs::exists(status) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(100ms);
  if (!printed()) return {"veldrask-text printed nothing; " + read_file(scratch / "tmux.log"), ""};
  for (const std::string& k : keys) EXPECT_EQ(tmux.tmux("send-keys -t play " + k), 0) << k;
  while (!fs::exists(status) && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(100ms);
  return {tmux.pane(), fs::exists(status) ? read_file(status) : ""};
}

TEST(TextPlayer, TheWalkthroughWinsTheDemoInATerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir scratch;
  // At the title: Ctrl+Z must not suspend the program, and Ctrl+X and Alt+X
  // ask whether to leave, as in the game.
  std::vector<std::string> keys = {"C-z", "C-x", "n", "M-x", "n"};
  for (const std::string& k :
       tmux_keys(read_file(fs::path(VELDRASK_SOURCE_DIR) / "games/demo/walkthrough.keys")))
    keys.push_back(k);
  const auto [pane, status] = play_in_terminal(scratch.path(), keys);
  EXPECT_EQ(status, "0\n") << "veldrask-text did not end well; its terminal shows:\n" << pane;
  const fs::path transcript = scratch.path() / "transcript.txt";

  EXPECT_THAT(pane, HasSubstr("|  Leave the keep\n|   of Veldrask?\n|       Y/N\n"));
  EXPECT_THAT(pane, HasSubstr("> pull stone\nYou work the stone loose"));
  EXPECT_THAT(pane, HasSubstr("Which part do you read?\n1) Of the beacon\n"));
  EXPECT_THAT(pane, HasSubstr("Grey dawn over the moor. Behind you the\nbeacon of Veldrask burns again.\n\n"
                              "        YOU ARE FREE AT LAST\n"));
  // The terminal shows what the transcript holds.
  EXPECT_THAT(read_file(transcript), HasSubstr("> go door\nYou step into the light."));
}

TEST(TextPlayer, PlaysAGameFileGiven) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir scratch;
  demo_test::write_game_file(demo_test::demo_files(), scratch.path() / "The Keep.veldrask");
  const auto [pane, status] = play_in_terminal(scratch.path(), tmux_keys("Enter \"look\" Enter F10 \"y\""),
                                               scratch.path() / "The Keep.veldrask");
  EXPECT_EQ(status, "0\n") << "veldrask-text did not end well; its terminal shows:\n" << pane;
  EXPECT_THAT(pane, HasSubstr("> look\n"));
  EXPECT_THAT(pane, HasSubstr("The DOOR is oak and iron."));
}

// A load and an undo are said in the terminal too, with the room the
// player is in now, so that its last lines never name a room left behind.
TEST(TextPlayer, ALoadAndAnUndoSayWhereThePlayerIs) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir scratch;
  const auto [pane, status] = play_in_terminal(
      scratch.path(),
      tmux_keys("Enter F7 \"1\" \"pull stone\" Enter \"take key\" Enter \"unlock door with key\" "
                "Enter \"u\" Enter F9 F8 \"1\" F10 \"y\""));
  EXPECT_EQ(status, "0\n") << pane;
  EXPECT_THAT(pane, HasSubstr("[Taken back: U]\nTHE CELL. A skeleton, straw, a DOOR.\n"));
  EXPECT_THAT(pane, HasSubstr("[Loaded slot 1]\nTHE CELL. A skeleton, straw, a DOOR.\n"));
}
