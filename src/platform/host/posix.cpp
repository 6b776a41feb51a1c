// The host layer on Linux and other POSIX systems: paths are bytes already,
// and the user's folders follow the XDG base directory conventions.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/host.h"
#include "platform/host/find_program.h"
#include "platform/host/xdg.h"

// POSIX leaves this declaration to the program; host_spawn passes it on so that a child gets this
// process's environment.
extern char** environ;

std::filesystem::path host_path(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string host_utf8(const std::filesystem::path& path) { return path.string(); }

// The entries are appended to whatever names already holds, and "." and ".." are among them where
// the system lists them.
bool host_list_folder(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return true;
}

std::FILE* host_open_regular(const std::string& path, const char*& refused) {
  refused = nullptr;
  // Looked at before it is opened, so that a device is never opened at all
  // (opening some does something); and again once open, as it may have
  // been replaced in between.
  struct stat before {};
  if (stat(path.c_str(), &before) != 0) {
    // stat follows links, so ENOENT can mean a missing name or a link whose target is missing;
    // lstat looks at the link itself and tells the two apart.
    struct stat link {};
    if (errno == ENOENT && lstat(path.c_str(), &link) == 0) {
      refused = "a link to nothing";
    } else if (errno != ENOENT && errno != ENOTDIR) {
      refused = std::strerror(errno);
    }
    return nullptr;
  }
  auto kind_refused = [](const struct stat& st) -> const char* {
    if (S_ISREG(st.st_mode)) return nullptr;
    return S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
  };
  if ((refused = kind_refused(before))) return nullptr;
  // O_NONBLOCK matters only if a pipe has taken the file's place since the stat: the open then
  // returns at once. O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC
  // keeps the descriptor out of programs started by host_spawn.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    refused = std::strerror(errno);
    return nullptr;
  }
  struct stat now {};
  if (fstat(fd, &now) != 0) {
    refused = std::strerror(errno);
  } else {
    refused = kind_refused(now);
  }
  // Once fdopen succeeds the stream owns fd, and fclose closes both; after a refusal or a failed
  // fdopen, fd is still open and is closed below.
  std::FILE* file = refused ? nullptr : fdopen(fd, "rb");
  if (!file) {
    // Taken before the close, which may change errno.
    if (!refused) refused = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

std::FILE* host_open_pipe(const std::string& path, const char*& refused) {
  refused = nullptr;
  struct stat st {};
  // A missing path ends here too, with refused still null, so the caller can tell "no pipe" from a
  // pipe that cannot be read.
  if (stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return nullptr;
  // Opened without waiting, a pipe with no writer reads as ended at once,
  // and one whose writer has sent nothing yet as "try again": only the
  // first has nothing to give.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    refused = std::strerror(errno);
    return nullptr;
  }
  char first = 0;
  // Probes with one byte: 1 means data is there, 0 that no writer is connected, and -1 with EAGAIN
  // that a writer is connected but silent. -2, which read never returns, marks a path that stopped
  // being a pipe between the stat and the open.
  const ssize_t got = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) ? ::read(fd, &first, 1) : -2;
  if (got == 0 || got == -2 || (got < 0 && errno != EAGAIN)) {
    refused = got == 0    ? "a pipe that nothing writes to"
              : got == -2 ? "not a regular file"
                          : std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // The probe is over and later reads must wait for the writer, so O_NONBLOCK alone is taken off
  // and the other flags stay.
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
  if (!file) {
    refused = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // The probe removed this byte from the pipe, so it goes back for the caller's first read.
  // Without the cast a 0xFF byte could equal EOF, which ungetc does not push back.
  if (got == 1) std::ungetc(static_cast<unsigned char>(first), file);
  return file;
}

bool host_change_dir(const std::string& dir) { return chdir(dir.c_str()) == 0; }

// The order matters: fflush hands the C buffer to the kernel, and only then can fsync put it on
// the disk.
bool host_flush_to_disk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

int host_process_id() { return int(getpid()); }

// A process of another user's is there all the same, though no signal may
// be sent to it.
bool host_process_alive(int pid) { return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// POSIX rename replaces an existing target in one step, but fails when the two paths are on
// different file systems.
bool host_replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::tm host_local_time(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

bool host_stdout_is_terminal() { return isatty(STDOUT_FILENO); }

void host_console_program(bool) {}

int host_silence_stderr() {
  std::fflush(stderr);
  int null = ::open("/dev/null", O_WRONLY);
  if (null < 0) return -1;
  int saved = dup(STDERR_FILENO);
  // Standard error is redirected only once a copy of it exists; otherwise it could not be
  // restored.
  if (saved >= 0) dup2(null, STDERR_FILENO);
  ::close(null);
  return saved;
}

void host_restore_stderr(int saved) {
  if (saved < 0) return;
  // Anything still buffered from the silent stretch must go to /dev/null, before the descriptor is
  // switched back.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  ::close(saved);
}

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A base folder from the environment; the conventions ignore one that is
// not absolute.
std::string base_folder(const char* variable, const char* under_home) {
  std::string value = env(variable);
  if (!value.empty() && value[0] == '/') return value;
  // With HOME=/home/u, an XDG_DATA_HOME of "data" is passed over and the result is
  // /home/u/.local/share. Without HOME the result is empty.
  std::string home = env("HOME");
  return home.empty() ? "" : home + "/" + under_home;
}

}  // namespace

namespace host_xdg {

std::string pictures_dir_from(const std::string& user_dirs, const std::string& home) {
  std::istringstream in(user_dirs);
  std::string line, found;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    size_t at = line.find_first_not_of(" \t");
    // The key must be the first thing after the blanks, so a line commented out with # does not
    // match.
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string value = line.substr(at + key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    // The size test also rejects a lone quote, which would pass as both the opening and the
    // closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // With home /home/u, "$HOME/Pictures" becomes /home/u/Pictures; 5 is the length of "$HOME".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // No break here: a later valid line overrides an earlier one.
    found = value;
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  std::string bare_home = home;
  while (bare_home.size() > 1 && bare_home.back() == '/') bare_home.pop_back();
  // An entry that names the home folder itself counts as no pictures folder. Both sides have lost
  // their trailing slashes, so "$HOME/" is recognised too.
  if (found.empty() || found[0] != '/' || found == bare_home) return "";
  return found;
}

}  // namespace host_xdg

std::string host_user_folder(HostFolder which) {
  switch (which) {
    case HostFolder::data: {
      std::string base = base_folder("XDG_DATA_HOME", ".local/share");
      return base.empty() ? "" : base + "/veldrask";
    }
    case HostFolder::config: {
      std::string base = base_folder("XDG_CONFIG_HOME", ".config");
      return base.empty() ? "" : base + "/veldrask";
    }
    case HostFolder::pictures: {
      std::string config = base_folder("XDG_CONFIG_HOME", ".config");
      if (config.empty()) return "";
      std::ifstream in(config + "/user-dirs.dirs");
      std::stringstream text;
      // A missing or unreadable file leaves text empty, and pictures_dir_from then returns an
      // empty string.
      text << in.rdbuf();
      return host_xdg::pictures_dir_from(text.str(), env("HOME"));
    }
  }
  return "";
}

std::vector<std::string> host_shelf_folders() {
  // Index 0 is kept for the player's folder even when it is empty, so the system's folders start
  // at index 1.
  std::vector<std::string> folders{host_user_folder(HostFolder::data)};
  if (!folders[0].empty()) folders[0] += "/games";
  std::string dirs = env("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  // For "/a:/b" at takes the values 0 and 3, then 6, which is past the size of 5 and ends the
  // loop. A trailing colon gives one last empty entry, which the test for an absolute path drops.
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(at, end - at);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // As for the other XDG variables, an entry that is not absolute is ignored.
    if (!dir.empty() && dir[0] == '/') folders.push_back(dir + "/veldrask/games");
    at = end + 1;
  }
  return folders;
}

// args must hold at least the program, whose path is used as given: posix_spawn does not search
// the PATH, host_find_program does. The started child stays in the process table until host_wait,
// host_ended or host_end collects it.
bool host_spawn(const std::vector<std::string>& args, const std::string& out_file,
                const std::string& err_file, HostProcess& process, std::string& error,
                HostInterrupts interrupts) {
  // argv needs writable char pointers, so they point into these copies, which must stay unchanged
  // until posix_spawn returns.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions take effect in the child only; this program's own standard streams are
  // untouched.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!out_file.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  if (!err_file.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (interrupts == HostInterrupts::ALONE) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group named by its own id, and the terminal
    // sends Ctrl+C to the foreground group only.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, args[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    // posix_spawn returns the error number itself, so errno is not consulted.
    error = "cannot start " + args[0] + ": " + std::strerror(failed);
    return false;
  }
  process.id = pid;
  return true;
}

namespace {
void set_status(int raw, int& status, int& signal) {
  // An exit with 3 gives status 3 and signal 0; a process ended by SIGKILL gives status -1 and
  // that signal's number.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
}
}  // namespace

bool host_wait(const std::vector<HostProcess>& processes, size_t& which, int& status, int& signal,
               std::string& error) {
  for (;;) {
    int raw = 0;
    const pid_t pid = waitpid(-1, &raw, 0);
    if (pid < 0) {
      // A signal handled by this program interrupted the wait; no child has ended, so wait again.
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    for (which = 0; which < processes.size(); ++which)
      if (processes[which].id == pid) break;
    if (which == processes.size()) continue;  // none of these
    // waitpid has collected the child by now, so the system may reuse its id: the caller must not
    // signal or wait for it again.
    set_status(raw, status, signal);
    return true;
  }
}

bool host_ended(const HostProcess& process, int& status, int& signal) {
  int raw = 0;
  // WNOHANG yields 0 while the process runs and -1 when it is not a child still to be collected;
  // both answer false, so the end of a process is reported once.
  if (waitpid(pid_t(process.id), &raw, WNOHANG) != pid_t(process.id)) return false;
  set_status(raw, status, signal);
  return true;
}

void host_end(const HostProcess& process) {
  kill(pid_t(process.id), SIGKILL);
  int raw = 0;
  // Collects the killed child so that no zombie remains. Only an interrupted wait is repeated; any
  // other error ends the loop.
  while (waitpid(pid_t(process.id), &raw, 0) < 0 && errno == EINTR) {
  }
}

bool host_is_program(const std::filesystem::path& path) {
  std::error_code ec;
  // The file type is checked as well because folders usually carry the execute bit, which there
  // means permission to enter.
  return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

std::filesystem::path host_program_folder() {
  std::error_code ec;
  // /proc/self/exe is Linux's link to the running program. Where it cannot be read the result is
  // empty, and host_find_program goes straight to the PATH.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path host_find_program(const std::string& name) {
  return host_detail::find_program(host_program_folder(), name, ':');
}
