// A game file on the desktop, as `make install` leaves it: the type database
// and the applications' cache of a throwaway data folder built with the
// installed type and desktop entry, and asked, as a file manager asks, what
// a game file is, what opens it, and for its thumbnail.
#include <gtest/gtest.h>

#include "art.h"
#include "demo/demo_support.h"
#include "e2e/entry_file.h"
#include "format/package.h"

using namespace demo_test;
using e2e::first_line;
using e2e::value_of;
using test_support::installed;

namespace {

// Every %code in exec replaced by its word, as the file manager does.
std::string expanded(std::string exec, const std::vector<std::pair<std::string, std::string>>& codes) {
  for (const auto& [code, word] : codes)
    for (size_t at = 0; (at = exec.find(code, at)) != std::string::npos; at += word.size())
      exec.replace(at, code.size(), word);
  return exec;
}

}  // namespace

TEST(FileType, AGameFileIsItsOwnTypeOpenedByTheGameAndShownByItsCover) {
  for (const char* tool : {"xdg-mime", "mimetype", "update-mime-database", "update-desktop-database"})
    if (!installed(tool)) GTEST_SKIP() << tool << " missing (scripts/install-deps installs it)";
  TempDir tmp;
  const fs::path root = tmp.path() / "root", data = root / "share";
  Result r = run("cmake --install " + quoted(bin_dir.parent_path()) + " --prefix " + quoted(root));
  ASSERT_EQ(r.status, 0) << r.output;
  // Only the throwaway folders and the system's own types (zip's among them),
  // and no desktop's own way of asking.
  const std::string env =
      "env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION "
      "-u GNOME_DESKTOP_SESSION_ID XDG_DATA_HOME=" +
      quoted(data) + " XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME=" + quoted(tmp.path() / "config") +
      " XDG_CONFIG_DIRS=" + quoted(tmp.path() / "config") + " ";
  r = run(env + "update-mime-database " + quoted(data / "mime"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "") << "the type's XML is not clean";
  r = run(env + "update-desktop-database " + quoted(data / "applications"));
  ASSERT_EQ(r.status, 0) << r.output;

  // A real game file, a zip that would otherwise be taken for one.
  std::vector<format::PackageFile> files;
  for (const auto& e : fs::directory_iterator(demo_dir))
    files.push_back({e.path().filename().string(), read_bytes(e.path())});
  std::vector<uint8_t> zip;
  std::string error;
  ASSERT_TRUE(format::write_package(files, zip, error)) << error;
  const fs::path game = tmp.path() / "The Keep.veldrask";
  write_file(game, zip);

  r = run(env + "xdg-mime query filetype " + quoted(game));
  EXPECT_EQ(first_line(r.output), "application/x-veldrask-game") << r.output;
  r = run(env + "xdg-mime query default application/x-veldrask-game");
  EXPECT_EQ(first_line(r.output), "veldrask.desktop") << r.output;
  const std::string entry = read_file(data / "applications/veldrask.desktop");
  EXPECT_EQ(value_of(entry, "Exec"), (root / "bin/veldrask").string() + " %f") << entry;

  // The thumbnailer's own command line, its program found on the PATH.
  const std::string thumbnailer = read_file(data / "thumbnailers/veldrask.thumbnailer");
  EXPECT_EQ(value_of(thumbnailer, "MimeType"), "application/x-veldrask-game;") << thumbnailer;
  for (const int size : {128, 512}) {
    const fs::path out = tmp.path() / ("thumb" + std::to_string(size) + ".png");
    const std::string command =
        expanded(value_of(thumbnailer, "Exec"),
                 {{"%i", quoted(game)}, {"%o", quoted(out)}, {"%s", std::to_string(size)}});
    r = run("PATH=" + quoted(root / "bin") + ":\"$PATH\" " + command);
    ASSERT_EQ(r.status, 0) << command << "\n" << r.output;
    const kit::Image thumb = kit::read_png(out.string());
    EXPECT_EQ(thumb.width, uint32_t(size)) << command;
    EXPECT_EQ(thumb.height, uint32_t(size) * 200 / 320) << "the title screen's proportion";
  }
}
