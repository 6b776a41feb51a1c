// Inputs that once broke the kit's readers: each is refused with a message or
// read into something the rest of the kit can use, and never reaches
// undefined behaviour (the sanitized suite would report it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "art.h"
#include "compile.h"
#include "diag.h"
#include "format/builder.h"
#include "kit.h"
#include "letters.h"
#include "support/game_dir.h"

namespace {

std::string compile_messages(const std::string& source) {
  kit::Diagnostics d;
  kit::GameFiles f;
  kit::compile_text("t.vgs", source, ".", d, f);
  return d.text();
}

std::string bdf_failure(const std::string& text) {
  try {
    kit::parse_bdf(text, "f.bdf");
  } catch (const kit::Failure& f) {
    return f.message;
  }
  return "";
}

// A CHAR.DAT whose letters are all 8 x 12 with ink in their first row,
// except the given slots.
struct Letter {
  int slot;
  uint16_t rows, width;
};
format::Bytes letters_with(std::initializer_list<Letter> odd) {
  format::Bytes dat = format::test_font();
  for (const Letter& l : odd) {
    size_t at = size_t(l.slot) * format::FONT_SLOT;
    format::put_u16(dat, at, l.rows);
    format::put_u16(dat, at + 2, l.width);
  }
  return dat;
}

}  // namespace

TEST(KitInputs, NumbersBeyondAnyFieldAreRefusedWhateverTheirLength) {
  const std::string game =
      "verb look \"LOOK\"\nscreen hall none\nobject lamp {\n  name \"LAMP\"\n  on look { delay ";
  for (const std::string number : {"99999999999999999999999", "0x123456789ABCDEF0123456789", "4294967296"}) {
    EXPECT_NE(compile_messages(game + number + " }\n}\n").find("t.vgs:5:19: error: number too large"),
              std::string::npos)
        << number;
  }
}

TEST(KitInputs, RawWordWithAnEmptyPartIsCompiledNotMisread) {
  // Both parts of this two-part word are empty; only the spelling warnings look at them.
  std::string messages =
      compile_messages("verb odd raw \"\\xFE\"\nscreen hall none\nobject lamp { name \"LAMP\" }\n");
  EXPECT_EQ(messages.find("error"), std::string::npos) << messages;
}

TEST(KitInputs, BdfThatRedefinesItsCellOrPlacesLettersFarOffIsRefused) {
  const std::string head = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 12 0 0\n";
  const std::string letter = "STARTCHAR a\nENCODING 65\nBBX 8 1 0 11\nBITMAP\nFF\nENDCHAR\n";
  EXPECT_EQ(bdf_failure(head + letter + "FONTBOUNDINGBOX 6 12 0 0\n" + letter),
            "f.bdf:9: a second FONTBOUNDINGBOX");
  EXPECT_EQ(
      bdf_failure(head + "STARTCHAR a\nENCODING 65\nBBX 8 1 2147483647 -2147483648\nBITMAP\nFF\nENDCHAR\n"),
      "f.bdf:8: letter 65 has pixels outside the font's bounding box");
  EXPECT_EQ(bdf_failure("STARTFONT 2.1\nFONTBOUNDINGBOX 8 12 -2147483648 2147483647\n" + letter),
            "f.bdf:8: letter 65 has pixels outside the font's bounding box");
}

// A letter without pixels may claim any width; letters of different sizes may
// not pad to a cell larger than a letter can be. Either way dump writes a
// letter set that build takes back.
TEST(KitInputs, CharDatWithOddLetterSizesDumpsToALetterSetThatBuilds) {
  struct Case {
    const char* name;
    format::Bytes dat;
    int width, rows;
  } cases[] = {
      {"a letter 0 rows high and 65535 wide", letters_with({{33, 0, 65535}}), 8, 12},
      {"a letter 65535 rows high and 0 wide", letters_with({{33, 65535, 0}}), 8, 12},
      {"letters 12 wide and 8 high among 8 x 12", letters_with({{33, 8, 12}, {34, 8, 12}}), 8, 12},
  };
  for (const Case& c : cases) {
    kit::DecodedLetters decoded = kit::decode_char_dat(c.dat);
    EXPECT_EQ(decoded.set.cell_width, c.width) << c.name;
    EXPECT_EQ(decoded.set.cell_rows, c.rows) << c.name;

    test_support::GameDir in, out;
    test_support::GameFiles files;
    files.game.verbs = {{"LOOK"}};
    files.game.screens = {format::solid_picture(0, 0, 8, 8, 1)};
    files.game.objects.resize(1);
    files.game.objects[0].block.names = {"LAMP"};
    files.font = c.dat;
    in.write_all(files);
    std::ostringstream err;
    ASSERT_EQ(kit::run_dump(in.path().string(), out.path().string(), err), 0) << c.name << err.str();
    kit::Diagnostics diags;
    kit::GameFiles rebuilt;
    EXPECT_TRUE(kit::compile_file((out.path() / "game.vgs").string(), diags, rebuilt))
        << c.name << diags.text();
  }
}

// A conditional's nested offsets are 16 bits: a body beyond them would be
// laid out with offsets cut short and run the middle of a text as a
// procedure. The compiler refuses it.
TEST(KitInputs, IfStatementBeyondItsSixteenBitOffsetsIsRefused) {
  const std::string body = "print raw \"" + std::string(70000, 'B') + "\" print \"second\"";
  const std::string source =
      "verb look \"LOOK\"\nscreen hall none\nobject lamp {\n  name \"LAMP\"\n"
      "  condition off none\n  on look { if lamp is off { " +
      body + " } }\n}\n";
  EXPECT_NE(
      compile_messages(source).find(
          "t.vgs:6:13: error: the if statement holds more than 64 KB; move some of it to another command"),
      std::string::npos);
  // Just inside: the last nested procedure starts within 64 KB.
  const std::string fits = "print raw \"" + std::string(65000, 'B') + "\" print \"second\"";
  EXPECT_EQ(compile_messages("verb look \"LOOK\"\nscreen hall none\nobject lamp {\n  name \"LAMP\"\n"
                             "  condition off none\n  on look { if lamp is off { " +
                             fits + " } }\n}\n")
                .find("64 KB"),
            std::string::npos);
}

TEST(KitInputs, PaletteComponentsTooLargeForAnyNumberAreRefused) {
  test_support::GameDir dir;
  const std::string text = "GIMP Palette\n0 0 0\n99999999999999999999999 0 0\n";
  dir.write("p.gpl", format::Bytes(text.begin(), text.end()));
  const std::string path = (dir.path() / "p.gpl").string();
  try {
    kit::read_gpl(path);
    ADD_FAILURE() << "read";
  } catch (const kit::Failure& f) {
    EXPECT_EQ(f.message, path + ":3: expected three colour components");
  }
}

// The parser recurses once per level of blocks, dialogs and parentheses:
// a hundred thousand levels once overflowed its stack. Past 200 it stops
// with one error.
TEST(KitInputs, NestingBeyondTwoHundredLevelsIsOneErrorNotAStackOverflow) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string head =
      "verb look \"LOOK\"\nscreen hall none\nobject lamp {\n  name \"LAMP\"\n  condition off none\n";
  const int n = 100000;
  const std::string sources[] = {
      head + "  on look { " + repeat("if lamp is off { ", n) + repeat("}", n) + " }\n}\n",
      head + "  on look { if lamp is off { } " + repeat("else if lamp is off { } ", n) + "}\n}\n",
      head + "  on look { dialog { text \"x\" " + repeat("answer \"a\" { text \"y\" ", n) + repeat("}", n) +
          " } }\n}\n",
      head + "  flags " + repeat("(", n) + "1" + repeat(")", n) + "\n}\n",
      head + "  flags " + repeat("~", n) + "1\n}\n",
  };
  for (const std::string& source : sources) {
    const std::string messages = compile_messages(source);
    EXPECT_NE(messages.find("error: nested more than 200 levels deep; the rest of the file is not read"),
              std::string::npos)
        << messages.substr(0, 300);
    EXPECT_EQ(messages.find("nested more than", messages.find("nested more than") + 1), std::string::npos);
  }
  // 150 levels are read and compiled.
  EXPECT_EQ(compile_messages(head + "  on look { " + repeat("if lamp is off { ", 150) + repeat("}", 150) +
                             " }\n}\n")
                .find("error"),
            std::string::npos);
}
