// The host layer on Linux and other POSIX systems: paths are bytes already,
// and the user's folders follow the XDG base directory conventions.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/host.h"

std::filesystem::path host_path(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string host_utf8(const std::filesystem::path& path) { return path.string(); }

bool host_list_folder(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return true;
}

bool host_change_dir(const std::string& dir) { return chdir(dir.c_str()) == 0; }

bool host_stdout_is_terminal() { return isatty(STDOUT_FILENO); }

void host_console_program(bool) {}

int host_silence_stderr() {
  std::fflush(stderr);
  int null = ::open("/dev/null", O_WRONLY);
  if (null < 0) return -1;
  int saved = dup(STDERR_FILENO);
  if (saved >= 0) dup2(null, STDERR_FILENO);
  ::close(null);
  return saved;
}

void host_restore_stderr(int saved) {
  if (saved < 0) return;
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
  std::string home = env("HOME");
  return home.empty() ? "" : home + "/" + under_home;
}

// XDG_PICTURES_DIR from user-dirs.dirs, where the desktop keeps the names
// of the user's folders in the user's language: a line
//   XDG_PICTURES_DIR="$HOME/Bilder"
// whose value is absolute or starts with $HOME.
std::string listed_pictures_folder(const std::string& config, const std::string& home) {
  std::ifstream in(config + "/user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=\"";
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    size_t end = line.rfind('"');
    if (end <= key.size()) return "";
    std::string value = line.substr(key.size(), end - key.size());
    if (value.compare(0, 5, "$HOME") == 0) return home.empty() ? "" : home + value.substr(5);
    return value[0] == '/' ? value : "";
  }
  return "";
}

}  // namespace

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
      std::string home = env("HOME");
      std::string listed = listed_pictures_folder(base_folder("XDG_CONFIG_HOME", ".config"), home);
      if (!listed.empty()) return listed;
      return home.empty() ? "" : home + "/Pictures";
    }
  }
  return "";
}
