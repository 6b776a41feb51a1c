// The user's folders on Linux: the XDG variables where they are usable,
// the conventional folders under HOME where not, and the pictures folder
// from user-dirs.dirs.
#include "platform/host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "support/temp_dir.h"

namespace {

// Sets or clears environment variables for one test, and puts them back.
class Environment {
 public:
  void set(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      it->second ? setenv(it->first, it->second->c_str(), 1) : unsetenv(it->first);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(HostFolders, FollowTheXdgVariablesOrFallBackUnderHome) {
  test_support::TempDir home("veldrask-host");
  const std::string h = home.path().string();
  struct Case {
    const char* what;
    std::optional<std::string> data_home, config_home;
    std::string data, config;
  } cases[] = {
      {"unset", std::nullopt, std::nullopt, h + "/.local/share/veldrask", h + "/.config/veldrask"},
      {"absolute", "/srv/data", "/srv/config", "/srv/data/veldrask", "/srv/config/veldrask"},
      // not absolute: the conventions say to ignore it
      {"relative", "data", "config", h + "/.local/share/veldrask", h + "/.config/veldrask"},
      {"empty", "", "", h + "/.local/share/veldrask", h + "/.config/veldrask"},
  };
  for (const Case& c : cases) {
    Environment env;
    env.set("HOME", h);
    env.set("XDG_DATA_HOME", c.data_home);
    env.set("XDG_CONFIG_HOME", c.config_home);
    EXPECT_EQ(host_user_folder(HostFolder::data), c.data) << c.what;
    EXPECT_EQ(host_user_folder(HostFolder::config), c.config) << c.what;
  }
}

// How user-dirs.dirs is read is host_xdg's (settings_test); here: which
// file is read, and that a desktop without one names no pictures folder.
TEST(HostFolders, PicturesComeFromUserDirsInTheConfigFolder) {
  test_support::TempDir home("veldrask-host");
  const std::string h = home.path().string();
  Environment env;
  env.set("HOME", h);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(host_user_folder(HostFolder::pictures), "");
  std::filesystem::create_directories(home.path() / ".config");
  std::ofstream(home.path() / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(host_user_folder(HostFolder::pictures), h + "/Bilder");
  std::filesystem::create_directories(home.path() / "elsewhere");
  std::ofstream(home.path() / "elsewhere/user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/Fotos\"\n";
  env.set("XDG_CONFIG_HOME", h + "/elsewhere");
  EXPECT_EQ(host_user_folder(HostFolder::pictures), "/srv/Fotos");
}

TEST(HostFolders, NoneWithoutAHome) {
  Environment env;
  env.set("HOME", std::nullopt);
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(host_user_folder(HostFolder::data), "");
  EXPECT_EQ(host_user_folder(HostFolder::config), "");
  EXPECT_EQ(host_user_folder(HostFolder::pictures), "");
}

}  // namespace
