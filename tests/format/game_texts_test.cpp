// How GAME.TXT's lines become rows: what a hand-written file may look like
// and what the engine then holds. (Refused files: tests/scenario/texts_test.)
#include "format/game_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace format;

namespace {

// The file read with 3 screens; every text set, as "name=[row|row]".
std::string read(const std::string& file) {
  static GameTexts t;
  std::vector<char> arena(text_arena_bytes(file.size()));
  std::string error;
  auto sink = [](void* context, unsigned line, const char* message) {
    *static_cast<std::string*>(context) = std::to_string(line) + ": " + message;
    return false;
  };
  if (!read_game_texts(ByteView{reinterpret_cast<const uint8_t*>(file.data()), file.size()}, 3, t,
                       arena.data(), arena.size(), sink, &error))
    return "error " + error;
  std::string out;
  auto rows = [&](const char* name, const Rows& r) {
    out += std::string(out.empty() ? "" : " ") + name + "=[";
    for (unsigned i = 0; i < r.count; ++i) {
      std::string row = text_row(t, r, i);
      for (char& c : row)
        if (c == LINE_MARK) c = '@';
      out += (i ? "|" : "") + row;
    }
    out += "]";
  };
  for (unsigned k = 0; k < TEXT_KINDS; ++k)
    if (t.text[k].count) rows(TEXT_NAMES[k], t.text[k]);
  for (unsigned k = 0; k < REPLY_KINDS; ++k)
    for (unsigned i = 0; i < t.replies[k]; ++i) rows(REPLY_NAMES[k], t.reply[k][i]);
  for (unsigned i = 0; i < t.screen_texts; ++i)
    rows(("enter " + std::to_string(t.screen_text[i].screen)).c_str(), t.screen_text[i].rows);
  for (unsigned i = 0; i < END_MESSAGE_PICTURES; ++i)
    if (t.end_text[i].count) rows(("end " + std::to_string(i + 1)).c_str(), t.end_text[i]);
  for (unsigned i = 0; i < t.aliases; ++i) {
    const Alias& a = t.alias[i];
    out += std::string(" alias [") + (t.arena + a.from) + "]=[" +
           (a.key ? std::string("{") + ALIAS_KEY_NAMES[a.key - 1] + "}" : std::string(t.arena + a.to)) + "]";
  }
  if (t.drop_full_stop) out += " drop_full_stop";
  return out;
}

}  // namespace

TEST(GameTexts, LinesBecomeRows) {
  struct Case {
    const char* file;
    const char* texts;
  } cases[] = {
      // one space after ':' and '|' is skipped, trailing blanks never count
      {"title:    X  \n", "title=[   X]"},
      {"victory:A| B |  C\n", "victory=[A|B| C]"},
      // '|' lines continue the text above, however they are indented; a
      // blank line or a comment ends it
      {"intro: a\n\t  |  b\n|\n", "intro=[a| b|]"},
      {"victory:\n       |\n       | END\n", "victory=[||END]"},
      {"# the words\r\n\r\nnag: Stop.\r\n   # a comment\r\n", "nag=[Stop.]"},
      // replies of a group in order; {line} only where a line is quoted
      {"refusal: You cannot {line} here.\nrefusal: {line}{line}\n",
       "refusal=[You cannot @ here.] refusal=[@@]"},
      {"enter 2: Two\nenter 0: Zero\n", "enter 2=[Two] enter 0=[Zero]"},
      {"window: A {game} ~ title\n", "window=[A {game} ~ title]"},
      // the end pictures' words by their numbers from 1, beside entry texts
      {"end 5: REST| IN PEACE\nend 1:\ncredits: By me\n", "credits=[By me] end 1=[] end 5=[REST|IN PEACE]"},
      // aliases are normalised as a typed line; keys in any case
      {"alias:  l  =  look   around \nalias: i={f5}\nalias: Q = {ESC}\n",
       " alias [L ]=[LOOK AROUND ] alias [I ]=[{F5}] alias [Q ]=[{Esc}]"},
      {"drop_full_stop: no\ndrop_full_stop: yes\n", " drop_full_stop"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.file), c.texts) << c.file;
}

// The engine stops at the first rule broken; the kit reads on and reports
// each one.
TEST(GameTexts, EveryBrokenRuleIsToldWithItsLine) {
  const std::string file = "titel: x\ntitle: A|B\nnag: fine\nenter 7: x\n";
  GameTexts t{};
  std::vector<char> arena(text_arena_bytes(file.size()));
  std::vector<unsigned> lines;
  auto sink = [](void* context, unsigned line, const char*) {
    static_cast<std::vector<unsigned>*>(context)->push_back(line);
    return true;
  };
  EXPECT_FALSE(read_game_texts(ByteView{reinterpret_cast<const uint8_t*>(file.data()), file.size()}, 3, t,
                               arena.data(), arena.size(), sink, &lines));
  EXPECT_EQ(lines, (std::vector<unsigned>{1, 2, 4}));
}
