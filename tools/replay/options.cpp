#include "options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace replay {

const char USAGE[] =
    "usage: veldrask-replay [--dir DIR] [--keys FILE|-] [--snap-dir DIR] [--trace FILE]\n"
    "                       [--coverage FILE] [--save-dir DIR] [--transcript FILE]\n"
    "                       [--random N,N,...] [--fail-alloc N] [--key-ms MS]\n";

const char HELP[] =
    "\n"
    "Runs the game in the current directory (or DIR) with keys from a script and\n"
    "a virtual clock.\n"
    "\n"
    "  --dir DIR         change to DIR first; the game's files are looked up there\n"
    "  --keys FILE|-     the key script ('-' reads standard input); without it, no keys\n"
    "  --snap-dir DIR    where 'snap NAME' writes NAME.png, and final.png at the end\n"
    "  --trace FILE      write one JSON object per event to FILE\n"
    "  --coverage FILE   record which commands, procedures and answers ran, for\n"
    "                    veldrask-kit coverage\n"
    "  --save-dir DIR    keep saves in DIR, the autosave after every command too;\n"
    "                    without it they go to a temporary folder removed at the end\n"
    "  --transcript FILE append everything the game prints to FILE, as text\n"
    "  --random N,N,...  the values successive random words take, cycled\n"
    "  --fail-alloc N    the N-th memory request (from 1) fails\n"
    "  --key-ms MS       virtual time each key takes (default 100)\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "Key script tokens, separated by white space; '#' starts a comment:\n"
    "  \"text\"            types each character (\\\" and \\\\ escape)\n"
    "  Enter Esc F1 ...    named keys; 0xSSCC a raw key code\n"
    "  snap NAME           writes NAME.png while the game waits for a key\n"
    "  wait MS             advances the virtual clock\n"
    "  reload DIR          the game takes the build in DIR, as from kit play\n"
    "                      (\"DIR\" in quotes for a name with spaces)\n"
    "  expect \"TEXT\"       TEXT was printed since the previous check\n"
    "  expect-not \"TEXT\"   TEXT was not printed since the previous check\n"
    "  expect-screen N     the game is on screen N\n"
    "  expect-end death    the end-message box opened since the previous check\n"
    "  expect-end victory  the game was won since the previous check\n"
    "A token's argument stands on the token's line.\n"
    "Expectations are checked when the game next waits for a key, or exits.\n"
    "\n"
    "Exit status: the game's own; 3 when the script ran out of keys; 4 when an\n"
    "expectation failed (one line on standard error names it); 5 instead of 0\n"
    "or 3 when a snapshot could not be written or a reload was not taken (the\n"
    "game plays on; standard error names each); 2 for a bad command line or\n"
    "key script.\n";

namespace {

// Longest key time accepted: a day, which keeps the virtual clock far from overflow.
constexpr unsigned long MAX_KEY_MS = 86400000;

// A whole unsigned number, decimal or 0x hex, no larger than max.
bool parse_number(const std::string& text, unsigned long max, unsigned long& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])))
    return false;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  errno = 0;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, hex ? 16 : 10);
  return errno == 0 && end && *end == '\0' && end != text.c_str() && value <= max;
}

bool parse_random(const std::string& text, std::vector<uint16_t>& words, std::string& error) {
  words.clear();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    unsigned long value;
    if (!parse_number(item, 0xFFFF, value)) {
      error = "--random: '" + item + "' is not a number from 0 to 65535";
      return false;
    }
    words.push_back(uint16_t(value));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

bool parse_options(int argc, const char* const* argv, Options& options, std::string& error) {
  static const char* const WITH_VALUE[] = {"--dir",        "--keys",     "--snap-dir",   "--trace",
                                           "--coverage",   "--save-dir", "--transcript", "--random",
                                           "--fail-alloc", "--key-ms"};
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    std::string name = arg, value;
    bool has_value = false;
    size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    bool known = false;
    for (const char* option : WITH_VALUE) known = known || name == option;
    if (!known) {
      error = arg.rfind("-", 0) == 0 && arg != "-" ? "unknown option '" + arg + "'"
                                                   : "unexpected argument '" + arg + "'";
      return false;
    }
    if (!has_value) {
      if (i + 1 >= argc) {
        error = name + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (value.empty() && name != "--keys") {
      error = name + " needs a value";
      return false;
    }

    unsigned long number;
    if (name == "--dir") {
      options.dir = value;
    } else if (name == "--keys") {
      if (value.empty()) {
        error = "--keys needs a file name or '-'";
        return false;
      }
      options.keys = value;
    } else if (name == "--snap-dir") {
      options.snap_dir = value;
    } else if (name == "--trace") {
      options.trace = value;
    } else if (name == "--coverage") {
      options.coverage = value;
    } else if (name == "--save-dir") {
      options.save_dir = value;
    } else if (name == "--transcript") {
      options.transcript = value;
    } else if (name == "--random") {
      if (!parse_random(value, options.random, error)) return false;
    } else if (name == "--fail-alloc") {
      if (!parse_number(value, 0xFFFFFFFFul, number) || number == 0) {
        error = "--fail-alloc: '" + value + "' is not a call number from 1 on";
        return false;
      }
      options.fail_alloc = unsigned(number);
    } else if (name == "--key-ms") {
      if (!parse_number(value, MAX_KEY_MS, number)) {
        error = "--key-ms: '" + value + "' is not a number of milliseconds from 0 to 86400000";
        return false;
      }
      options.key_ms = unsigned(number);
    }
  }
  return true;
}

}  // namespace replay
