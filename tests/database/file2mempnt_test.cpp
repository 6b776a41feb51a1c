// What file2mempnt lets through and what it stops, with the message it stops
// with. The game's own four messages keep their numbers and their order; the
// other checks guard every read that would leave a block.
#include <functional>

#include "fixture.h"

namespace {

std::string literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Only the stop message, then back in text mode.
std::string stops_with(const std::string& message) { return "^" + literal(message) + "\\[mode 3\\]$"; }

Bytes block_of(const Object& o) { return o.raw_block ? *o.raw_block : o.block.bytes(); }
uint32_t u32_at(const Bytes& b, size_t at) {
  uint32_t v = 0;
  format::read_u32(format::ByteView{b.data(), b.size()}, at, v);
  return v;
}
uint16_t u16_at(const Bytes& b, size_t at) {
  uint16_t v = 0;
  format::read_u16(format::ByteView{b.data(), b.size()}, at, v);
  return v;
}
// Where a block built by the builder keeps command i's first procedure entry.
size_t entry_of(const Bytes& b, size_t command, size_t proc) {
  size_t list = u32_at(b, format::OB_COMM_PTR);
  return list + u16_at(b, list + 2 + 2 * command) + format::COMMAND_RECORD_HEADER + 6 * proc;
}

// One object on screen 0 with a command; given a size, its block is at least
// that large and ends in at least 16 zero bytes.
Object plain(size_t at_least = 0) {
  Object o = object_at(0, 0, 0, 0, 9);
  o.block.commands = {{1, 0, 0, {{20, format::args::text("Hello\n\r")}}}};
  if (at_least > 0) {
    Bytes b = o.block.bytes();
    b.resize(std::max(b.size() + 16, (at_least + 15) / 16 * 16), 0);
    o.raw_block = b;
  }
  return o;
}

// Rewrites a field of object k's block.
using Spoil = std::function<void(Bytes&)>;
Game with(Object o, const Spoil& spoil = nullptr, size_t objects_before = 0) {
  Game g = small_game();
  g.objects.clear();
  for (size_t i = 0; i < objects_before; ++i) g.objects.push_back(object_at(0, 0, 0, 0, 5));
  if (spoil) {
    Bytes b = block_of(o);
    spoil(b);
    o.raw_block = b;
  }
  g.objects.push_back(o);
  return g;
}

Spoil set32(std::function<size_t(const Bytes&)> where, std::function<uint32_t(const Bytes&)> value) {
  return [=](Bytes& b) { format::put_u32(b, where(b), value(b)); };
}
auto at(size_t offset) {
  return [=](const Bytes&) { return offset; };
}
auto size_minus(uint32_t n) {
  return [=](const Bytes& b) { return uint32_t(b.size()) - n; };
}
auto value(uint32_t v) {
  return [=](const Bytes&) { return v; };
}
auto argument_of(size_t command, size_t proc) {
  return [=](const Bytes& b) { return entry_of(b, command, proc) + 2; };
}

// A block put together by hand, size a whole number of paragraphs.
Object raw(std::initializer_list<std::pair<size_t, uint32_t>> u16s, size_t size, uint8_t fill = 0) {
  Object o = object_at(0, 0, 0, 0, 9);
  Bytes b(size, fill);
  for (auto [offset, v] : u16s) format::put_u16(b, offset, uint16_t(v));
  o.raw_block = b;
  return o;
}

struct StopCase {
  const char* name;
  std::function<Game()> game;
  std::string message;  // empty: loads
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

Object two_conditions() {
  Object o = plain();
  o.block.pictures.push_back(solid_picture(0, 0, 2, 2, 3));
  o.block.condition_picture = {0, 1};
  return o;
}

Object with_procs(std::vector<Proc> procs) {
  Object o = plain();
  o.block.commands[0].procs = std::move(procs);
  return o;
}

const StopCase cases[] = {
    {"Loads", [] { return with(plain()); }, ""},
    {"Procedure43",
     [] {
       return with(with_procs({{20, format::args::text("x")}, {43, {}}}), nullptr, 4);
     },
     "COMM_NO too large for object 5, command 0, proc 1\n"},
    {"Procedure42",
     [] {
       return with(with_procs({{42, {}}}));
     },
     ""},
    {"CommPtrIsTheSize", [] { return with(plain(), set32(at(2), size_minus(0))); },
     "COMM_PTR too long for object 1\n"},
    // Passes the size test, but a command list needs room for its count.
    {"CommPtrIsTheLastByte", [] { return with(plain(), set32(at(2), size_minus(1))); },
     "Data file error: object 1: command list runs past the end of its block\n"},
    {"CommPtrOnTheLastTwoBytes", [] { return with(plain(48), set32(at(2), size_minus(2))); }, ""},
    {"CommPtrIsTheSizeOfABigBlock", [] { return with(plain(70000), set32(at(2), size_minus(0))); },
     "COMM_PTR too long for object 1\n"},
    {"CommPtrAt64KOfABigBlock", [] { return with(plain(70000), set32(at(2), value(65536))); }, ""},
    {"ScrPtrIsTheSize", [] { return with(two_conditions(), set32(at(10), size_minus(0))); },
     "SCR_PTR too long for object 1, Condition 1\n"},
    {"ScrPtrIsTheLastByte", [] { return with(two_conditions(), set32(at(10), size_minus(1))); },
     "Data file error: object 1, condition 1: picture runs past the end of its block\n"},
    {"ArgumentAt32767", [] { return with(plain(33000), set32(argument_of(0, 0), value(32767))); }, ""},
    {"ArgumentAt32768", [] { return with(plain(33000), set32(argument_of(0, 0), value(32768))); },
     "COMM_PTR too large for object 1, command 0, proc 0\n"},
    {"ArgumentBeyondTheBlock", [] { return with(plain(), set32(argument_of(0, 0), value(65536))); },
     "Data file error: object 1, command 0, proc 0: argument block at 65536 lies outside its block of " +
         std::to_string(plain().block.bytes().size()) + " bytes\n"},
    {"PictureRunsOut",
     [] { return with(plain(), [](Bytes& b) { format::put_u16(b, u32_at(b, format::OB_SCR_PTR), 100); }); },
     "Data file error: object 1, condition 0: picture runs past the end of its block\n"},
    {"ConditionTableRunsOut",
     [] {
       return with(raw({{0, 1000}}, 16));
     },
     "Data file error: object 1, condition 2: condition table runs past the end of its block\n"},
    // COMM_PTR 0 reads MAX_COND as the count: no commands; the picture at 0
    // has no rows; the names never end.
    {"NameListNeverEnds",
     [] {
       return with(raw({{0, 0}, {10, 0x4141}, {12, 0x4141}, {14, 0x4141}}, 16));
     },
     "Data file error: object 1: name list is not closed inside its block\n"},
    {"CountRunsOut", [] { return with(plain(), [](Bytes& b) { format::put_u16(b, u32_at(b, 2), 1000); }); },
     "Data file error: object 1: command list runs past the end of its block\n"},
    {"RecordOutside",
     [] { return with(plain(), [](Bytes& b) { format::put_u16(b, u32_at(b, 2) + 2, 0xFFF0); }); },
     "Data file error: object 1, command 0: command record runs past the end of its block\n"},
    // The record's list has no 0 entry before the block ends.
    {"ProcedureListRunsOut",
     [] {
       return with(raw({{2, 16}, {16, 1}, {18, 4}, {20, 1}, {26, 20}}, 32));
     },
     "Data file error: object 1, command 0, proc 1: procedure list runs past the end of its block\n"},
    // A too large number is reported before its offset is read.
    {"Procedure43InTheLastBytes",
     [] {
       return with(raw({{2, 16}, {16, 1}, {18, 2}, {24, 20}, {30, 43}}, 32));
     },
     "COMM_NO too large for object 1, command 0, proc 1\n"},
    // The game's tests come first, over all objects.
    {"OldTestsFirst",
     [] {
       Game g = with(with_procs({{43, {}}}), nullptr, 1);
       Bytes b = g.objects[0].block.bytes();
       format::put_u16(b, u32_at(b, format::OB_SCR_PTR), 100);
       g.objects[0].raw_block = b;
       return g;
     },
     "COMM_NO too large for object 2, command 0, proc 0\n"},
};

class File2mempnt : public DatabaseTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(File2mempnt, StopsOnlyWhereTheDataIsWrong) {
  const StopCase& c = GetParam();
  write_and_load(c.game());
  if (!c.message.empty()) {
    EXPECT_FATAL(change_screen(0), 1, stops_with(c.message));
  } else {
    // In a child as well, so that a wrong stop shows its message here.
    EXPECT_FATAL(
        {
          bool loaded = change_screen(0) == BlockRead::OK &&
                        !object_block(uint16_t(database.game_header.OBJ_NO)).empty();
          exit_process(loaded ? 0 : 9);
        },
        0, "^\\[mode 19\\]$");
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, File2mempnt, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseTest, AScreenThatDoesNotExistIsRefused) {
  write_and_load(small_game());
  EXPECT_FATAL(change_screen(3), 1, stops_with("There is no screen 3 in this game (screens 0 to 2)\n"));
  EXPECT_FATAL(change_screen(-1), 1, stops_with("There is no screen -1 in this game (screens 0 to 2)\n"));
}

TEST_F(DatabaseTest, AScreenPictureItsBlockCannotHoldIsRefused) {
  Game g = small_game();
  Bytes b;
  write(g);
  Bytes game = g.bytes();
  format::put_u16(game, layout.screens[1].offset, 200);  // 200 rows of 320 in a block for 109
  dir.write("GAME.DAT", game);
  ASSERT_EQ(load_database(), Load::OK);
  EXPECT_FATAL(change_screen(1), 1,
               stops_with("Data file error: the picture of screen 1 runs past the end of its block\n"));
}

}  // namespace
