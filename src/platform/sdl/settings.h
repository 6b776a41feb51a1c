// What the desktop player remembers between starts: the window, the sound
// and the scaling, in a small text file of "name = value" lines under
// $XDG_CONFIG_HOME/veldrask/. No SDL here, so it can be tested alone.
#pragma once

#include <string>

namespace sdl_settings {

enum class Scaling {
  WHOLE_STEPS,  // the largest whole multiple of 320x240 that fits
  FILL,         // as large as the window allows at 4:3, sharp-edged
};

struct Settings {
  // The window's size and position when it is not full screen; 0 x 0 and
  // no position let the program choose.
  int width = 0, height = 0;
  bool has_position = false;
  int x = 0, y = 0;
  bool full_screen = false;
  bool sound = true;
  int volume = 100;  // per cent of the full level
  Scaling scaling = Scaling::WHOLE_STEPS;
};

// settings in the program's config folder: on Linux
// $XDG_CONFIG_HOME/veldrask/settings, with $HOME/.config in place of an
// unset or relative XDG_CONFIG_HOME; on Windows %APPDATA%\Veldrask\settings.
// Empty when the system names no such folder.
std::string settings_path();

// Reads the text of a settings file. Names it does not know are passed
// over (a later version may add some); anything else it cannot read makes
// the whole file count as damaged: false, with the defaults in settings and
// the reason in problem.
bool parse(const std::string& text, Settings& settings, std::string& problem);
std::string format(const Settings& settings);

// REFUSED: something that is no file to read is in its place (host.h,
// host_open_regular), which problem names; the defaults are in settings.
enum class LoadResult { LOADED, MISSING, DAMAGED, REFUSED };
LoadResult load(const std::string& path, Settings& settings, std::string& problem);
// Writes through a temporary file renamed over the old one, so a crash in
// the middle never leaves half a file. Creates the folder when needed.
bool save(const std::string& path, const Settings& settings);

}  // namespace sdl_settings
