#include "database/saved_game.h"

#include <cstring>

#include "base/state.h"
#include "database/database.h"
#include "display/fatal.h"
#include "display/game_texts.h"
#include "display/palette.h"
#include "display/picture.h"
#include "format/save.h"
#include "platform/platform.h"

using format::ByteView;

namespace {

static_assert(sizeof(Session) == format::SAVE_SESSION_SIZE,
              "every field of Session goes into a save: a new one needs its place in format/save.h and here");
static_assert(HISTORY_SLOTS == format::SAVE_HISTORY_SLOTS && SLOT_BYTES == format::SAVE_SLOT_BYTES);
static_assert(SCREEN_NAME_BYTES == format::SAVE_ROOM_BYTES, "a name as the lists show it fits the header");
static_assert(sizeof(ObjectState) == format::OBJECT_STATE_SIZE, "SCR, FLG and CDT, nothing else");

// The bounds of what the key loop can hold while it waits: a save outside
// them was not made by this engine, and believing it could send a write
// past a buffer (the command line's slot) or a picture off the screen.
constexpr int16_t MAX_TEXT_X = 320;
constexpr int16_t MAX_TEXT_Y = 199;
constexpr int16_t MAX_BEEP_RECENCY = 2;
constexpr int16_t MAX_CONSECUTIVE_BEEPS = 10;  // the nag that follows sets the count back to 0
constexpr uint8_t MAX_DAC = 63;

// Where the sections of a save of this game are, after a header of this size
// (that of the version the save was written in).
format::SaveLayout layout_now(size_t header_size = format::SAVE_HEADER_SIZE) {
  return format::save_layout(database.game_header.SCR_NO, database.game_header.OBJ_NO, header_size);
}

// The names a save of this build ends with: none for a build without them.
size_t names_bytes() {
  size_t n = 0;
  for (const auto* list : {&database.names.screens, &database.names.objects})
    for (const std::string& name : *list) n += name.size() + 1;
  return n;
}

// The cast keeps the bits: a recall_slot of -1 is stored as 0xFFFF, and s16_at gives -1 again.
void store_s16(uint8_t* at, int16_t v) { format::store_u16(at, uint16_t(v)); }

int16_t s16_at(ByteView v, size_t offset) {
  int16_t out = 0;
  format::read_s16(v, offset, out);
  return out;
}

// ---- the session, field by field ----------------------------------------------

void write_session(uint8_t* out) {
  using namespace format;
  const CommandLine& cl = session.command_line;
  store_s16(out + SS_TEXT_X, session.text_x);
  store_s16(out + SS_TEXT_Y, session.text_y);
  store_s16(out + SS_CARET_X, session.caret_x);
  store_s16(out + SS_CARET_Y, session.caret_y);
  std::memcpy(out + SS_TEXT_PALETTE, session.text_palette, PALETTE_SIZE);
  std::memcpy(out + SS_SAVED_PALETTE, session.saved_palette, PALETTE_SIZE);
  std::memcpy(out + SS_BLACK_PALETTE, session.black_palette, PALETTE_SIZE);
  store_s16(out + SS_CURRENT_SCREEN, session.current_screen);
  store_s16(out + SS_SCREEN_FADED, session.screen_faded);
  std::memcpy(out + SS_HISTORY, cl.history, sizeof cl.history);
  store_s16(out + SS_CURRENT_SLOT, cl.current_slot);
  store_s16(out + SS_CURSOR_COLUMN, cl.cursor_column);
  store_s16(out + SS_LINE_LENGTH, cl.line_length);
  store_s16(out + SS_HIGH_WATER, cl.high_water);
  store_s16(out + SS_RECALL_SLOT, cl.recall_slot);
  out[SS_HISTORY_WRAPPED] = cl.history_wrapped ? 1 : 0;
  out[SS_INSERT_MODE] = cl.insert_mode ? 1 : 0;
  store_s16(out + SS_BEEP_RECENCY, session.beep_recency);
  store_s16(out + SS_CONSECUTIVE_BEEPS, session.consecutive_beeps);
}

// Fills the Session it is given, not the global one, so that session_possible can look at a save
// in a scratch copy. The memcpy calls do not check the length: in must hold SAVE_SESSION_SIZE
// bytes.
void read_session(ByteView in, Session& s) {
  using namespace format;
  CommandLine& cl = s.command_line;
  s.text_x = s16_at(in, SS_TEXT_X);
  s.text_y = s16_at(in, SS_TEXT_Y);
  s.caret_x = s16_at(in, SS_CARET_X);
  s.caret_y = s16_at(in, SS_CARET_Y);
  std::memcpy(s.text_palette, in.data + SS_TEXT_PALETTE, PALETTE_SIZE);
  std::memcpy(s.saved_palette, in.data + SS_SAVED_PALETTE, PALETTE_SIZE);
  std::memcpy(s.black_palette, in.data + SS_BLACK_PALETTE, PALETTE_SIZE);
  s.current_screen = s16_at(in, SS_CURRENT_SCREEN);
  s.screen_faded = s16_at(in, SS_SCREEN_FADED);
  std::memcpy(cl.history, in.data + SS_HISTORY, sizeof cl.history);
  cl.current_slot = s16_at(in, SS_CURRENT_SLOT);
  cl.cursor_column = s16_at(in, SS_CURSOR_COLUMN);
  cl.line_length = s16_at(in, SS_LINE_LENGTH);
  cl.high_water = s16_at(in, SS_HIGH_WATER);
  cl.recall_slot = s16_at(in, SS_RECALL_SLOT);
  cl.history_wrapped = in.data[SS_HISTORY_WRAPPED] != 0;
  cl.insert_mode = in.data[SS_INSERT_MODE] != 0;
  s.beep_recency = s16_at(in, SS_BEEP_RECENCY);
  s.consecutive_beeps = s16_at(in, SS_CONSECUTIVE_BEEPS);
}

bool in_range(int16_t v, int lowest, int highest) { return v >= lowest && v <= highest; }

bool six_bit(const uint8_t* components, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (components[i] > MAX_DAC) return false;
  return true;
}

// Passes only when each slot has its terminating zero within its own SLOT_BYTES; the strlen in
// session_possible relies on that to stop inside the slot.
bool history_lines_end(ByteView in) {
  for (int slot = 0; slot < HISTORY_SLOTS; ++slot) {
    size_t length = 0;
    if (!format::string_length(in.slice(format::SS_HISTORY + size_t(slot) * SLOT_BYTES, SLOT_BYTES), 0,
                               length))
      return false;
  }
  return true;
}

bool session_possible(ByteView in) {
  using namespace format;
  const uint8_t wrapped = in.data[SS_HISTORY_WRAPPED], insert = in.data[SS_INSERT_MODE];
  // The raw flag bytes are tested because read_session turns every nonzero byte into true, and a 2
  // would go unseen afterwards.
  if (wrapped > 1 || insert > 1 || !history_lines_end(in)) return false;
  Session s{};
  read_session(in, s);
  const CommandLine& cl = s.command_line;
  if (!in_range(cl.current_slot, 0, HISTORY_SLOTS - 1) || !in_range(cl.recall_slot, -1, HISTORY_SLOTS - 1) ||
      !in_range(cl.line_length, 0, ROW_COLUMNS - 1) || !in_range(cl.cursor_column, 0, cl.line_length) ||
      !in_range(cl.high_water, 0, ROW_COLUMNS)) {
    return false;
  }
  // The line being edited may end in the space a recalled command keeps
  // outside the editable part.
  const size_t length = std::strlen(cl.history[cl.current_slot]);
  // With line_length 5 the text may be 5 or 6 characters long; 4 or 7 is refused.
  if (length < size_t(cl.line_length) || length > size_t(cl.line_length) + 1) return false;
  // current_screen must be below SCR_NO because reload_screen has it used as an index without a
  // test of its own.
  return in_range(s.text_x, 0, MAX_TEXT_X) && in_range(s.text_y, 0, MAX_TEXT_Y) && s.caret_x == 0 &&
         in_range(s.caret_y, 0, MAX_TEXT_Y + 1) && six_bit(s.text_palette, PALETTE_SIZE) &&
         six_bit(s.saved_palette, PALETTE_SIZE) && six_bit(s.black_palette, PALETTE_SIZE) &&
         in_range(s.current_screen, 0, int(database.game_header.SCR_NO) - 1) &&
         in_range(s.screen_faded, 0, 1) && in_range(s.beep_recency, 0, MAX_BEEP_RECENCY) &&
         in_range(s.consecutive_beeps, 0, MAX_CONSECUTIVE_BEEPS);
}

// Every screen's and object's block as large as this game's.
bool fits_tables(ByteView table) {
  // Screens come first in the table, then objects, two bytes each: with 3 screens, i = 4 reads
  // byte 8 and is compared with object_files[1].
  const size_t screens = database.game_header.SCR_NO, objects = database.game_header.OBJ_NO;
  for (size_t i = 0; i < screens + objects; ++i) {
    uint16_t paragraphs = 0;
    format::read_u16(table, 2 * i, paragraphs);
    const uint16_t ours =
        i < screens ? database.screen_files[i].paragraphs : database.object_files[i - screens].paragraphs;
    if (paragraphs != ours) return false;
  }
  return true;
}

}  // namespace

uint64_t game_id() {
  // 0 stands for not worked out yet, and is also the answer while no game file is open.
  if (database.game_id != 0 || !database.game_file) return database.game_id;
  format::GameIdHash hash;
  uint8_t piece[4096];
  if (file_seek(database.game_file, 0)) {
    for (size_t got; (got = file_read(piece, 1, sizeof piece, database.game_file)) > 0;) hash.add(piece, got);
  }
  database.game_id = hash.result();
  return database.game_id;
}

size_t saved_game_size() { return layout_now().file_size + names_bytes(); }

void save_game_state(uint8_t* out, const WallClock& when) {
  using namespace format;
  const SaveLayout l = layout_now();
  std::memset(out, 0, SAVE_HEADER_SIZE);
  std::memcpy(out + SH_MAGIC, SAVE_MAGIC, sizeof SAVE_MAGIC);
  const bool named = !database.names.empty();
  store_u16(out + SH_VERSION, named ? SAVE_VERSION_NAMED : SAVE_VERSION);
  store_u16(out + SH_HEADER_SIZE, uint16_t(SAVE_HEADER_SIZE));
  store_u32(out + SH_FILE_SIZE, uint32_t(l.file_size + names_bytes()));
  store_u16(out + SH_YEAR, when.year);
  out[SH_MONTH] = when.month;
  out[SH_DAY] = when.day;
  out[SH_HOUR] = when.hour;
  out[SH_MINUTE] = when.minute;
  store_u16(out + SH_SCR_NO, database.game_header.SCR_NO);
  store_u16(out + SH_OBJ_NO, database.game_header.OBJ_NO);
  // The lists show it without reading the game's texts for every slot, and
  // as the build that saved named the place.
  screen_name(session.current_screen, reinterpret_cast<char*>(out + SH_ROOM), SAVE_ROOM_BYTES);
  // Which game and which release of it, so that another release knows it.
  std::memcpy(out + SH_IFID, database.ifid, std::strlen(database.ifid));
  std::memcpy(out + SH_RELEASE, database.release, std::strlen(database.release));

  const size_t screens = database.game_header.SCR_NO, objects = database.game_header.OBJ_NO;
  for (size_t i = 0; i < screens; ++i)
    store_u16(out + l.fit_table + 2 * i, database.screen_files[i].paragraphs);
  for (size_t i = 0; i < objects; ++i)
    store_u16(out + l.fit_table + 2 * (screens + i), database.object_files[i].paragraphs);
  write_session(out + l.session);
  for (size_t i = 0; i < database.game_header.OBJ_NO; ++i) {
    const ObjectState& s = database.object_states[i];
    uint8_t* at = out + l.states + OBJECT_STATE_SIZE * i;
    store_s16(at, s.SCR);
    store_u16(at + 2, s.FLG);
    store_u16(at + 4, s.CDT);
  }
  std::memcpy(out + l.video, video_memory(), SAVE_VIDEO_BYTES);
  dac_read(out + l.dac);
  uint8_t* name_at = out + l.file_size;
  for (const auto* list : {&database.names.screens, &database.names.objects}) {
    for (const std::string& name : *list) {
      std::memcpy(name_at, name.c_str(), name.size() + 1);
      name_at += name.size() + 1;
    }
  }
}

void seal_saved_game(uint8_t* save, size_t size) {
  // A save read back to be written again (the game before, an import) may
  // be another release's, and keeps the name of the build that made it.
  uint64_t made_by = 0;
  format::read_u64({save, size}, format::SH_GAME_ID, made_by);
  if (made_by == 0) format::store_u64(save + format::SH_GAME_ID, game_id());
  format::store_u32(save + format::SH_CHECKSUM, format::save_checksum(ByteView{save, size}));
}

SaveCheck check_saved_game(ByteView save, SaveMatch match) {
  using namespace format;
  SaveHeader h{};
  if (!read_save_header(save, h)) return SaveCheck::DAMAGED;
  const size_t header_size = save_header_size(h.version);
  if (header_size == 0 || h.header_size != header_size) return SaveCheck::OTHER_VERSION;
  if (h.file_size != save.size || save_checksum(save) != h.checksum) return SaveCheck::DAMAGED;
  const SaveLayout l = layout_now(header_size);
  if (h.game_id != game_id()) {
    const bool release = of_another_release(h);
    if (match == SaveMatch::SAME_GAME && !release) return SaveCheck::OTHER_GAME;
    // What is put back is then the save carried over, and that is what must pass.
    std::vector<uint8_t> carried;
    std::string gone;
    switch (carry_by_names(save, carried, gone)) {
      case Carry::CARRIED:
        return check_saved_game({carried.data(), carried.size()}, match);
      case Carry::PLACE_GONE:
        return release ? SaveCheck::UNFIT : SaveCheck::OTHER_GAME;
      case Carry::SAME_NUMBERS:
      case Carry::NO_NAMES:
        break;
    }
    if (!save_fits_build(h)) return release ? SaveCheck::UNFIT : SaveCheck::OTHER_GAME;
  } else if (!save_fits_build(h) || !fits_tables(save.slice(l.fit_table, l.session - l.fit_table))) {
    return SaveCheck::DAMAGED;  // this game's name on counts that are not its own
  }
  // The header's own size may agree with a file cut short: only the counts
  // (and the names that follow them) say how long a whole one is.
  std::vector<std::string> screen_names, object_names;
  if (h.version == SAVE_VERSION_NAMED
          ? save.size <= l.file_size || !read_save_names(save.slice(l.file_size, save.size - l.file_size),
                                                         h.SCR_NO, h.OBJ_NO, screen_names, object_names)
          : save.size != l.file_size)
    return SaveCheck::DAMAGED;
  // Everything past the header is covered by the checksum, which a save
  // made by hand can still get right.
  if ((h.version != SAVE_VERSION_1 && (!save_room_well_formed(save) || !save_names_well_formed(save))) ||
      !session_possible(save.slice(l.session, SAVE_SESSION_SIZE)) ||
      !six_bit(save.data + l.dac, PALETTE_SIZE))
    return SaveCheck::DAMAGED;
  return SaveCheck::GOOD;
}

bool save_fits_build(const format::SaveHeader& h) {
  return h.SCR_NO == database.game_header.SCR_NO && h.OBJ_NO == database.game_header.OBJ_NO;
}

Carry carry_by_names(ByteView save, std::vector<uint8_t>& out, std::string& gone) {
  using namespace format;
  const BuildNames& to = database.names;
  // The renumbered save gets a checksum of its own, so this one must be
  // whole now: nothing checks it later.
  SaveHeader h{};
  if (to.empty() || !read_save_header(save, h) || h.version != SAVE_VERSION_NAMED ||
      h.file_size != save.size || save_checksum(save) != h.checksum)
    return Carry::NO_NAMES;
  const SaveLayout was = save_layout(h.SCR_NO, h.OBJ_NO), now = layout_now();
  BuildNames from;
  if (save.size <= was.file_size || !read_save_names(save.slice(was.file_size, save.size - was.file_size),
                                                     h.SCR_NO, h.OBJ_NO, from.screens, from.objects))
    return Carry::NO_NAMES;
  if (from == to) return Carry::SAME_NUMBERS;
  const int16_t saved_screen = s16_at(save, was.session + SS_CURRENT_SCREEN);
  if (saved_screen < 0 || saved_screen >= int(h.SCR_NO)) return Carry::NO_NAMES;
  const std::vector<int> screen_now = renumbering(from.screens, to.screens);
  if (screen_now[size_t(saved_screen)] < 0) {
    gone = from.screens[size_t(saved_screen)];
    return Carry::PLACE_GONE;
  }
  const int16_t here = int16_t(screen_now[size_t(saved_screen)]);
  std::vector<ObjectState> start;
  if (!read_start_states(start)) return Carry::NO_NAMES;

  out.assign(now.file_size, 0);
  // Renumbered, it is a save of this build's numbers: no names need follow.
  std::memcpy(out.data(), save.data, SAVE_HEADER_SIZE);
  store_u16(out.data() + SH_VERSION, SAVE_VERSION);
  store_u32(out.data() + SH_FILE_SIZE, uint32_t(now.file_size));
  store_u16(out.data() + SH_SCR_NO, database.game_header.SCR_NO);
  store_u16(out.data() + SH_OBJ_NO, database.game_header.OBJ_NO);
  const size_t screens = database.game_header.SCR_NO, objects = database.game_header.OBJ_NO;
  for (size_t i = 0; i < screens; ++i)
    store_u16(out.data() + now.fit_table + 2 * i, database.screen_files[i].paragraphs);
  for (size_t i = 0; i < objects; ++i)
    store_u16(out.data() + now.fit_table + 2 * (screens + i), database.object_files[i].paragraphs);
  std::memcpy(out.data() + now.session, save.data + was.session, SAVE_SESSION_SIZE);
  store_s16(out.data() + now.session + SS_CURRENT_SCREEN, here);

  const std::vector<int> saved_as = renumbering(to.objects, from.objects);
  for (size_t k = 0; k < objects; ++k) {
    ObjectState s = start[k];
    // Residency follows the saved screen: what entering it would have
    // loaded, and for a carried object what was loaded when the save was made.
    s.FLG = uint16_t(s.FLG & ~FLG_RESIDENT);
    if (saved_as[k] < 0) {
      if (selected_for(s, here)) s.FLG |= FLG_RESIDENT;
    } else {
      ObjectState saved{};
      read_object_state(save.slice(was.states, was.video - was.states), size_t(saved_as[k]), saved);
      const bool on_a_screen = saved.SCR >= 0 && saved.SCR < int(h.SCR_NO);
      if (on_a_screen && screen_now[size_t(saved.SCR)] < 0) {
        saved.SCR = s.SCR;
        saved.FLG = uint16_t(saved.FLG & ~FLG_RESIDENT);
        if (selected_for(saved, here)) saved.FLG |= FLG_RESIDENT;
      } else if (on_a_screen) {
        saved.SCR = int16_t(screen_now[size_t(saved.SCR)]);
      }
      s = saved;
    }
    uint8_t* at = out.data() + now.states + OBJECT_STATE_SIZE * k;
    store_s16(at, s.SCR);
    store_u16(at + 2, s.FLG);
    store_u16(at + 4, s.CDT);
  }
  std::memcpy(out.data() + now.video, save.data + was.video, SAVE_VIDEO_BYTES + PALETTE_SIZE);
  store_u32(out.data() + SH_CHECKSUM, save_checksum(ByteView{out.data(), out.size()}));
  return Carry::CARRIED;
}

bool of_another_release(const format::SaveHeader& h) {
  return database.ifid[0] != 0 && std::strcmp(h.ifid, database.ifid) == 0 && h.game_id != game_id();
}

void restore_game_state(ByteView save, Arrival how) {
  std::vector<uint8_t> carried;
  std::string gone;
  if (carry_by_names(save, carried, gone) == Carry::CARRIED) save = {carried.data(), carried.size()};
  uint16_t header_size = 0;
  format::read_u16(save, format::SH_HEADER_SIZE, header_size);
  const format::SaveLayout l = layout_now(header_size);
  Session saved{};
  read_session(save.slice(l.session, format::SAVE_SESSION_SIZE), saved);
  restore_state_parts(saved, SavedStates{save.slice(l.states, l.video - l.states), nullptr},
                      save.data + l.video, save.data + l.dac, how);
}

void restore_state_parts(const Session& saved, const SavedStates& states, const uint8_t* video,
                         const uint8_t* saved_dac, Arrival how) {
  using namespace format;
  if (how == Arrival::FADE) fade_out();
  if (const char* failure = block_read_failure(reload_screen(saved.current_screen, states))) {
    fatal_error(failure);
  }
  if (video) {
    std::memcpy(video_memory(), video, SAVE_VIDEO_BYTES);
    rows_drawn(0, SCREEN_H);
  }
  session = saved;
  if (how == Arrival::FADE) {
    fade_to(saved_dac, 0);
    return;
  }
  // A write waits for the next frame; most undos keep the colours.
  uint8_t dac[PALETTE_SIZE];
  dac_read(dac);
  if (std::memcmp(dac, saved_dac, PALETTE_SIZE) != 0) dac_write(saved_dac);
}
