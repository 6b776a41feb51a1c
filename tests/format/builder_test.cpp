/*
 * Builds a game file, argument blocks, dialogs, a font and picture files from plain values and
 * takes the bytes apart again, partly through the format readers and partly at positions written
 * out as numbers. Offsets differ in where they count from: file entries from the start of the
 * file, a command's arguments from the object block, nested arguments from their own block, and a
 * dialog's targets from the dialog that names them.
 */
#include "format/builder.h"

#include <gtest/gtest.h>

#include <set>

#include "format/format.h"

using namespace format;

static ByteView view(const Bytes& b) { return ByteView{b.data(), b.size()}; }

// A read outside the block fails the test but does not stop it: the caller goes on with 0.
static uint16_t u16(const Bytes& b, size_t at) {
  uint16_t v = 0;
  EXPECT_TRUE(read_u16(view(b), at, v)) << "u16 at " << at << " outside " << b.size();
  return v;
}

static uint32_t u32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  EXPECT_TRUE(read_u32(view(b), at, v)) << "u32 at " << at << " outside " << b.size();
  return v;
}

TEST(Builder, GameLayoutReadsBackThroughTheReaders) {
  Game g;
  g.verbs = {{"TAKE", "GET"}, {"PUT\xFEIN"}};
  g.screens = {solid_picture(0, 0, 320, 109, 3), solid_picture(10, 10, 5, 5, 4)};
  Object lamp;
  lamp.scr = 1;
  lamp.flg = FLG_HIDDEN;
  lamp.cdt = 1;
  lamp.block.pictures = {solid_picture(1, 2, 3, 4, 5)};
  lamp.block.condition_picture = {0, 0};
  lamp.block.names = {"LAMP", "OLD LAMP"};
  lamp.block.commands = {{1, 0, 7, {{20, args::text("Taken\n\r")}, {39, {}}}}};
  g.objects = {lamp};
  g.palette[3] = 255;

  Game::Layout l;
  Bytes file = g.bytes(&l);
  EXPECT_EQ(file, g.bytes()) << "the same values must give the same bytes";

  Header h{};
  ASSERT_TRUE(read_header(view(file), h));
  EXPECT_EQ(file[0], 'D');
  EXPECT_EQ(file[1], 'S');
  EXPECT_EQ(h.SCR_NO, 2);
  EXPECT_EQ(h.OBJ_NO, 1);
  EXPECT_EQ(h.OBJ_PTR, l.OBJ_PTR);
  EXPECT_EQ(h.PAL_OFFSET, l.PAL_OFFSET);
  EXPECT_EQ(file[h.PAL_OFFSET + 3], 255);
  const Bytes vocab(file.begin() + h.COMM_OFFSET, file.begin() + h.COMM_OFFSET + h.COMM_SIZE);
  EXPECT_EQ(vocab, vocabulary_bytes(g.verbs));
  // Each word ends in a zero, each verb's group in one more, and 0xFF ends the table: 5 + 4 + 1
  // bytes for the first verb, 7 + 1 for the second and 1 make 19. Without the length the string
  // would stop at its first zero.
  EXPECT_EQ(std::string(vocab.begin(), vocab.end()), std::string("TAKE\0GET\0\0PUT\xFEIN\0\0\xFF", 19));

  FileEntry s1{}, o1{};
  // The entries of the screens come first, then those of the objects. With two screens the first
  // object is the third entry, read here as entry 0 of a view that starts two entries later.
  ASSERT_TRUE(read_file_entry(view(file).from(HEADER_SIZE), 1, s1));
  ASSERT_TRUE(read_file_entry(view(file).from(HEADER_SIZE + 2 * FILE_ENTRY_SIZE), 0, o1));
  PictureHeader ph{};
  ASSERT_TRUE(read_picture_header(view(file).from(s1.offset), ph));
  EXPECT_EQ(ph.x, 10);
  EXPECT_EQ(s1.paragraphs, 3);  // 8 + 25 bytes

  ObjectState st{};
  ASSERT_TRUE(read_object_state(view(file).from(h.OBJ_PTR), 0, st));
  EXPECT_EQ(st.SCR, 1);
  EXPECT_EQ(st.FLG, FLG_HIDDEN);
  EXPECT_EQ(st.CDT, 1);

  const Bytes block(file.begin() + o1.offset, file.begin() + o1.offset + o1.paragraphs * PARAGRAPH);
  ASSERT_EQ(block, lamp.block.bytes());
  EXPECT_EQ(block.size() % PARAGRAPH, 0u);
  EXPECT_EQ(u16(block, OB_MAX_COND), 1);
  EXPECT_EQ(u32(block, OB_SCR_PTR), u32(block, OB_SCR_PTR + 4)) << "shared picture";
  EXPECT_TRUE(picture_fits(view(block).from(u32(block, OB_SCR_PTR))));
  // LAMP takes 5 bytes with its zero and OLD LAMP 9, together 14; one more zero after them ends
  // the list.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[name_list_offset(1)]), 14),
            std::string("LAMP\0OLD LAMP\0", 14));
  EXPECT_EQ(block[name_list_offset(1) + 14], 0);

  size_t list = u32(block, OB_COMM_PTR);
  ASSERT_EQ(u16(block, list), 1);
  // The record's position counts from the list, the argument positions inside it from the block.
  // Its actions start at byte 6 and take 6 bytes each, a 2-byte number and a 4-byte position: 20
  // at 6, 39 at 12, and the 0 at 18 ends them.
  size_t rec = list + u16(block, list + 2);
  EXPECT_EQ(u16(block, rec), 1);
  EXPECT_EQ(u16(block, rec + 4), 7);
  EXPECT_EQ(u16(block, rec + 6), 20);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[u32(block, rec + 8)])), "Taken\n\r");
  EXPECT_EQ(u16(block, rec + 12), 39);
  EXPECT_LT(u32(block, rec + 14), block.size()) << "an empty argument block still names a byte of the block";
  EXPECT_EQ(u16(block, rec + 18), 0);
}

TEST(Builder, ConditionalsNestByAppending) {
  Bytes inner = args::if_cond(2, 3, {{20, args::text("B")}});
  Bytes outer = args::if_flags(1, 8, 0, {{20, args::text("A")}, {30, inner}});
  EXPECT_EQ(u16(outer, 0), 1);
  EXPECT_EQ(u16(outer, 2), 8);
  EXPECT_EQ(u16(outer, 4), 0);
  ASSERT_EQ(u16(outer, 6), 2);
  EXPECT_EQ(u16(outer, 8), 20);
  EXPECT_EQ(outer[u16(outer, 10)], 'A');
  EXPECT_EQ(u16(outer, 12), 30);
  size_t at = u16(outer, 14);
  // The nested block is copied to the end unchanged, which works because its offsets count from
  // its own start.
  EXPECT_EQ(Bytes(outer.begin() + long(at), outer.end()), inner);
  EXPECT_EQ(u16(inner, 4), 1);
  EXPECT_EQ(inner[u16(inner, 8)], 'B');
}

// Walks a dialog block as the dialog procedure reads it.
struct WalkedDialog {
  std::string text;
  std::vector<std::pair<uint16_t, size_t>> records;  // number, argument position
  std::vector<std::string> answers;
  std::vector<size_t> targets;  // absolute positions in the blob
};
static WalkedDialog walk(const Bytes& b, size_t at) {
  WalkedDialog w;
  size_t len = 0;
  EXPECT_TRUE(string_length(view(b), at, len));
  w.text.assign(reinterpret_cast<const char*>(&b[at]), len);
  size_t pos = at + len + 1;
  // A record is 22 bytes: a word that must be greater than k, the number, and 18 bytes for the
  // argument. A zero word ends the list, even as its first word.
  for (uint16_t k = 0; u16(b, pos) > k; ++k, pos += 22) w.records.push_back({u16(b, pos + 2), pos + 4});
  pos += 2;
  unsigned c = b[pos++];
  for (unsigned j = 0; j < c; ++j) {
    EXPECT_TRUE(string_length(view(b), pos, len));
    w.answers.emplace_back(reinterpret_cast<const char*>(&b[pos]), len);
    pos += len + 1;
  }
  // Targets are unsigned offsets from this dialog's start, so a dialog can lead to itself or
  // further on, but not back.
  for (unsigned j = 0; j < c; ++j) w.targets.push_back(at + u16(b, pos + 2 * j));
  return w;
}

TEST(Builder, DialogsShareSubDialogsAndLeadOnlyForward) {
  std::vector<args::Dialog> d(4);
  d[0] = {"Q?\n\r", {{41, args::words({5})}}, {{"yes\n\r", 1}, {"no\n\r", 2}}};
  d[1] = {"Y\n\r", {{20, args::text("a text longer than eighteen bytes\n\r")}}, {{"ok\n\r", 3}}};
  d[2] = {"N\n\r", {}, {{"ok\n\r", 3}, {"again\n\r", 0}}};  // leads back: becomes its own block
  d[3] = {"End\n\r", {}, {}};
  Bytes b = args::dialog(d);
  EXPECT_EQ(b, args::dialog(d));

  WalkedDialog top = walk(b, 0);
  EXPECT_EQ(top.text, "Q?\n\r");
  ASSERT_EQ(top.records.size(), 1u);
  EXPECT_EQ(top.records[0].first, 41);
  EXPECT_EQ(u16(b, top.records[0].second), 5);
  ASSERT_EQ(top.answers, (std::vector<std::string>{"yes\n\r", "no\n\r"}));

  WalkedDialog yes = walk(b, top.targets[0]), no = walk(b, top.targets[1]);
  EXPECT_EQ(yes.text, "Y\n\r");
  EXPECT_EQ(no.text, "N\n\r");
  EXPECT_GT(top.targets[0], 0u);
  EXPECT_EQ(yes.targets[0], no.targets[0]) << "one shared block";
  EXPECT_GT(yes.targets[0], std::max(top.targets[0], top.targets[1]));
  EXPECT_EQ(no.targets[1], top.targets[1]) << "a cycle's edge leads back to its own block";
  EXPECT_EQ(walk(b, yes.targets[0]).text, "End\n\r");

  // The long print is reached through an always-true flag test on object 1.
  ASSERT_EQ(yes.records.size(), 1u);
  // With its zero the text takes 36 bytes and a record has room for 18, so the record holds the
  // test, and the offset at a + 10 leads from a to the text outside it.
  EXPECT_EQ(yes.records[0].first, 32);
  size_t a = yes.records[0].second;
  EXPECT_EQ(u16(b, a), 1);
  EXPECT_EQ(u16(b, a + 2), 0xFFFF);
  EXPECT_EQ(u16(b, a + 4), 0xFFFF);
  EXPECT_EQ(u16(b, a + 6), 1);
  EXPECT_EQ(u16(b, a + 8), 20);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[a + u16(b, a + 10)])),
            "a text longer than eighteen bytes\n\r");
}

TEST(Builder, TestFontGivesEveryCharacterItsOwnGlyph) {
  Bytes f = test_font(15);
  ASSERT_EQ(f.size(), FONT_BYTES);
  std::set<Bytes> seen;
  for (unsigned k = 0; k < 91; ++k) {
    size_t at = k * FONT_SLOT;
    EXPECT_EQ(u16(f, at), 12);
    EXPECT_EQ(u16(f, at + 2), 8);
    // Two words and 12 * 8 = 96 pixel bytes make up the first 100 bytes of a slot. The 91 slots
    // run from the space (32) to z (122).
    Bytes pixels(f.begin() + long(at + 4), f.begin() + long(at + 100));
    for (uint8_t p : pixels) EXPECT_TRUE(p == 0 || p == 15);
    EXPECT_TRUE(seen.insert(pixels).second) << "glyph of " << char(32 + k) << " repeats";
  }
}

TEST(Builder, GfxFilesHaveExactlyTheirSize) {
  Picture p = solid_picture(0, 0, 320, 100, 1);
  Bytes b = gfx_bytes(p, TITLE_GFX_BYTES);
  EXPECT_EQ(b.size(), TITLE_GFX_BYTES);
  EXPECT_TRUE(picture_fits(view(b)));
  // The size asked for decides the length, even for a picture this small.
  EXPECT_EQ(gfx_bytes(solid_picture(0, 0, 10, 10, 1), ENDMSG_GFX_BYTES).size(), ENDMSG_GFX_BYTES);
}
