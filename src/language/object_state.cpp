#include "language/object_state.h"

#include <cstdio>

#include "database/database.h"
#include "display/fatal.h"
#include "display/game_texts.h"
#include "display/picture.h"

using format::ByteView;
using format::FLG_CARRIED;
using format::FLG_HIDDEN;
using format::FLG_REDRAW_ALL;
using format::FLG_RESIDENT;

namespace {

constexpr uint16_t OUT_OF_VIEW = FLG_CARRIED | FLG_HIDDEN;

ObjectState& state_of(const ArgBlock& args, uint16_t k) {
  if (!object_exists(k)) {
    char what[64];
    std::snprintf(what, sizeof what, "object %u does not exist", unsigned(k));
    data_error(args.context, what);
  }
  return database.object_states[k - 1];
}

// The database hands out a condition's picture only whole (file2mempnt has
// checked it against its block), or as an empty view when there is none;
// both steps skip an empty one.
void take_off(ByteView picture) {
  format::PictureHeader h{};
  if (!format::read_picture_header(picture, h)) return;
  draw_picture_part(background(), int16_t(h.x), int16_t(h.y), h.rows, h.width);
}

void draw(ByteView picture) {
  if (!picture.empty()) draw_picture(picture);
}

template <typename Operation>
ProcResult change_flags(const ArgBlock& args, Operation operation) {
  uint16_t k = args.u16(0);
  uint16_t mask = args.u16(2);
  ObjectState& s = state_of(args, k);
  uint16_t old_flags = s.FLG;
  // Residency is the database's bookkeeping: no mask may claim or drop a block.
  uint16_t new_flags = uint16_t((operation(old_flags, mask) & ~FLG_RESIDENT) | (old_flags & FLG_RESIDENT));
  s.FLG = new_flags;
  if (((old_flags ^ new_flags) & OUT_OF_VIEW) == 0) return ProcResult::GO_ON;
  if (!(new_flags & FLG_RESIDENT)) return ProcResult::GO_ON;
  if (new_flags & FLG_REDRAW_ALL) {
    redraw_screen();
    return ProcResult::GO_ON;
  }
  ByteView picture = current_picture(k);
  if (new_flags & OUT_OF_VIEW) {
    take_off(picture);
  } else {
    draw(picture);
  }
  return ProcResult::GO_ON;
}

}  // namespace

ProcResult in_p_setc(const ArgBlock& args) {
  uint16_t k = args.u16(0);
  uint16_t condition = args.u16(2);
  ObjectState& s = state_of(args, k);
  uint16_t old_condition = s.CDT;
  s.CDT = condition;
  if (!(s.FLG & FLG_RESIDENT)) return ProcResult::GO_ON;
  uint16_t max_cond = 0;
  format::read_u16(object_block(k), format::OB_MAX_COND, max_cond);
  if (condition > max_cond) {
    char what[80];
    std::snprintf(what, sizeof what, "condition %u of object %u does not exist", unsigned(condition),
                  unsigned(k));
    data_error(args.context, what);
  }
  ByteView new_picture = condition_picture(k, condition);
  ByteView old_picture = condition_picture(k, old_condition);
  if (new_picture.data == old_picture.data) return ProcResult::GO_ON;
  if (s.FLG & OUT_OF_VIEW) return ProcResult::GO_ON;
  if (s.FLG & FLG_REDRAW_ALL) {
    redraw_screen();
    return ProcResult::GO_ON;
  }
  // The old picture comes off first, so nothing of it stays where the new
  // one does not cover it.
  take_off(old_picture);
  draw(new_picture);
  return ProcResult::GO_ON;
}

ProcResult in_p_andf(const ArgBlock& args) {
  return change_flags(args, [](uint16_t f, uint16_t m) { return uint16_t(f & m); });
}

ProcResult in_p_orf(const ArgBlock& args) {
  return change_flags(args, [](uint16_t f, uint16_t m) { return uint16_t(f | m); });
}

ProcResult in_p_xorf(const ArgBlock& args) {
  return change_flags(args, [](uint16_t f, uint16_t m) { return uint16_t(f ^ m); });
}

void check_screen_change(BlockRead r) {
  if (const char* failure = block_read_failure(r)) fatal_error(failure);
}

ProcResult in_p_goscr(const ArgBlock& args) {
  int16_t screen = args.s16(0);
  if (screen == -1) screen = session.current_screen;
  if (screen < 0 || screen >= database.game_header.SCR_NO) {
    char what[64];
    std::snprintf(what, sizeof what, "screen %d does not exist", int(screen));
    data_error(args.context, what);
  }
  const bool arriving = screen != session.current_screen;
  free_screen();
  check_screen_change(change_screen(screen));
  // Reloading the screen the player is on is no arrival.
  if (arriving) {
    if (const format::Rows* own = own_screen_text(screen)) print_own_rows(*own);
  }
  // The blocks this list was read from are gone: nothing may read on.
  return ProcResult::STOP;
}

ProcResult in_p_setscr(const ArgBlock& args) {
  uint16_t k = args.u16(0);
  int16_t screen = args.s16(2);
  state_of(args, k).SCR = screen;
  return ProcResult::GO_ON;
}
