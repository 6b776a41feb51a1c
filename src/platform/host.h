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

#include <cstdint>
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

// The folders of the shelf of games: the player's own first (the games
// folder in the data folder, which may not exist yet; empty when the system
// names no data folder), then the system's, which the player only reads:
// veldrask/games under each absolute $XDG_DATA_DIRS entry (by default
// /usr/local/share and /usr/share); Windows has none.
std::vector<std::string> host_shelf_folders();

// ---- other programs ----------------------------------------------------------
// Programs run beside this one, several at once (the kit's replays and its
// game): processes and their exit statuses are what the C++ library does
// not cover.

struct HostProcess {
  intptr_t id = 0;  // the process id, or the process's handle on Windows
};

// At most this many processes are waited for at once (the most Windows can
// wait for).
constexpr unsigned HOST_MAX_PROCESSES = 64;

// Starts args[0] with args, its standard input empty and its standard
// output and error into the two files (an empty name: this program's own),
// in the current folder. False with a message, naming the program, when it
// cannot start. ALONE: the terminal's Ctrl+C reaches this program only,
// which then ends the other its own way (it runs in a process group of its
// own).
enum class HostInterrupts { SHARED, ALONE };
bool host_spawn(const std::vector<std::string>& args, const std::string& out_file,
                const std::string& err_file, HostProcess& process, std::string& error,
                HostInterrupts interrupts = HostInterrupts::SHARED);

// Waits until one of processes ends: which is its index, status its exit
// status, or -1 with the signal that ended it in signal. False with the
// system's reason when none can be waited for.
bool host_wait(const std::vector<HostProcess>& processes, size_t& which, int& status, int& signal,
               std::string& error);
// Whether process has ended, without waiting: then status and signal as
// host_wait gives them.
bool host_ended(const HostProcess& process, int& status, int& signal);
// Ends process at once, whatever it is doing (it is not asked first), and
// waits for it.
void host_end(const HostProcess& process);

// The folder of the running program's file; empty when the system does not
// say.
std::filesystem::path host_program_folder();

// Whether path is a program that can be run.
bool host_is_program(const std::filesystem::path& path);
// The program called name (with the system's suffix for programs) in the
// folder of the running program, else in the first folder of the PATH
// that has it; empty when there is none.
std::filesystem::path host_find_program(const std::string& name);
