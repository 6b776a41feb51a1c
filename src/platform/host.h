// What the operating system offers beside the machine of platform.h: paths,
// the current folder, the console and the user's folders. One implementation per
// system (host/posix.cpp, host/windows.cpp), chosen by the build; the
// backends and the tools call these instead of the system's own functions, so
// that nothing above this layer needs to know which system it runs on. The
// engine never calls them.
//
// Every path is a UTF-8 string. The narrow C library calls (fopen, the
// stream constructors) take UTF-8 as they are: the Windows programs declare
// UTF-8 as their code page.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// std::filesystem reads and writes narrow strings in a code page of its own
// on Windows, not in the program's; these two convert in UTF-8 on every
// system. Bytes that are not UTF-8 become U+FFFD on Windows and are kept as
// they are elsewhere.
std::filesystem::path host_path(std::string_view utf8);
std::string host_utf8(const std::filesystem::path& path);

// The names of a folder's entries ("" is the current folder), in the order
// the system lists them; false when the folder cannot be read.
bool host_list_folder(const std::string& folder, std::vector<std::string>& names);

// Opens path for reading when it is a regular file, following links; never
// waits on what it finds (a pipe with no writer would keep an ordinary open
// waiting for good) and never reads past a file's end (a link to /dev/zero
// has none). Null when there is nothing to read: refused then says why
// ("not a regular file", "a folder", "a link to nothing", or the system's
// reason, which a missing permission gives), and stays null when there is
// simply no file of that name.
std::FILE* host_open_regular(const std::string& path, const char*& refused);

// Opens path for reading when it is a pipe that something writes to (as
// the shell's <(...) hands one), without waiting for a writer; reads from it
// wait for what the writer sends. Null with refused null when path is no
// pipe; refused says why a pipe cannot be read ("a pipe that nothing writes
// to"). Windows keeps no pipes among the files: always null there.
std::FILE* host_open_pipe(const std::string& path, const char*& refused);

// Makes the folder the current one; false (errno set) when it cannot.
bool host_change_dir(const std::string& dir);

// Moves a file over another one, which it replaces (Windows' rename refuses
// to); false when it cannot.
bool host_replace_file(const std::string& from, const std::string& to);

// Waits until what was written to file is on the disk (after its buffer is
// flushed); false when the system says it is not.
bool host_flush_to_disk(std::FILE* file);

// This process's number, for names that no other process uses at once.
int host_process_id();
// Whether a process of that number is running on this machine now.
bool host_process_alive(int pid);

// The local time of t, as localtime would give it, without its shared
// buffer.
std::tm host_local_time(std::time_t t);

bool host_stdout_is_terminal();

// For the console programs, once at the start: a console shows UTF-8 text
// as it is, and standard output carries every byte unchanged when
// binary_stdout is set (a line end stays a line feed).
void host_console_program(bool binary_stdout);

// Sends standard error nowhere until host_restore_stderr is given what this
// returned (-1 when it could not, which restoring ignores).
int host_silence_stderr();
void host_restore_stderr(int saved);

// The folders the game keeps the player's files in: saved games (data),
// settings (config), screenshots (pictures). data and config are the
// program's own folders (they may not exist yet); pictures is the user's
// pictures folder itself. Empty when the system names none (a Linux
// desktop without a pictures folder in user-dirs.dirs names none).
enum class HostFolder { data, config, pictures };
std::string host_user_folder(HostFolder which);
