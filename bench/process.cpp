/*
 * Starts child processes, waits for them and reads what they cost. A child from spawn has to be
 * reaped once, by wait_exit or stop; run does both halves itself and waits without a limit. The
 * /proc readers keep no state and need a pid that is not yet reaped, since its folder goes away
 * then. CPU time and peak memory thus come from /proc while the child lives, or from wait4 at its
 * end.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

uint64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

pid_t spawn(const Spawn& s) {
  pid_t pid = fork();
  // The parent leaves here, with the child's pid or with -1 when fork failed. Everything below
  // runs in the child, which must end in execvp or _exit and never return into the caller's code.
  if (pid != 0) return pid;
  if (!s.dir.empty() && chdir(s.dir.c_str()) != 0) _exit(127);
  // Opened after the chdir, so a relative output path counts from s.dir.
  int out = open(s.output.empty() ? "/dev/null" : s.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
    close(out);
  }
  int in = open("/dev/null", O_RDONLY);
  if (in >= 0) {
    dup2(in, 0);
    close(in);
  }
  for (const auto& [name, value] : s.env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  for (const std::string& a : s.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

namespace {
Exit reaped(int status, const rusage& usage) {
  Exit e;
  e.exited = true;
  // A child killed by SIGKILL, signal 9, gives 128 + 9 = 137.
  e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  e.max_rss_kb = usage.ru_maxrss;
  e.cpu_ms = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return e;
}
}  // namespace

Exit wait_exit(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    rusage usage{};
    pid_t r = wait4(pid, &status, WNOHANG, &usage);
    if (r == pid) return reaped(status, usage);
    // wait4 gives 0 while the child runs and -1 when it cannot wait for it; the latter ends the
    // wait at once, with exited still false.
    if (r < 0 || std::chrono::steady_clock::now() >= end) return Exit{};
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Exit stop(pid_t pid) {
  kill(pid, SIGTERM);
  Exit e = wait_exit(pid, std::chrono::seconds(1));
  if (e.exited) return e;
  kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid) return reaped(status, usage);
  return e;
}

double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces; the fields follow its ')'.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Field 3 (state) is the first after the name; utime and stime are 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoull(field);
    if (n == 15) stime = std::stoull(field);
  }
  // Both are in clock ticks: at 100 ticks a second, 250 ticks make 2.5 s.
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double cpu_seconds_precise(pid_t pid) {
  std::error_code ec;
  double total = 0;
  bool any = false;
  // With ec given, a folder that cannot be opened makes an empty loop instead of an exception, and
  // the result is -1.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (in >> ns) {
      total += double(ns) / 1e9;
      any = true;
    }
  }
  return any ? total : -1;
}

long long times_scheduled(pid_t pid) {
  std::error_code ec;
  long long total = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long ns = 0, waited = 0, slices = 0;
    if (in >> ns >> waited >> slices) {
      total += (long long)slices;
      any = true;
    }
  }
  return any ? total : -1;
}

long peak_rss_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // stol skips the blanks after the colon and stops before the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

int run(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
        const std::string& dir) {
  Spawn s;
  s.argv = argv;
  s.env = env;
  s.dir = dir;
  pid_t pid = spawn(s);
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace bench
