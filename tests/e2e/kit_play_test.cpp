// The author's loop in a real window: veldrask-kit play on a copy of the
// demo's source, one command, a text changed in the source, and the same
// command in the same window answering with the new text, without the title.
// What the window printed is read from its transcript. A save made in the
// first build, in a folder the author named from where the kit was started,
// is still there after two more builds and the kit's end. And without a
// window, on the title: a build the game cannot read, or a source with a
// mistake, leaves the kit and its game running.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "demo/demo_support.h"
#include "e2e/demo_in_window.h"

using namespace demo_test;

namespace {

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(KitPlay, ASavedChangeShowsInTheRunningGame) {
  const std::string missing = e2e::missing_x_tool();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (scripts/install-deps installs it)";

  TempDir tmp;
  const fs::path game = tmp.path() / "game", scratch = tmp.path() / "tmp", words = tmp.path() / "words.txt";
  fs::create_directories(scratch);
  fs::copy(source_dir / "games" / "demo", game, fs::copy_options::recursive);
  const fs::path source = game / "game.vgs";

  e2e::Child::Environment env = e2e::Desktop::linux_environment(tmp.path());
  env.emplace_back("VELDRASK_TRANSCRIPT", words.string());
  env.emplace_back("TMPDIR", scratch.string());  // the kit's builds, to see them go
  env.emplace_back("VELDRASK_SAVE_DIR", "mysaves");
  const auto saved = [&] {
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(game / "mysaves", ec))
      if (fs::exists(folder.path() / "slot1.sav")) return true;
    return false;
  };
  e2e::Desktop desktop(game, tmp.path(),
                       {std::string(VELDRASK_BIN_DIR) + "/veldrask-kit", "play", "game.vgs"}, env);
  ASSERT_TRUE(desktop.ready() && desktop.find_window("The Keep of Veldrask")) << desktop.log();
  e2e::start_game(desktop, tmp.path());

  const std::string before = "Cold stone, damp straw, old bones.", after = "Cold stone, wet moss, old bones.";
  desktop.keys("type --delay 40 'search cell'");
  desktop.keys("key Return");
  ASSERT_TRUE(e2e::until([&] { return read_file(words).find("stone in the wall") != std::string::npos; }))
      << read_file(words) << desktop.log();
  desktop.keys("key F7");
  desktop.keys("type 1");  // waits in the queue while the slots open
  ASSERT_TRUE(e2e::until(saved)) << desktop.log();

  const auto change = [&](const std::string& from, const std::string& to, size_t builds) {
    std::string text = read_file(source);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    std::ofstream(source, std::ios::binary) << text;
    ASSERT_TRUE(e2e::until([&] { return count_of(desktop.output(), "goes on where it was") == builds; }))
        << desktop.log();
  };
  change(before, after, 1);

  desktop.keys("type --delay 40 'search cell'");
  desktop.keys("key Return");
  ASSERT_TRUE(e2e::until([&] { return read_file(words).find("wet moss") != std::string::npos; }))
      << read_file(words) << desktop.log();
  EXPECT_EQ(count_of(read_file(words), "LOAD GAME"), 1u) << "the title came again";
  change("wet moss", "dry moss", 2);

  desktop.keys("key F10");
  desktop.keys("key y");  // waits in the queue while the confirmation opens
  EXPECT_EQ(desktop.wait_exit(), 0) << desktop.log();
  EXPECT_TRUE(fs::is_empty(scratch)) << "the builds were left behind";
  EXPECT_TRUE(saved()) << "the save went with a build";
}

// The game waits on its title, drawn into memory (SDL's offscreen driver),
// and is handed builds without a key pressed: one put in place by hand
// without its title picture, then a good one from the kit.
TEST(KitPlay, ABuildThatCannotBeReadLeavesTheKitAndItsGameRunning) {
  TempDir tmp;
  const fs::path game = tmp.path() / "game", scratch = tmp.path() / "tmp", log = tmp.path() / "kit.log",
                 words = tmp.path() / "words.txt";
  fs::create_directories(scratch);
  fs::copy(source_dir / "games" / "demo", game, fs::copy_options::recursive);
  const fs::path source = game / "game.vgs";

  e2e::Child::Environment env = e2e::Desktop::linux_environment(tmp.path());
  env.emplace_back("SDL_VIDEODRIVER", "offscreen");
  env.emplace_back("VELDRASK_TRANSCRIPT", words.string());
  env.emplace_back("TMPDIR", scratch.string());
  {
    e2e::Child kit({std::string(VELDRASK_BIN_DIR) + "/veldrask-kit", "play", "game.vgs"}, game, log, env);
    ASSERT_TRUE(kit.started());
    // A game that ended says no more: the wait stops with it.
    auto shows = [&](const fs::path& file, const std::string& what) {
      e2e::until([&] { return read_file(file).find(what) != std::string::npos || !kit.running(); });
      return read_file(file).find(what) != std::string::npos;
    };
    // On the title the game watches the kit's marker.
    ASSERT_TRUE(shows(words, "LOAD GAME")) << kit.ending() << "\n" << read_file(log);

    fs::path builds;
    for (const auto& entry : fs::directory_iterator(scratch)) builds = entry.path();
    const fs::path bad = tmp.path() / "bad";
    fs::copy(builds / "build-1", bad);
    fs::remove(bad / "begin.gfx");
    std::ofstream(builds / "newest.next", std::ios::binary) << bad.string() << "\n";
    fs::rename(builds / "newest.next", builds / "newest");
    EXPECT_TRUE(shows(log, "(begin.gfx: cannot be opened): the game goes on as it was"))
        << kit.ending() << "\n"
        << read_file(log);

    // Saved as an editor that replaces the file does, so that the kit never
    // meets it half written.
    auto save = [&](const std::string& content) {
      const fs::path next = source.string() + ".next";
      std::ofstream(next, std::ios::binary) << content;
      fs::rename(next, source);
    };
    std::string text = read_file(source);
    const size_t at = text.find("damp straw");
    ASSERT_NE(at, std::string::npos);
    save(text.replace(at, 10, "wet straw!"));
    EXPECT_TRUE(shows(log, "new build taken, on its title")) << kit.ending() << "\n" << read_file(log);
    EXPECT_TRUE(kit.running()) << kit.ending() << "\n" << read_file(log);

    // A quote dropped from line 124 turns every later quote round: the kit
    // says so in one error and plays on.
    const size_t before = read_file(log).size();
    text = read_file(source);
    size_t line_124 = 0;
    for (int line = 1; line < 124; ++line) line_124 = text.find('\n', line_124) + 1;
    save(text.erase(text.find('"', line_124), 1));
    ASSERT_TRUE(shows(log, "not built; the game plays on as it was")) << kit.ending() << "\n"
                                                                      << read_file(log);
    const std::string said = read_file(log).substr(before);
    EXPECT_EQ(count_of(said, ": error:"), 1u) << said;
    EXPECT_NE(said.find("game.vgs:124:11: error: expected the text to print, found 'A'\n"), std::string::npos)
        << said;
    EXPECT_TRUE(kit.running()) << kit.ending() << "\n" << read_file(log);
  }
  EXPECT_TRUE(fs::is_empty(scratch)) << "the builds were left behind";
}

// A picture written in two pieces, with a pause between them shorter than
// the kit waits for the files to be still, is built once, whole: the half
// of it is never read as a PNG.
TEST(KitPlay, APictureHalfWrittenIsNotBuilt) {
  TempDir tmp;
  const fs::path game = tmp.path() / "game", scratch = tmp.path() / "tmp", log = tmp.path() / "kit.log",
                 words = tmp.path() / "words.txt";
  fs::create_directories(scratch);
  fs::copy(source_dir / "games" / "demo", game, fs::copy_options::recursive);

  e2e::Child::Environment env = e2e::Desktop::linux_environment(tmp.path());
  env.emplace_back("SDL_VIDEODRIVER", "offscreen");
  env.emplace_back("VELDRASK_TRANSCRIPT", words.string());
  env.emplace_back("TMPDIR", scratch.string());
  {
    e2e::Child kit({std::string(VELDRASK_BIN_DIR) + "/veldrask-kit", "play", "game.vgs"}, game, log, env);
    ASSERT_TRUE(kit.started());
    auto shows = [&](const fs::path& file, const std::string& what) {
      e2e::until([&] { return read_file(file).find(what) != std::string::npos || !kit.running(); });
      return read_file(file).find(what) != std::string::npos;
    };
    ASSERT_TRUE(shows(words, "LOAD GAME")) << kit.ending() << "\n" << read_file(log);

    const fs::path picture = game / "art" / "cell.png";
    const std::string bytes = read_file(picture);
    {
      std::ofstream out(picture, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), std::streamsize(bytes.size() / 2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    std::ofstream(picture, std::ios::binary | std::ios::app)
        .write(bytes.data() + bytes.size() / 2, std::streamsize(bytes.size() - bytes.size() / 2));
    EXPECT_TRUE(shows(log, "new build taken, on its title")) << kit.ending() << "\n" << read_file(log);
    EXPECT_EQ(read_file(log).find("not a readable PNG"), std::string::npos) << read_file(log);
    EXPECT_TRUE(kit.running()) << kit.ending() << "\n" << read_file(log);
  }
  EXPECT_TRUE(fs::is_empty(scratch)) << "the builds were left behind";
}

}  // namespace
