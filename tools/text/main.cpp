// veldrask-text: the game played in a terminal. The engine runs on the
// headless backend; its keys come from the real keyboard and what it prints
// comes out as lines of text. Pictures are not shown. Works in a console, over
// ssh and with a screen reader that reads the terminal.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/state.h"
#include "display/text_stream.h"
#include "game/command_line.h"
#include "game/game.h"
#include "game/transcript.h"
#include "platform/headless/headless.h"
#include "platform/hooks.h"
#include "platform/open_game.h"
#include "platform/platform.h"
#include "platform/program_options.h"
#include "platform/save_places.h"
#include "terminal.h"

namespace {

constexpr int END_OF_INPUT = 3;

const char DESCRIPTION[] =
    "Plays GAME (a game folder or a game file), else the game in the current\n"
    "directory, in this terminal, as text.\n"
    "Type commands and press Enter; the arrow keys, Home, End, Ins, Del and the\n"
    "function keys work as in the game, and so do the digits of a conversation.\n"
    "F10, Ctrl+X or Alt+X leaves (with a confirmation).";

const char FOOTER[] =
    "Exit status: the game's own; 3 when the input ends before the game does;\n"
    "2 for a bad command line; 1, as for a game without GAME.DAT, for a game\n"
    "file that is refused.";

// Random words from the clock of a scripted run would be the same in every
// game; a player gets fresh ones, as the real timer would give.
constexpr size_t RANDOM_WORDS = 257;

struct Screen {
  bool interactive = false;  // standard output is a terminal
  bool editing_shown = false;
  size_t tones_heard = 0;
} screen;

void hide_editing() {
  if (!screen.editing_shown) return;
  std::fputs("\r\x1b[K", stdout);
  screen.editing_shown = false;
}

void print_line(void*, TextKind kind, const char* text, size_t) {
  hide_editing();
  write_text_line(stdout, kind, text, MenuLines::MOVES);
  std::fflush(stdout);
}

// The key loop shows its caret while it waits, and nothing else does: then
// the line being typed is shown as a prompt, the terminal's cursor where the
// game's is.
void show_editing() {
  if (!screen.interactive || session.caret_x == 0) return;
  hide_editing();
  std::printf("> %s\r", current_line());
  const int column = 2 + session.command_line.cursor_column;
  std::printf("\x1b[%dC", column);
  screen.editing_shown = true;
}

void next_key() {
  text_stream_flush();
  // A beep since the last key rings the terminal's bell.
  if (headless::tones().size() != screen.tones_heard) {
    screen.tones_heard = headless::tones().size();
    std::fputc('\a', stdout);
  }
  show_editing();
  std::fflush(stdout);
  uint16_t code;
  if (!terminal::next_key(code)) {
    hide_editing();
    std::fputs("\nveldrask-text: the input has ended\n", stdout);
    exit_process(END_OF_INPUT);
  }
  headless::push_key(code);
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, transcript;
  CLI::App app{DESCRIPTION, "veldrask-text"};
  app.footer(FOOTER);
  CLI::Option* given = app.add_option("GAME", game, "the game folder or game file to play")->type_name("");
  app.add_option("--dir", game, "the same as GAME")->type_name("GAME")->excludes(given);
  app.add_option("--transcript", transcript, "also append everything the game prints to FILE")
      ->type_name("FILE");
  if (const int status = program_options::read(app, argc, argv, "veldrask-text " VELDRASK_VERSION);
      status != program_options::GO_ON)
    return status;
  if (!transcript.empty() && !start_transcript(transcript.c_str())) {
    std::fprintf(stderr, "veldrask-text: cannot write the transcript %s: %s\n", transcript.c_str(),
                 std::strerror(errno));
    return program_options::BAD_COMMAND_LINE;
  }
  // The player's own saves, the same as the window's, found from where the
  // player started the program.
  headless::set_save_dir(save_places::desktop_place(), true);
  if (const int status = open_game::start("veldrask-text", game); status != program_options::GO_ON)
    return status;
  if (!terminal::take_over()) {
    std::fprintf(stderr, "veldrask-text: cannot set up the terminal: %s\n", std::strerror(errno));
    return 1;
  }
  screen.interactive = isatty(STDOUT_FILENO);

  std::random_device entropy;
  std::vector<uint16_t> words(RANDOM_WORDS);
  for (uint16_t& w : words) w = uint16_t(entropy());
  headless::set_random_words(words);
  headless::set_key_wanted_handler(next_key);
  headless::set_real_wall_clock(true);
  add_text_listener(print_line, nullptr);
  platform_hooks::waiting = [] { text_stream_flush(); };

  platform_init();
  engine_reset();
  game_loop();
}
