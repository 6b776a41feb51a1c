// The key script played in-process on the headless backend: when its items
// act, and how the replay ends when they run out.
#include "script_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "support/files.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ScriptPlayer : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
  void TearDown() override { headless::reset(); }

  void play(const std::string& script) {
    std::vector<key_script::Item> items;
    std::string error;
    ASSERT_TRUE(key_script::parse(script, "s.keys", items, error)) << error;
    script_player::start(std::move(items), snaps.string(), nullptr);
  }

  // The screen now, as a snapshot of it would be.
  std::string screen_now() {
    const std::string path = (tmp.path() / "now.png").string();
    EXPECT_TRUE(headless::write_snapshot(path));
    return test_support::read_file(path);
  }

  const test_support::TempDir tmp;
  const fs::path snaps = tmp.path();
};

TEST_F(ScriptPlayer, SnapsAndWaitsActWhenTheGameReadsAKey) {
  play("snap before wait 500 F1");
  video_memory()[0] = 2;  // drawn after the script was set, before the read
  const std::string screen = screen_now();
  EXPECT_EQ(read_key(), key::F1);
  EXPECT_DOUBLE_EQ(headless::now_ms(), 600);
  EXPECT_EQ(test_support::read_file(snaps / "before.png"), screen);
}

// A reload the game can take reaches it before the items after it act: the
// snapshot after the reload shows what the game drew for it.
TEST_F(ScriptPlayer, AReloadComesBeforeTheItemsAfterIt) {
  const test_support::TempDir build;
  const test_support::InDir here(tmp.path());
  play("reload \"" + build.path().string() + "\" snap after F1");
  take_reloads(true);
  EXPECT_EQ(read_key(), key::RELOAD);
  EXPECT_TRUE(fs::equivalent(fs::current_path(), build.path()));
  EXPECT_FALSE(fs::exists(snaps / "after.png"));
  take_reloads(false);
  EXPECT_EQ(read_key(), key::F1);
  EXPECT_TRUE(fs::exists(snaps / "after.png"));
}

using ScriptPlayerDeathTest = ScriptPlayer;

TEST_F(ScriptPlayerDeathTest, RunningOutOfKeysSnapsFinalAndExitsWith3) {
  EXPECT_EXIT(
      {
        play("Enter");
        read_key();
        read_key();
      },
      ::testing::ExitedWithCode(headless::OUT_OF_KEYS), "");
  EXPECT_TRUE(fs::exists(snaps / "final.png"));
}

}  // namespace
