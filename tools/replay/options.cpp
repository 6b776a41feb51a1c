/*
 * Turns the replay's command line into an Options value. read_options registers each option with
 * CLI11, bound to a member of the caller's Options or to a callback that writes one, and the
 * parsing at its end fills them. Numbers come in as text and pass through one strict parser, so
 * hexadecimal, ranges and the wording of refusals are the same for every numeric option. An option
 * that is not given leaves its member as the caller had it, so the defaults are those of the
 * struct.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/program_options.h"

namespace replay {

namespace {

const char DESCRIPTION[] =
    "Runs the game in the current directory (or GAME, a game folder or a game\n"
    "file) with keys from a script and a virtual clock.";

// The statuses 4 and 5 stand here as digits but are defined in key_script.h as EXPECTATION_FAILED
// and ACTION_FAILED; a change there needs one here.
const char FOOTER[] =
    "Key script tokens, separated by white space; '#' starts a comment:\n"
    "  \"text\"              types each character (\\\" and \\\\ escape)\n"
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
    "key script; 1, as for a game without GAME.DAT, for a game file that is\n"
    "refused (one line on standard error names the file and the rule).";

// Longest key time accepted: a day, which keeps the virtual clock far from overflow.
constexpr unsigned long MAX_KEY_MS = 86400000;

// A whole unsigned number, decimal or 0x hex, no larger than max.
bool parse_number(const std::string& text, unsigned long max, unsigned long& value) {
  // strtoul would skip leading white space and take a sign, and "-1" would wrap round to a huge
  // value instead of failing, so these are turned away first.
  if (text.empty() || text[0] == '-' || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])))
    return false;
  // The base is chosen here rather than left to strtoul, which would read a leading 0 as octal:
  // "010" is ten. A bare "0x" is too short to count as hex, so it is read as decimal, stops at the
  // x and is refused.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // strtoul sets errno on overflow but never clears it, so an older error would otherwise refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, hex ? 16 : 10);
  // The end must be the end of the text, so "12a" is refused although strtoul reads 12 from it.
  return errno == 0 && end && *end == '\0' && end != text.c_str() && value <= max;
}

// The reason an option's value is refused, in CLI11's own error, which
// names the option before it.
[[noreturn]] void refuse(const char* option, const std::string& why) {
  throw CLI::ValidationError(option, why);
}

// Splits at commas and reads each piece: "5,0x10" gives 5 and 16. An empty piece is refused, so
// "", "7," and "1,,2" all fail, and a list that is accepted has at least one word.
void read_random(const std::string& text, std::vector<uint16_t>& words) {
  words.clear();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    unsigned long value;
    if (!parse_number(item, 0xFFFF, value))
      refuse("--random", "'" + item + "' is not a number from 0 to 65535");
    // The limit of 0xFFFF above means the cast loses nothing.
    words.push_back(uint16_t(value));
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}

// An option of a whole number from min to max; what says what it is, for
// the message that refuses any other value.
void add_number(CLI::App& app, const char* name, unsigned long min, unsigned long max, const char* what,
                unsigned& target, const char* help, const char* type) {
  // The callback runs only when the command line is parsed. It holds target by reference and
  // copies only the pointers name and what, so all three must still be alive then; the callers
  // pass literals and members of options.
  app.add_option_function<std::string>(
         name,
         [=, &target](const std::string& value) {
           unsigned long number;
           // parse_number checks only the upper limit. With a min of 1, "--fail-alloc 0" is
           // refused, so the 0 that means no failure comes only from leaving the option out.
           if (!parse_number(value, max, number) || number < min)
             refuse(name, "'" + value + "' is not " + what);
           target = unsigned(number);
         },
         help)
      ->type_name(type);
}

}  // namespace

int read_options(int argc, const char* const* argv, const std::string& version, Options& options) {
  CLI::App app{DESCRIPTION, "veldrask-replay"};
  app.footer(FOOTER);
  app.add_option(
         "--dir", options.dir,
         "the game: a folder, made the current one, or a game\nfile (NAME.veldrask), read into memory")
      ->type_name("GAME");
  app.add_option("--keys", options.keys, "the key script ('-' reads standard input);\nwithout it, no keys")
      ->type_name("FILE|-");
  app.add_option("--snap-dir", options.snap_dir,
                 "where 'snap NAME' writes NAME.png, and final.png\nat the end")
      ->type_name("DIR");
  app.add_option("--trace", options.trace, "write one JSON object per event to FILE")->type_name("FILE");
  app.add_option("--coverage", options.coverage,
                 "record which commands, procedures and answers\nran, for veldrask-kit coverage")
      ->type_name("FILE");
  app.add_option(
         "--save-dir", options.save_dir,
         "keep saves in DIR, the autosave after every\ncommand too; without it they go to a temporary\n"
         "folder removed at the end")
      ->type_name("DIR");
  app.add_option("--transcript", options.transcript, "append everything the game prints to FILE, as text")
      ->type_name("FILE");
  app.add_option_function<std::string>(
         "--random", [&](const std::string& value) { read_random(value, options.random); },
         "the values successive random words take, cycled")
      ->type_name("N,N,...");
  add_number(app, "--fail-alloc", 1, 0xFFFFFFFFul, "a call number from 1 on", options.fail_alloc,
             "the N-th memory request (from 1) fails", "N");
  // The range in the message and the default in the help are plain text; they must be kept in step
  // with MAX_KEY_MS and with key_ms in options.h.
  add_number(app, "--key-ms", 0, MAX_KEY_MS, "a number of milliseconds from 0 to 86400000", options.key_ms,
             "virtual time each key takes (default 100)", "MS");
  // Everything above only registers options; the values are read and stored here, while app and
  // the references its callbacks hold are still alive.
  return program_options::read(app, argc, argv, version);
}

}  // namespace replay
