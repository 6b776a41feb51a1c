// Programs the kit runs beside itself, several at once (veldrask-kit test's
// replays), with one implementation per system: processes and their exit
// statuses are the one thing the C++ library does not cover.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kit {

struct ChildProcess {
  intptr_t id = 0;  // the process id, or the process's handle on Windows
};

// At most this many children run at once (the most Windows can wait for).
constexpr unsigned MAX_CHILDREN = 64;

// Starts args[0] with args, its standard input empty and its standard output
// and error into the two files (an empty name: the kit's own). It starts in
// the kit's current folder. False with a message when it cannot start.
// ALONE: the terminal's Ctrl+C reaches the kit only, which then ends the
// child its own way (the child runs in a process group of its own).
enum class Interrupts { SHARED, ALONE };
bool start_child(const std::vector<std::string>& args, const std::string& out_file,
                 const std::string& err_file, ChildProcess& child, std::string& error,
                 Interrupts interrupts = Interrupts::SHARED);

// Whether child has ended, without waiting: then status and signal as
// wait_any_child gives them.
bool child_ended(const ChildProcess& child, int& status, int& signal);
// Ends child at once, whatever it is doing (it is not asked first), and
// waits for it.
void end_child(const ChildProcess& child);

// Waits until one of children ends: which is its index, status its exit
// status, or -1 with the signal that ended it in signal. False with a
// message when no child can be waited for.
bool wait_any_child(const std::vector<ChildProcess>& children, size_t& which, int& status, int& signal,
                    std::string& error);

// The folder of the running program, and a program of this name there or
// on the PATH (with the system's suffix for programs); empty when none.
std::filesystem::path own_folder();
std::filesystem::path program_beside_or_on_path(const std::string& name);
bool is_program(const std::filesystem::path& path);

}  // namespace kit
