// The host layer on Windows: paths go to the system as UTF-16 through the
// wide functions, and come back as UTF-8.
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/host/find_program.h"

namespace {

// The length comes from s itself, so the text needs no terminator and the first call's count
// includes none. That call only measures and the second fills the buffer. Empty text returns early
// because the conversion function fails on a length of zero.
std::wstring wide(std::string_view s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
  return w;
}

std::string narrow(std::wstring_view w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// Kept outside any function because an exit handler takes no arguments; host_console_program sets
// it before it registers the handler.
UINT console_code_page = 0;

void restore_console_code_page() { SetConsoleOutputCP(console_code_page); }

std::string known_folder(REFKNOWNFOLDERID id) {
  PWSTR found = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &found) == S_OK) folder = narrow(found);
  // The buffer must be released whether or not the call succeeded; a null pointer is ignored here.
  CoTaskMemFree(found);
  return folder;
}

}  // namespace

std::filesystem::path host_path(std::string_view utf8) { return std::filesystem::path(wide(utf8)); }

std::string host_utf8(const std::filesystem::path& path) { return narrow(path.native()); }

// Adds to names without clearing it, and leaves it alone on failure. Subfolders are listed too, as
// are the "." and ".." entries Windows reports.
bool host_list_folder(const std::string& folder, std::vector<std::string>& names) {
  std::string dir = folder.empty() ? "." : folder;
  std::wstring pattern = wide(dir) + (dir.back() == '/' || dir.back() == '\\' ? L"*" : L"\\*");
  WIN32_FIND_DATAW entry;
  HANDLE found = FindFirstFileW(pattern.c_str(), &entry);
  if (found == INVALID_HANDLE_VALUE) return false;
  do {
    names.push_back(narrow(entry.cFileName));
  } while (FindNextFileW(found, &entry));
  FindClose(found);
  return true;
}

// Windows keeps no pipes among the files, but a name may still stand for a
// device, and a folder is no file to read.
std::FILE* host_open_regular(const std::string& path, const char*& refused) {
  // A null result with refused still null means there is no such file; with a text in refused,
  // something is there but cannot be used.
  refused = nullptr;
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) refused = "cannot be read";
    return nullptr;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    refused = "a folder";
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    // The attributes above are those of a link itself, so a file missing only now means that the
    // link's target is gone. The text from strerror lies in the library's own buffer and may
    // change with its next call.
    refused = errno == ENOENT ? "a link to nothing" : std::strerror(errno);
    return nullptr;
  }
  struct _stat64 st {};
  // Asked of the open handle rather than the name, which catches devices such as NUL that pass
  // both the attribute check and fopen.
  if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    refused = "not a regular file";
    return nullptr;
  }
  return file;
}

// Gives the same answer as host_open_regular does for a file that is not there.
std::FILE* host_open_pipe(const std::string&, const char*& refused) {
  refused = nullptr;
  return nullptr;
}

bool host_change_dir(const std::string& dir) { return _wchdir(wide(dir).c_str()) == 0; }

// The order matters: fflush hands the C library's buffer to the system, and only then can _commit
// push it to the disk.
bool host_flush_to_disk(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

int host_process_id() { return int(GetCurrentProcessId()); }

bool host_process_alive(int pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
  // One that may not even be asked about is there.
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  // Opening alone proves nothing, since an ended process can still be opened while someone holds a
  // handle to it.
  const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return alive;
}

// Without the flag the move would fail when the target exists. Copying is not allowed for, so both
// names must be on the same volume.
bool host_replace_file(const std::string& from, const std::string& to) {
  return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

std::tm host_local_time(std::time_t t) {
  std::tm local{};
  // Microsoft's localtime_s takes the result first, the reverse of the C standard's order.
  localtime_s(&local, &t);
  return local;
}

bool host_stdout_is_terminal() { return _isatty(_fileno(stdout)); }

void host_console_program(bool binary_stdout) {
  // The console's code page outlives the program: the one it had comes back
  // at exit, for whatever runs in that console next.
  UINT before = GetConsoleOutputCP();
  // Zero means there is no console. The handler is registered only after a change that succeeded,
  // so a console already on UTF-8 is left alone.
  if (before != 0 && before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    console_code_page = before;
    std::atexit(restore_console_code_page);
  }
  // In text mode each 0x0A byte would go out as 0x0D 0x0A and spoil binary data.
  if (binary_stdout) _setmode(_fileno(stdout), _O_BINARY);
}

// Returns a duplicate of the old stderr, which the caller passes to host_restore_stderr, or -1
// when nothing was redirected.
int host_silence_stderr() {
  std::fflush(stderr);
  int null = _open("NUL", _O_WRONLY);
  if (null < 0) return -1;
  int saved = _dup(_fileno(stderr));
  // Without a saved copy there would be no way back, so stderr then stays as it was.
  if (saved >= 0) _dup2(null, _fileno(stderr));
  _close(null);
  return saved;
}

void host_restore_stderr(int saved) {
  if (saved < 0) return;
  // Flushed while stderr still points at NUL, so text buffered during the silence does not turn up
  // afterwards.
  std::fflush(stderr);
  _dup2(saved, _fileno(stderr));
  _close(saved);
}

std::string host_user_folder(HostFolder which) {
  // Saved games and settings both belong in the roaming application data,
  // which follows the user from machine to machine in a domain.
  if (which == HostFolder::pictures) return known_folder(FOLDERID_Pictures);
  std::string app_data = known_folder(FOLDERID_RoamingAppData);
  // An unknown folder stays empty; appending to it would name a folder at the root of the current
  // drive.
  return app_data.empty() ? "" : app_data + "\\Veldrask";
}

std::vector<std::string> host_shelf_folders() {
  std::string own = host_user_folder(HostFolder::data);
  return {own.empty() ? own : own + "\\games"};
}

namespace {

// One argument as CommandLineToArgvW reads it back: in quotes, with the
// backslashes before a quote (and before the closing one) doubled.
std::wstring argument(const std::string& utf8) {
  const std::wstring a = wide(utf8);
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. Before an ordinary
    // one they go out unchanged; in a\"b the one held becomes three, two for itself and one to
    // escape the quote.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

std::string last_error() { return "Windows error " + std::to_string(GetLastError()); }

HANDLE inherited(const std::string& file, bool write) {
  // TRUE makes the handle inheritable, without which the child could not use it. An empty name
  // opens NUL, where reading ends at once.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(file.empty() ? L"NUL" : wide(file).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, write ? CREATE_ALWAYS : OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Closes h, so the process must not be waited for or ended again. Codes above the int range turn
// negative: 0xC0000005 becomes -1073741819.
void exit_code_of(HANDLE h, int& status, int& signal) {
  DWORD code = 0;
  GetExitCodeProcess(h, &code);
  CloseHandle(h);
  status = int(code);
  signal = 0;
}

}  // namespace

// args must hold at least the program. On success process.id owns the process handle until
// host_wait, host_ended or host_end closes it.
bool host_spawn(const std::vector<std::string>& args, const std::string& out_file,
                const std::string& err_file, HostProcess& process, std::string& error,
                HostInterrupts interrupts) {
  std::wstring line;
  for (const std::string& a : args) line += (line.empty() ? L"" : L" ") + argument(a);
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
  // The program is given by its own path, so no search takes place; line repeats it as the child's
  // first argument. CreateProcessW may write into the command line, which therefore has to be a
  // modifiable buffer.
  const bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                  CreateProcessW(wide(args[0]).c_str(), line.data(), nullptr, nullptr, TRUE,
                                 interrupts == HostInterrupts::ALONE ? CREATE_NEW_PROCESS_GROUP : 0, nullptr,
                                 nullptr, &si, &pi);
  // The error is read before the handles are closed, as those calls could change it.
  if (!ok) error = "cannot start " + args[0] + ": " + last_error();
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  // Only handles opened here are closed; the standard ones still belong to this process. The child
  // has its own copies by now.
  if (!out_file.empty() && out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!err_file.empty() && err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!ok) return false;
  CloseHandle(pi.hThread);
  process.id = reinterpret_cast<intptr_t>(pi.hProcess);
  return true;
}

// which is an index into processes, whose entry is used up afterwards. An empty list, or one
// longer than MAXIMUM_WAIT_OBJECTS (64), fails with an error.
bool host_wait(const std::vector<HostProcess>& processes, size_t& which, int& status, int& signal,
               std::string& error) {
  std::vector<HANDLE> handles;
  for (const HostProcess& p : processes) handles.push_back(reinterpret_cast<HANDLE>(p.id));
  const DWORD r = WaitForMultipleObjects(DWORD(handles.size()), handles.data(), FALSE, INFINITE);
  if (r >= WAIT_OBJECT_0 + handles.size()) {
    error = last_error();
    return false;
  }
  which = r - WAIT_OBJECT_0;
  exit_code_of(handles[which], status, signal);
  return true;
}

bool host_ended(const HostProcess& process, int& status, int& signal) {
  const HANDLE h = reinterpret_cast<HANDLE>(process.id);
  // A timeout of zero only asks; while the process runs, its handle stays open for the next call.
  if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return false;
  exit_code_of(h, status, signal);
  return true;
}

void host_end(const HostProcess& process) {
  const HANDLE h = reinterpret_cast<HANDLE>(process.id);
  TerminateProcess(h, 1);
  // Termination is only requested above, so this waits until the process is really gone.
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
}

bool host_is_program(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::filesystem::path host_program_folder() {
  std::wstring self(32768, L'\0');
  // The buffer has room for the longest path Windows allows. A failure returns 0, which makes the
  // folder empty, a case open_game::choose checks for.
  self.resize(GetModuleFileNameW(nullptr, self.data(), DWORD(self.size())));
  return std::filesystem::path(self).parent_path();
}

std::filesystem::path host_find_program(const std::string& name) {
  // The name comes without its extension; a semicolon separates the folders in the Windows PATH.
  return host_detail::find_program(host_program_folder(), name + ".exe", ';');
}
