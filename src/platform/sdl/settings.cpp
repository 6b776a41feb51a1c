/*
 * Turns the player's settings into lines of text and back. load opens the file, gathers its bytes
 * and hands them to parse, which fills a Settings or refuses the text as a whole; save passes what
 * format returns to whole_file::write. What format writes must stay within what parse accepts, or
 * the next load falls back to the defaults.
 */
#include "platform/sdl/settings.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/host.h"
#include "platform/whole_file.h"

namespace sdl_settings {

namespace {

// A window larger than this is no window size any screen has; such a
// number is damage, not a choice.
constexpr int LARGEST_SIDE = 32768;

std::string trim(const std::string& s) {
  // The carriage return is in the set because getline leaves it on lines that end in CR LF.
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool parse_int(const std::string& s, int& out) {
  // Seven characters at most, a minus sign included, keep the value within 9999999, so v cannot
  // overflow an int. A plus sign, an inner space or a lone minus is refused too, and out is then
  // left untouched.
  if (s.empty() || s.size() > 7) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  int v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = s[0] == '-' ? -v : v;
  return true;
}

// "A x B" or "A , B" into two numbers.
bool parse_pair(const std::string& s, char separator, int& a, int& b) {
  // The split is at the first separator: in "640x480x2" the second part is "480x2", which
  // parse_int refuses, though a is already set by then.
  size_t at = s.find(separator);
  return at != std::string::npos && parse_int(trim(s.substr(0, at)), a) &&
         parse_int(trim(s.substr(at + 1)), b);
}

bool parse_switch(const std::string& s, const char* yes, const char* no, bool& out) {
  if (s == yes) return out = true, true;
  if (s == no) return out = false, true;
  return false;
}

}  // namespace

std::string settings_path() {
  std::string config = host_user_folder(HostFolder::config);
  return config.empty() ? "" : config + "/settings";
}

bool parse(const std::string& text, Settings& settings, std::string& problem) {
  // Values gather here and reach settings only when every line has passed; of a name given twice,
  // the last value counts.
  Settings s;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto damaged = [&](const std::string& why) {
    problem = "line " + std::to_string(number) + ": " + why;
    settings = Settings{};
    return false;
  };
  if (text.find('\0') != std::string::npos) {
    number = 1;
    return damaged("not a text file");
  }
  while (std::getline(in, line)) {
    ++number;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return damaged("no '=' in \"" + t + "\"");
    std::string name = trim(t.substr(0, eq)), value = trim(t.substr(eq + 1));
    bool ok = true;
    if (name == "window-size") {
      ok = parse_pair(value, 'x', s.width, s.height) && s.width > 0 && s.height > 0 &&
           s.width <= LARGEST_SIDE && s.height <= LARGEST_SIDE;
    } else if (name == "window-position") {
      // Negative positions are accepted, as a screen left of or above the main one can give them.
      ok = parse_pair(value, ',', s.x, s.y) && std::abs(s.x) <= LARGEST_SIDE && std::abs(s.y) <= LARGEST_SIDE;
      s.has_position = ok;
    } else if (name == "full-screen") {
      ok = parse_switch(value, "yes", "no", s.full_screen);
    } else if (name == "sound") {
      ok = parse_switch(value, "on", "off", s.sound);
    } else if (name == "volume") {
      ok = parse_int(value, s.volume) && s.volume >= 0 && s.volume <= 100;
    } else if (name == "scaling") {
      bool fill = false;
      ok = parse_switch(value, "fill", "whole-steps", fill);
      s.scaling = fill ? Scaling::FILL : Scaling::WHOLE_STEPS;
    }
    if (!ok) return damaged("\"" + value + "\" is no value for " + name);
  }
  settings = s;
  problem.clear();
  return true;
}

std::string format(const Settings& s) {
  std::ostringstream out;
  out << "# The desktop player's settings, written when they change; see veldrask(6).\n";
  // An unset size is left out, since parse refuses 0 x 0 and would count the whole file as
  // damaged.
  if (s.width > 0 && s.height > 0) out << "window-size = " << s.width << 'x' << s.height << '\n';
  if (s.has_position) out << "window-position = " << s.x << ',' << s.y << '\n';
  out << "full-screen = " << (s.full_screen ? "yes" : "no") << '\n';
  out << "sound = " << (s.sound ? "on" : "off") << '\n';
  out << "volume = " << s.volume << '\n';
  out << "scaling = " << (s.scaling == Scaling::FILL ? "fill" : "whole-steps") << '\n';
  return out.str();
}

LoadResult load(const std::string& path, Settings& settings, std::string& problem) {
  settings = Settings{};
  const char* refused = nullptr;
  std::FILE* in = host_open_regular(path, refused);
  if (!in) {
    // With no reason in refused the file counts as missing, and problem is left empty.
    problem = refused ? refused : "";
    return refused ? LoadResult::REFUSED : LoadResult::MISSING;
  }
  std::string text;
  char piece[4096];
  // Appending by count keeps a zero byte in the text, so that parse can find it and refuse the
  // file.
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, in)) > 0;) text.append(piece, got);
  std::fclose(in);
  return parse(text, settings, problem) ? LoadResult::LOADED : LoadResult::DAMAGED;
}

bool save(const std::string& path, const Settings& settings) {
  const std::string text = format(settings);
  return whole_file::write(path, text.data(), text.size());
}

}  // namespace sdl_settings
