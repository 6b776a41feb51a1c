// Child processes for the measurement tools: started with fork and exec,
// timed, their CPU time and peak memory read from /proc and wait4.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

uint64_t monotonic_ns();

struct Spawn {
  std::vector<std::string> argv;
  std::string dir;                                       // working folder; empty: this one
  std::vector<std::pair<std::string, std::string>> env;  // set in the child
  std::string output;                                    // stdout and stderr to this file; empty: /dev/null
};

// The child's pid (exits with 127 when the program cannot be started).
pid_t spawn(const Spawn& s);

struct Exit {
  bool exited = false;  // false: still running when the time was up
  int status = -1;      // exit status, or 128 + signal
  long max_rss_kb = 0;  // peak resident memory (wait4)
  double cpu_ms = 0;    // user and system time it used (wait4)
};
Exit wait_exit(pid_t pid, std::chrono::milliseconds limit);
// SIGTERM, then SIGKILL after a second; reaps the child.
Exit stop(pid_t pid);

// CPU time (user + system) the process has used so far, from
// /proc/PID/stat, in seconds; negative when it cannot be read.
double cpu_seconds(pid_t pid);
// The same to the nanosecond: the run time of all its threads from
// /proc/PID/task/*/schedstat (threads that already ended are not counted).
double cpu_seconds_precise(pid_t pid);
// How often its threads were put on a processor (the third field of their
// schedstat): each wake-up counts once. Negative when it cannot be read.
long long times_scheduled(pid_t pid);
long peak_rss_kb(pid_t pid);  // VmHWM from /proc/PID/status; 0 when unknown

// Runs argv to its end and returns its exit status (-1 when it did not start).
int run(const std::vector<std::string>& argv,
        const std::vector<std::pair<std::string, std::string>>& env = {}, const std::string& dir = "");

}  // namespace bench
