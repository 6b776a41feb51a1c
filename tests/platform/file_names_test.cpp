#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FileNames, TheExactNameElseTheFirstNamesakeInByteOrder) {
  struct Case {
    std::vector<std::string> folder;
    const char* wanted;
    const char* chosen;  // null: none
  } cases[] = {
      {{"game.dat", "GAME.DAT"}, "GAME.DAT", "GAME.DAT"},
      {{"begin.gfx", "BEGIN.GFX"}, "begin.gfx", "begin.gfx"},
      {{"game.dat", "Game.Dat", "gAME.dAT"}, "GAME.DAT", "Game.Dat"},
      {{"GAME.DA", "GAME.DATA", "GAME_DAT", "GAME.DAT "}, "GAME.DAT", nullptr},
      {{}, "GAME.DAT", nullptr},
      // Only ASCII letters fold: '[' and '{', or Latin-1's A and a with an
      // accent, are as far apart as a letter's two cases but are no such pair.
      {{"end[1].gfx"}, "END{1}.GFX", nullptr},
      {{"\xC1ND.gfx"}, "\xE1nd.gfx", nullptr},
      {{"\xC3\x81ND.gfx"}, "\xC3\xA1nd.gfx", nullptr},  // the same letters in UTF-8
      {{"\xC3\xA9nd.GFX"}, "\xC3\xA9nd.gfx", "\xC3\xA9nd.GFX"},
  };
  for (const Case& c : cases) {
    const std::string* chosen = file_names::choose(c.folder, c.wanted);
    if (c.chosen) {
      ASSERT_NE(chosen, nullptr) << c.wanted;
      EXPECT_EQ(*chosen, c.chosen);
    } else {
      EXPECT_EQ(chosen, nullptr) << c.wanted << " -> " << *chosen;
    }
  }
}

}  // namespace
