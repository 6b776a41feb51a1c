// host-probe: what the host layer says on the system it runs on, one
// "name=value" line each, for the Windows build's test under Wine. Given a
// folder name, it creates the folder, enters it, names the folder it is then
// in, looks for it in the listing of the folder above, and in it replaces
// one file by another.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host.h"

int main(int argc, char** argv) {
  host_console_program(true);
  std::printf("data=%s\n", host_user_folder(HostFolder::data).c_str());
  std::printf("config=%s\n", host_user_folder(HostFolder::config).c_str());
  std::printf("pictures=%s\n", host_user_folder(HostFolder::pictures).c_str());
  std::string shelves;
  for (const std::string& folder : host_shelf_folders()) shelves += (shelves.empty() ? "" : ";") + folder;
  std::printf("shelves=%s\n", shelves.c_str());
  if (argc > 1) {
    std::error_code ec;
    std::filesystem::create_directories(host_path(argv[1]), ec);
    std::printf("entered=%d\n", host_change_dir(argv[1]));
    std::printf("current=%s\n", host_utf8(std::filesystem::current_path(ec)).c_str());
    std::vector<std::string> names;
    bool listed =
        host_list_folder("..", names) && std::find(names.begin(), names.end(), argv[1]) != names.end();
    std::printf("listed=%d\n", listed);
    std::ofstream("settings") << "old";
    std::ofstream("settings.new") << "new";
    bool replaced = host_replace_file("settings.new", "settings");
    std::ifstream in("settings");
    std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::printf("replaced=%d %s\n", replaced, now.c_str());
  }
  return 0;
}
