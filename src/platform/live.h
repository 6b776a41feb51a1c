// The desktop game's live reload from a marker file (veldrask --live MARKER):
// whoever builds the game puts each build into a folder of its own and then
// replaces MARKER whole (written beside it, then renamed over it) with the
// folder's path, UTF-8, one line. The backend looks at the marker while the
// game could take a reload and, when it names a folder it has not taken
// yet, makes that folder the current one and hands the game key::RELOAD
// (platform.h, take_reloads). Nothing is ever replaced under an open file,
// which Windows would refuse.
#pragma once

#include <string>

namespace live {

// Starts watching; the folder the marker names now counts as taken (the
// game was started in it).
void watch(const std::string& marker);
bool watching();
// How often the marker is looked at, at most, while a reload could be taken.
constexpr int POLL_MS = 20;
// True, with the folder, when the marker names one not taken yet; the
// folder then counts as taken. A marker that cannot be read, or is empty,
// changes nothing.
bool newer_folder(std::string& folder);

// Every backend's move into a new build's folder for a reload: makes folder
// the current one, keeping the one it leaves; false when it cannot.
bool enter_build(const std::string& folder);
// After a reload whose new files could not be read: back to the folder left,
// where the game still being played finds the files it opens by name later
// (its end pictures, say).
void back_from_failed_build();

}  // namespace live
