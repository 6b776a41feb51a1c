// The desktop and browser players keep a few keys for themselves (sound,
// screenshots, scaling): the game never sees them there. They are chosen
// among keys that mean nothing to a game anywhere it reads keys, so taking
// them away changes no game: played here, where the headless backend hands
// every key to the game, each only beeps.
#include "platform/outside_keys.h"

#include <gtest/gtest.h>

#include "scenario/scenario.h"

using namespace scenario;

namespace {

const char* const KEYS[] = {"alt-m", "alt--", "alt-=", "alt-p", "alt-s"};
constexpr int KEY_COUNT = int(std::size(KEYS));

// Each of the keys, each followed by a marker wait from first_mark on.
std::string each_key(int first_mark) {
  std::string s;
  for (const char* k : KEYS) s += std::string(k) + " wait " + std::to_string(first_mark++) + " ";
  return s + "\n";
}

void expect_one_beep_each(const Replay& r, int first_mark, const char* where) {
  for (int i = 0; i < KEY_COUNT; ++i)
    EXPECT_EQ(count(before_mark(r.trace, first_mark + i), "tone"), 1u) << KEYS[i] << " " << where;
}

}  // namespace

TEST(OutsideKeys, NameTheirActionsByKeyCode) {
  struct Case {
    uint16_t code;
    outside_keys::Action action;
  };
  const Case cases[] = {
      {0x3200, outside_keys::SOUND_ON_OFF}, {0x8200, outside_keys::VOLUME_DOWN},
      {0x8300, outside_keys::VOLUME_UP},    {0x1900, outside_keys::SCREENSHOT},
      {0x1F00, outside_keys::SCALING},      {0x2D00, outside_keys::NONE},
      {0x3270, outside_keys::NONE},         {0x1F13, outside_keys::NONE},
      {0x0000, outside_keys::NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(outside_keys::action_for(c.code), c.action) << std::hex << c.code;
  EXPECT_EQ(outside_keys::volume_after(outside_keys::VOLUME_UP, 95), 100);
  EXPECT_EQ(outside_keys::volume_after(outside_keys::VOLUME_DOWN, 5), 0);
}

TEST(OutsideKeys, OnlyBeepInTheTitleTheCommandLineAndTheOptionsMenu) {
  Game game("words");
  Player player(game);
  const Replay r = player.play(each_key(1) + "Enter wait 100 snap before\n" + each_key(11) +
                               "snap after Esc wait 101\n" + each_key(21) + "Esc F10 \"y\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expect_one_beep_each(r, 1, "in the title");
  expect_one_beep_each(r, 11, "on the command line");
  expect_one_beep_each(r, 21, "in the options menu");
  EXPECT_EQ(r.snap("after").index, r.snap("before").index) << "the command line took no key";
}

TEST(OutsideKeys, OnlyBeepInAConversation) {
  Game game("dialogs");
  Player player(game);
  const Replay r = player.play("Enter \"talk to wizard\" Enter wait 100\n" + each_key(1) + "F10 \"y\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expect_one_beep_each(r, 1, "in a conversation");
}
