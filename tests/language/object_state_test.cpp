/*
 * Runs the procedures that change an object's condition, flags or screen, and the one that changes
 * the current screen, then checks the stored state, the returned ProcResult and the pixels in
 * video memory. SetUp describes a game with objects on two screens, and start() must come after it
 * because the objects have to be in place before the game is loaded. Drawing is judged by
 * comparison with the picture of screen 0 and by stray pixels planted beforehand: a pixel that
 * survives proves that nothing was drawn over it. Arguments travel as 16-bit words packed into a
 * byte block, together with the procedure's slot number.
 */
#include "language/object_state.h"

#include "fixture.h"

using namespace lang_test;
using format::FLG_CARRIED;
using format::FLG_HIDDEN;
using format::FLG_REDRAW_ALL;
using format::FLG_RESIDENT;
using format::solid_picture;
using format::args::words;

namespace {

// Object numbers start at 1 and must follow the order of files.game.objects in SetUp. The state of
// an object is therefore object_states[number - 1], and 0 stands for no object.
enum : uint16_t { VASE = 1, KEY, GEM, DOOR, STAR, COAT, CUP };

struct Rect {
  int x, y, w, h;
};
// The first two overlap on purpose: VASE_0 covers 20 to 29 in both directions and VASE_1 covers 25
// to 36, so changing the picture leaves an L-shaped rest of the old one to clean up.
constexpr Rect VASE_0{20, 20, 10, 10}, VASE_1{25, 25, 12, 12}, COAT_RECT{120, 20, 8, 8},
    CUP_RECT{140, 20, 8, 8};

// Condition 0 gets the picture at y 20 and condition 1 the one at y 30 in the next colour. DOOR,
// built with x 100 and colour 106, thus shows 107 at (100, 30) in condition 1. At 8 rows high the
// two never overlap.
format::Object two_pictures(const char* name, int16_t scr, uint16_t flg, uint16_t x, uint8_t colour) {
  format::Object o = object({name}, scr, flg);
  o.block.pictures = {solid_picture(x, 20, 8, 8, colour), solid_picture(x, 30, 8, 8, uint8_t(colour + 1))};
  return o;
}

class StateProcedures : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    format::Object vase = object({"VASE"});
    vase.block.pictures = {solid_picture(20, 20, 10, 10, 100), solid_picture(25, 25, 12, 12, 101)};
    vase.block.condition_picture = {0, 1, 0};  // condition 2 shares condition 0's picture
    format::Object cup = object({"CUP"});
    cup.block.pictures = {solid_picture(140, 20, 8, 8, 110)};
    files.game.objects = {
        vase,
        two_pictures("KEY", 0, FLG_CARRIED, 60, 102),
        two_pictures("GEM", 0, FLG_HIDDEN, 80, 104),
        two_pictures("DOOR", 0, FLG_REDRAW_ALL, 100, 106),
        two_pictures("STAR", 1, 0, 160, 108),
        two_pictures("COAT", 0, FLG_CARRIED | FLG_HIDDEN, 120, 112),
        cup,
    };
  }

  // Reads the picture of screen 0 whatever screen is current, so it is a valid reference only
  // while screen 0 is shown.
  uint8_t background_at(int x, int y) const { return files.game.screens[0].pixels[size_t(y * 320 + x)]; }

  // True when every pixel of r shows the screen's background.
  bool shows_background(Rect r) const {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        if (video_memory()[y * 320 + x] != background_at(x, y)) return false;
    return true;
  }
  static bool filled(Rect r, uint8_t colour) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        if (video_memory()[y * 320 + x] != colour) return false;
    return true;
  }
  // Plants one pixel of colour 7 as a marker. It disappears when its place is drawn again and
  // stays when nothing is drawn there.
  static void scribble(int x, int y) { video_memory()[y * 320 + x] = 7; }

  // The word block is a local that lives until f has returned. The slot does not select the
  // function, which the caller passes itself; it must be the matching number, because fatal
  // messages take the procedure's name from it.
  static ProcResult call(InternalFunction f, uint16_t slot, std::initializer_list<uint16_t> w) {
    Bytes b = words(w);
    return f(args(b, slot));
  }
};

// The new picture hides the old one from (25, 25) on. The two background checks cover what is left
// of VASE_0: the top five rows, and the five left columns of the rows below.
TEST_F(StateProcedures, SetcTakesTheOldPictureOffAndDrawsTheNewOne) {
  start();
  ASSERT_TRUE(filled(VASE_0, 100));
  EXPECT_EQ(call(in_p_setc, 3, {VASE, 1}), ProcResult::GO_ON);
  EXPECT_EQ(database.object_states[VASE - 1].CDT, 1);
  EXPECT_TRUE(filled(VASE_1, 101));
  EXPECT_TRUE(shows_background({20, 20, 10, 5}));  // the part of the old picture the new one leaves free
  EXPECT_TRUE(shows_background({20, 25, 5, 5}));
}

// The condition is stored in each case though nothing is drawn: the vase already has condition 0,
// its condition 2 uses the same picture, GEM is hidden, KEY is carried and STAR is on screen 1.
// The vase keeps its state from one case to the next.
TEST_F(StateProcedures, SetcDrawsNothingWhenNothingChangesInView) {
  start();
  const struct {
    uint16_t object, condition;
  } cases[] = {{VASE, 0}, {VASE, 2}, {GEM, 1}, {KEY, 1}, {STAR, 1}};
  for (const auto& c : cases) {
    scribble(22, 22);  // inside the vase
    std::vector<uint8_t> before = frame();
    EXPECT_EQ(call(in_p_setc, 3, {c.object, c.condition}), ProcResult::GO_ON);
    EXPECT_EQ(database.object_states[c.object - 1].CDT, c.condition) << c.object;
    EXPECT_TRUE(frame() == before) << "object " << c.object << " condition " << c.condition;
  }
}

// The marker at (300, 100) lies outside every object's picture, so only a redraw of the whole
// screen can remove it. The vase has to be back afterwards as well, since the redraw covers it
// too.
TEST_F(StateProcedures, SetcOfARedrawAllObjectRedrawsTheScreen) {
  start();
  scribble(300, 100);
  EXPECT_EQ(call(in_p_setc, 3, {DOOR, 1}), ProcResult::GO_ON);
  EXPECT_EQ(video_memory()[100 * 320 + 300], background_at(300, 100));
  EXPECT_TRUE(filled({100, 30, 8, 8}, 107));
  EXPECT_TRUE(filled(VASE_0, 100));
}

// The vase has three conditions, 0 to 2, so 3 is the first number past the end.
TEST_F(StateProcedures, SetcToAConditionTheObjectLacksIsFatal) {
  start();
  Bytes b = words({VASE, 3});
  EXPECT_FATAL(
      in_p_setc(args(b, 3)), 1,
      "^Data file error: condition 3 of object 1 does not exist \\(object 1, command 0, procedure 0, in "
      "in_p_setc\\)\n\\[mode 3\\]$");
}

TEST_F(StateProcedures, FlagMasksFollowTheDrawingRules) {
  start();
  // Hidden: off the screen; shown again: drawn.
  EXPECT_EQ(call(in_p_orf, 5, {CUP, FLG_HIDDEN}), ProcResult::GO_ON);
  EXPECT_TRUE(shows_background(CUP_RECT));
  // The ~ widens the flag to a type whose result does not fit 16 bits, which a braced list of
  // uint16_t refuses as narrowing; hence the cast.
  EXPECT_EQ(call(in_p_andf, 4, {CUP, uint16_t(~FLG_HIDDEN)}), ProcResult::GO_ON);
  EXPECT_TRUE(filled(CUP_RECT, 110));
  EXPECT_EQ(database.object_states[CUP - 1].FLG, FLG_RESIDENT);

  // Neither carried nor hidden changes: nothing is drawn.
  scribble(142, 22);
  std::vector<uint8_t> before = frame();
  // Both flags that decide visibility are taken out of the mask, so the marker inside the cup has
  // to survive.
  EXPECT_EQ(call(in_p_xorf, 6, {CUP, 0x0F70 & ~(FLG_CARRIED | FLG_HIDDEN)}), ProcResult::GO_ON);
  EXPECT_EQ(frame(), before);

  // A carried object made unhidden stays out of view: its rectangle is repainted.
  scribble(122, 22);
  // COAT loses FLG_HIDDEN but keeps FLG_CARRIED. The marker at (122, 22) lies in its rectangle, so
  // the check below fails unless that area really is painted again.
  EXPECT_EQ(call(in_p_andf, 4, {COAT, uint16_t(~FLG_HIDDEN)}), ProcResult::GO_ON);
  EXPECT_TRUE(shows_background(COAT_RECT));

  // Hidden with FLG_REDRAW_ALL: the whole screen is drawn again, without it.
  scribble(300, 100);
  EXPECT_EQ(call(in_p_xorf, 6, {DOOR, FLG_HIDDEN}), ProcResult::GO_ON);
  EXPECT_EQ(video_memory()[100 * 320 + 300], background_at(300, 100));
  EXPECT_TRUE(shows_background({100, 20, 8, 8}));
  // This is the cup's rectangle. The marker left at (142, 22) by the earlier step is gone only
  // because the whole screen, cup included, was drawn again.
  EXPECT_TRUE(filled({140, 20, 8, 8}, 110));
}

// The mask procedures must not touch FLG_RESIDENT, which is bit 0. The cup has it and keeps it
// under AND 0 and under XOR 0xFFFF, which would otherwise clear it. STAR lacks it, so OR 0x00FF
// gives only 0x00FE.
TEST_F(StateProcedures, MasksLeaveResidencyAlone) {
  start();
  EXPECT_EQ(call(in_p_andf, 4, {CUP, 0}), ProcResult::GO_ON);
  EXPECT_EQ(database.object_states[CUP - 1].FLG, FLG_RESIDENT);
  EXPECT_EQ(call(in_p_xorf, 6, {CUP, 0xFFFF}), ProcResult::GO_ON);
  EXPECT_EQ(database.object_states[CUP - 1].FLG, 0xFFFF);
  EXPECT_EQ(call(in_p_andf, 4, {CUP, 0}), ProcResult::GO_ON);
  EXPECT_EQ(call(in_p_orf, 5, {STAR, 0x00FF}), ProcResult::GO_ON);
  EXPECT_EQ(database.object_states[STAR - 1].FLG, 0x00FE);
  std::vector<uint8_t> before = frame();
  EXPECT_EQ(call(in_p_andf, 4, {STAR, 0}), ProcResult::GO_ON);  // not resident: nothing drawn
  EXPECT_EQ(frame(), before);
}

// 0xFFFF stands for the current screen, and naming screen 0 while it is shown has the same effect:
// a reload without a fade. A goscr returns STOP, not GO_ON, in the reload and in the real change
// alike.
TEST_F(StateProcedures, GoscrReloadsInPlaceOrFadesToAnotherScreen) {
  start();
  for (uint16_t screen : {uint16_t(0xFFFF), uint16_t(0)}) {
    scribble(300, 100);
    uint64_t frames = headless::frames();
    EXPECT_EQ(call(in_p_goscr, 7, {screen}), ProcResult::STOP);
    EXPECT_EQ(headless::frames(), frames) << "no fade for the current screen";
    EXPECT_EQ(session.current_screen, 0);
    EXPECT_EQ(video_memory()[100 * 320 + 300], background_at(300, 100));
  }
  uint64_t frames = headless::frames();
  EXPECT_EQ(call(in_p_goscr, 7, {1}), ProcResult::STOP);
  // Fading out and fading in take 64 frames each.
  EXPECT_EQ(headless::frames() - frames, 128u);
  EXPECT_EQ(session.current_screen, 1);
  // Residency follows the screen: STAR lives on screen 1 and is now loaded, while VASE stayed
  // behind on screen 0.
  EXPECT_TRUE(database.object_states[STAR - 1].FLG & FLG_RESIDENT);
  EXPECT_FALSE(database.object_states[VASE - 1].FLG & FLG_RESIDENT);
}

// Only SCR changes. The cup now belongs to screen 1, yet its picture remains in the frame.
TEST_F(StateProcedures, SetscrMovesTheObjectWithoutDrawing) {
  start();
  std::vector<uint8_t> before = frame();
  EXPECT_EQ(call(in_p_setscr, 8, {CUP, 1}), ProcResult::GO_ON);
  EXPECT_EQ(database.object_states[CUP - 1].SCR, 1);
  EXPECT_EQ(frame(), before);
}

// The game has objects 1 to 7 and screens 0 and 1, so 8 and 2 are the first numbers past the end.
// Screen numbers are read as signed: 0xFFFE is reported as -2, and only 0xFFFF has a special
// meaning.
TEST_F(StateProcedures, ObjectsAndScreensThatDoNotExistAreFatal) {
  start();
  const struct {
    InternalFunction f;
    uint16_t slot;
    uint16_t first;
    const char* what;
  } cases[] = {
      {in_p_setc, 3, 8, "object 8 does not exist"},        {in_p_orf, 5, 0, "object 0 does not exist"},
      {in_p_setscr, 8, 9, "object 9 does not exist"},      {in_p_goscr, 7, 2, "screen 2 does not exist"},
      {in_p_goscr, 7, 0xFFFE, "screen -2 does not exist"},
  };
  for (const auto& c : cases) {
    Bytes b = words({c.first, 0});
    std::string expected = std::string("^Data file error: ") + c.what +
                           " \\(object 1, command 0, procedure 0, in " + internal_function_name(c.slot) +
                           "\\)\n\\[mode 3\\]$";
    EXPECT_FATAL(c.f(args(b, c.slot)), 1, expected);
  }
}

TEST_F(StateProcedures, ArgumentsBeyondTheBlockAreFatal) {
  start();
  // The block holds two bytes, so the object number can be read but the mask would start just past
  // the end.
  Bytes b = words({CUP});  // the mask is missing
  EXPECT_FATAL(in_p_orf(args(b, 5)), 1,
               "^Data file error: argument outside the object block \\(object 1, command 0, procedure 0, in "
               "in_p_orf\\)\n\\[mode 3\\]$");
}

}  // namespace

namespace {

// A screen change that fails ends the game with the message of its code, from
// the procedure and from the debug command alike.
TEST_F(StateProcedures, FailedScreenChangeIsFatal) {
  // The file is damaged by hand, so the steps for which other tests call start() are spelled out
  // here. The offset skips the header and the first file entry and lands in the second, which
  // leaves screen 0 loadable.
  format::Game::Layout layout;
  Bytes file = files.game.bytes(&layout);
  format::put_u32(file, format::HEADER_SIZE + format::FILE_ENTRY_SIZE + 2, 0x7FFFFFF0);  // screen 1's picture
  dir.write_all(files);
  // Must follow write_all, which would otherwise put the undamaged GAME.DAT back.
  dir.write("GAME.DAT", file);
  in_dir.emplace(dir.path());
  ASSERT_EQ(load_database(), Load::OK);
  loaded = true;
  ASSERT_EQ(change_screen(0), BlockRead::OK);
  const char* read_error = "^ Error while reading main game file....exiting\n\\[mode 3\\]$";
  Bytes to_1 = words({1});
  EXPECT_FATAL(in_p_goscr(args(to_1, 7)), 1, read_error);
  EXPECT_FATAL(type("ACG 1"), 1, read_error);
  // The first allocation of the change is the first block of screen 0.
  Bytes here = words({0xFFFF});
  // The failure is armed inside the statement, so the count starts at the screen change and not at
  // an earlier allocation.
  EXPECT_FATAL(
      {
        headless::set_fail_alloc(1);
        in_p_goscr(args(here, 7));
      },
      1, "^ Not enough memory to load screen....exiting\n\\[mode 3\\]$");
}

}  // namespace
