#include "terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "terminal_keys.h"

namespace terminal {

namespace {

// How long the rest of an escape sequence may take to arrive after its Esc;
// a lone Esc is the Esc key only after this.
constexpr int SEQUENCE_MS = 50;

termios saved;
bool taken = false;
char pending[64];
size_t pending_size = 0;

void restore_on_signal(int signal_number) {
  give_back();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Reads what is there, waiting up to timeout_ms (-1: for ever); false at the
// end of input or on an error.
bool read_more(int timeout_ms, bool& timed_out) {
  timed_out = false;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) {
    timed_out = true;
    return true;
  }
  if (ready < 0) return false;
  ssize_t n;
  do {
    n = read(STDIN_FILENO, pending + pending_size, sizeof pending - pending_size);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  pending_size += size_t(n);
  return true;
}

}  // namespace

bool take_over() {
  if (!isatty(STDIN_FILENO)) return true;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  termios raw = saved;
  // Bytes as they are typed: no echo, no line editing, no signal keys, no
  // flow control, CR not turned into LF. Output keeps its LF to CR LF.
  raw.c_lflag &= tcflag_t(~(ECHO | ICANON | ISIG | IEXTEN));
  raw.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;
  taken = true;
  std::atexit(give_back);
  for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) ::signal(s, restore_on_signal);
  return true;
}

void give_back() {
  if (!taken) return;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  taken = false;
}

bool next_key(uint16_t& code) {
  for (;;) {
    bool timed_out = false;
    if (pending_size > 0) {
      const size_t used = terminal_keys::decode(pending, pending_size, false, code);
      if (used == 0) {
        // Perhaps the start of a sequence: wait a moment for the rest.
        if (pending_size == sizeof pending || !read_more(SEQUENCE_MS, timed_out)) timed_out = true;
        if (!timed_out) continue;
        const size_t whole = terminal_keys::decode(pending, pending_size, true, code);
        std::memmove(pending, pending + whole, pending_size - whole);
        pending_size -= whole;
      } else {
        std::memmove(pending, pending + used, pending_size - used);
        pending_size -= used;
      }
      if (code != 0) return true;
      continue;
    }
    if (!read_more(-1, timed_out)) return false;
  }
}

}  // namespace terminal
