// Entering a screen and drawing it again.
#include "base/story.h"
#include "database/database.h"
#include "display/fatal.h"
#include "display/palette.h"
#include "display/picture.h"

namespace {

// The resident bit must be set as well, since without it the object has no block in memory to draw
// from.
bool drawn_on_screen(const ObjectState& s) {
  return (s.FLG & format::FLG_RESIDENT) && !(s.FLG & (format::FLG_CARRIED | format::FLG_HIDDEN));
}

// An object whose CDT names no condition has no picture and is not drawn.
void draw_objects(bool only_on_current) {
  size_t count = database.object_states ? database.game_header.OBJ_NO : 0;
  // Objects are drawn in ascending order, so where two overlap the higher number ends up on top.
  for (size_t i = 0; i < count; ++i) {
    const ObjectState& s = database.object_states[i];
    if (only_on_current && s.SCR != session.current_screen) continue;
    // Object numbers start at 1 while the table starts at 0: entry 0 is object 1.
    if (drawn_on_screen(s)) draw_picture(current_picture(uint16_t(i + 1)));
  }
}

bool anything_in_memory() {
  if (scene.screen_picture) return true;
  size_t count = database.object_states ? database.game_header.OBJ_NO : 0;
  for (size_t i = 0; i < count; ++i) {
    if (database.object_states[i].FLG & format::FLG_RESIDENT) return true;
  }
  return false;
}

// Only read and memory failures come back to the caller; a picture that overruns its block ends
// the game here, before anything draws from it.
BlockRead load_screen_picture(int16_t screen) {
  const BlockRead r =
      read_block(database.screen_files[screen], scene.screen_picture, scene.screen_picture_size);
  if (r != BlockRead::OK) return r;
  Fault fault;
  if (!check_screen_picture(screen, background(), fault)) fatal_error(fault.message);
  return BlockRead::OK;
}

}  // namespace

// The room picture is copied from again and again (redraws, objects taken
// off); one that its block cannot hold is refused rather than drawn in part.
bool check_screen_picture(int16_t screen, format::ByteView block, Fault& fault) {
  return format::picture_fits(block) ||
         fail_with(fault, "Data file error: the picture of screen %d runs past the end of its block\n",
                   screen);
}

// Null stands for success, so a caller can test the pointer itself, as restore_state_parts does.
const char* block_read_failure(BlockRead r) {
  switch (r) {
    case BlockRead::OK:
      return nullptr;
    case BlockRead::READ_FAILED:
      return " Error while reading main game file....exiting\n";
    case BlockRead::NO_MEMORY:
      return " Not enough memory to load screen....exiting\n";
  }
  return nullptr;
}

BlockRead change_screen(int16_t screen) {
  if (!database.screen_files || screen < 0 || screen >= int(database.game_header.SCR_NO)) {
    fatal_errorf("There is no screen %d in this game (screens 0 to %d)\n", screen,
                 int(database.game_header.SCR_NO) - 1);
  }
  if (anything_in_memory()) free_screen();  // a caller that skipped it
  // Entering the current screen again does not fade out, and a screen already faded is not faded
  // twice. The flag stays 1 until the new picture is drawn, which is what brings on the fade in
  // below.
  if (session.screen_faded == 0 && screen != session.current_screen) {
    fade_out();
    session.screen_faded = 1;
  }
  // Set before the drawing below, because draw_objects(true) compares each object's SCR with it.
  // If a load then fails, it already names the new screen.
  session.current_screen = screen;

  BlockRead r = load_resident_objects(screen);
  if (r != BlockRead::OK) return r;
  file2mempnt();
  r = load_screen_picture(screen);
  if (r != BlockRead::OK) return r;

  draw_picture(background());
  draw_objects(true);

  if (session.screen_faded == 1) fade_in();
  session.screen_faded = 0;
  story_screen(screen);
  return BlockRead::OK;
}

namespace {

// The XOR leaves the resident bit set only where the two states disagree about an object, so one
// such object is enough to need a reload. Differences in other flags, SCR or CDT do not matter
// here.
bool same_blocks_in_memory(int16_t screen, const SavedStates& states) {
  if (!scene.screen_picture || session.current_screen != screen) return false;
  for (size_t i = 0; i < database.game_header.OBJ_NO; ++i) {
    if ((states.at(i).FLG ^ database.object_states[i].FLG) & format::FLG_RESIDENT) return false;
  }
  return true;
}

}  // namespace

// Nothing is drawn here: the caller puts the pixels and colours back. After a failure the states
// are already replaced but only some blocks are loaded, so the game cannot go on from there.
BlockRead reload_screen(int16_t screen, const SavedStates& states) {
  const size_t objects = database.game_header.OBJ_NO;
  if (same_blocks_in_memory(screen, states)) {
    for (size_t i = 0; i < objects; ++i) database.object_states[i] = states.at(i);
    return BlockRead::OK;
  }
  free_screen();
  session.current_screen = screen;
  for (size_t i = 0; i < objects; ++i) {
    ObjectState& s = database.object_states[i];
    s = states.at(i);
    // The old blocks were just freed, so no object may claim to be resident until its own block is
    // read again.
    s.FLG = uint16_t(s.FLG & ~format::FLG_RESIDENT);
  }
  scene.list_cursor = ListCursor{};
  for (size_t i = 0; i < objects; ++i) {
    // Asks the saved states, as the bit was cleared in the live ones above.
    if (!(states.at(i).FLG & format::FLG_RESIDENT)) continue;
    const BlockRead r = load_object_block(uint16_t(i + 1));
    if (r != BlockRead::OK) return r;
  }
  file2mempnt();
  return load_screen_picture(screen);
}

// Unlike change_screen, every resident object counts, also one whose SCR was
// changed since the screen was entered: it stays until the next change.
void redraw_screen() {
  // The background goes first, as it would cover objects drawn before it.
  draw_picture(background());
  draw_objects(false);
}
