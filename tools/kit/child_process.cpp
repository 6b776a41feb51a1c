/*
 * Starts programs with their output sent to files, waits for them or kills them, and finds a
 * program beside the running one or on PATH. The process functions exist twice, for Windows and
 * for POSIX systems, with the same signatures. start_child leaves a process handle or a pid in
 * child.id, which wait_any_child, child_ended and end_child then use. Once one of these has seen
 * the child end, the handle is closed or the pid reaped, so the caller must not pass that child
 * again.
 */
#include "child_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/host.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare environ; start_child passes it on so that the child
// gets the same environment.
extern char** environ;
#endif

namespace kit {
namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

// One argument as CommandLineToArgvW reads it back: in quotes, with the
// backslashes before a quote (and before the closing one) doubled.
std::wstring argument(const std::string& utf8) {
  const std::wstring a = host_path(utf8).wstring();
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. Before a quote, one
    // becomes 2 * 1 + 1 = 3, the last of which escapes the quote; before another character they
    // stay as they are.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Without the doubling, an argument ending in a backslash would escape the closing quote and run
  // into the next one.
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

std::string last_error() {
  std::ostringstream s;
  s << "Windows error " << GetLastError();
  return s.str();
}

// Opens a file, or NUL for an empty name, with a handle the child can inherit; the TRUE in sa
// allows that. For writing, an existing file is emptied. Failure gives INVALID_HANDLE_VALUE, which
// start_child checks.
HANDLE inherited(const std::string& file, bool write) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(file.empty() ? L"NUL" : host_path(file).wstring().c_str(),
                     write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

bool start_child(const std::vector<std::string>& args, const std::string& out_file,
                 const std::string& err_file, ChildProcess& child, std::string& error,
                 Interrupts interrupts) {
  std::wstring line;
  for (const std::string& a : args) line += (line.empty() ? L"" : L" ") + argument(a);
  // The child's input is NUL, so it reads end of file at once instead of waiting for the keyboard.
  HANDLE in = inherited("", false);
  HANDLE out = out_file.empty() ? GetStdHandle(STD_OUTPUT_HANDLE) : inherited(out_file, true);
  HANDLE err = err_file.empty() ? GetStdHandle(STD_ERROR_HANDLE) : inherited(err_file, true);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write to its command line, so it gets line's own mutable buffer. The TRUE
  // passes the inheritable handles on, and a new process group keeps Ctrl+C from reaching the
  // child.
  const bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                  CreateProcessW(host_path(args[0]).wstring().c_str(), line.data(), nullptr, nullptr, TRUE,
                                 interrupts == Interrupts::ALONE ? CREATE_NEW_PROCESS_GROUP : 0, nullptr,
                                 nullptr, &si, &pi);
  // The message is made before the handles are closed, since CloseHandle could replace the error
  // code.
  if (!ok) error = "cannot start " + args[0] + ": " + last_error();
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  // Without a file name, out is this process's own standard output and must stay open; the same
  // goes for err below.
  if (!out_file.empty() && out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!err_file.empty() && err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!ok) return false;
  CloseHandle(pi.hThread);
  child.id = reinterpret_cast<intptr_t>(pi.hProcess);
  return true;
}

// Windows waits on 1 to 64 handles at once. With none, or more than 64, the call fails and returns
// a value above the valid range, which the check below turns into an error. If several children
// have ended, the lowest index is reported.
bool wait_any_child(const std::vector<ChildProcess>& children, size_t& which, int& status, int& signal,
                    std::string& error) {
  std::vector<HANDLE> handles;
  for (const ChildProcess& c : children) handles.push_back(reinterpret_cast<HANDLE>(c.id));
  const DWORD r = WaitForMultipleObjects(DWORD(handles.size()), handles.data(), FALSE, INFINITE);
  if (r >= WAIT_OBJECT_0 + handles.size()) {
    error = "cannot wait for the replays: " + last_error();
    return false;
  }
  which = r - WAIT_OBJECT_0;
  DWORD code = 0;
  GetExitCodeProcess(handles[which], &code);
  CloseHandle(handles[which]);
  status = int(code);
  signal = 0;
  return true;
}

bool child_ended(const ChildProcess& child, int& status, int& signal) {
  const HANDLE h = reinterpret_cast<HANDLE>(child.id);
  // A timeout of 0 makes this a poll. On false the handle stays open, and the child can be asked
  // about again.
  if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(h, &code);
  CloseHandle(h);
  status = int(code);
  signal = 0;
  return true;
}

void end_child(const ChildProcess& child) {
  const HANDLE h = reinterpret_cast<HANDLE>(child.id);
  TerminateProcess(h, 1);
  // TerminateProcess returns before the process is gone; the wait makes sure it has ended.
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
}

fs::path own_folder() {
  std::wstring name(32768, L'\0');
  // On failure n is 0, which gives an empty path, and program_beside_or_on_path then goes straight
  // to PATH.
  const DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
  name.resize(n);
  return fs::path(name).parent_path();
}

bool is_program(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

namespace {
constexpr char PATH_SEPARATOR = ';';
constexpr const char* PROGRAM_SUFFIX = ".exe";
}  // namespace

#else

bool start_child(const std::vector<std::string>& args, const std::string& out_file,
                 const std::string& err_file, ChildProcess& child, std::string& error,
                 Interrupts interrupts) {
  // posix_spawn wants writable char pointers, so the arguments are copied. copies must not change
  // after argv is filled, as argv points into its strings.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!out_file.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  if (!err_file.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (interrupts == Interrupts::ALONE) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group named after the child's own pid, so Ctrl+C at the terminal does
    // not reach it.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = 0;
  // Returns the error number itself rather than setting errno. It does not search PATH, so args[0]
  // must be a path.
  const int failed = posix_spawn(&pid, args[0].c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    error = "cannot start " + args[0] + ": " + std::strerror(failed);
    return false;
  }
  child.id = pid;
  return true;
}

namespace {
// Exit code 3 gives status 3 and signal 0; death by SIGKILL gives status -1 and signal 9.
void set_status(int raw, int& status, int& signal) {
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
}
}  // namespace

bool wait_any_child(const std::vector<ChildProcess>& children, size_t& which, int& status, int& signal,
                    std::string& error) {
  for (;;) {
    int raw = 0;
    // Takes whichever child of this process ends first. One that is not in children is reaped too
    // and its status lost, so the list should hold all those the caller still wants to hear about.
    const pid_t pid = waitpid(-1, &raw, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      error = std::string("cannot wait for the replays: ") + std::strerror(errno);
      return false;
    }
    for (which = 0; which < children.size(); ++which)
      if (children[which].id == pid) break;
    if (which == children.size()) continue;  // none of ours
    set_status(raw, status, signal);
    return true;
  }
}

bool child_ended(const ChildProcess& child, int& status, int& signal) {
  int raw = 0;
  // waitpid gives 0 while the child runs and -1 on an error; both count as not ended.
  if (waitpid(pid_t(child.id), &raw, WNOHANG) != pid_t(child.id)) return false;
  set_status(raw, status, signal);
  return true;
}

void end_child(const ChildProcess& child) {
  kill(pid_t(child.id), SIGKILL);
  int raw = 0;
  // The wait reaps the killed child, which would otherwise stay as a zombie. It is repeated when a
  // signal interrupts it.
  while (waitpid(pid_t(child.id), &raw, 0) < 0 && errno == EINTR) {
  }
}

fs::path own_folder() {
  std::error_code ec;
  // This link exists on Linux. Where it cannot be read, the empty result makes the search skip the
  // folder.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

bool is_program(const fs::path& path) {
  std::error_code ec;
  // Folders usually have the execute permission as well, so that test alone would not do.
  return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

namespace {
constexpr char PATH_SEPARATOR = ':';
constexpr const char* PROGRAM_SUFFIX = "";
}  // namespace

#endif

// The program's own folder comes before PATH, so a copy installed alongside wins over another one.
// An empty path means that none was found.
fs::path program_beside_or_on_path(const std::string& name) {
  const std::string file = name + PROGRAM_SUFFIX;
  const fs::path beside = own_folder();
  if (!beside.empty() && is_program(beside / file)) return beside / file;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  // An empty PATH entry is skipped, though by POSIX custom it would mean the current folder.
  while (std::getline(dirs, dir, PATH_SEPARATOR))
    if (!dir.empty() && is_program(host_path(dir) / file)) return host_path(dir) / file;
  return {};
}

}  // namespace kit
