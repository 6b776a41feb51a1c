// What happens in the story, told to whoever listens: the lines the player
// typed and what they ran, the screens entered, every procedure, the choices
// of a conversation and the ends of the game. The replay tool listens for its
// trace, its coverage record and the expectations of a key script; the game
// itself never does, so each report costs one test of a null pointer.
//
// Every layer reports what it alone knows (the dispatcher the command, the
// runner the procedures, change_screen the screen), which is why the listener
// lives here, below all of them. The listener only watches: it gets copies
// and pointers valid for the call, and must not call back into the engine.
#pragma once

#include <cstdint>

// Which reply answered a line that ran no command.
enum class StoryReply : uint8_t {
  NONE,        // a command ran
  DEBUG,       // one of the debug commands
  EMPTY_LINE,  // the replies to an empty line
  NO_VERB,     // no command word at the start
  NO_OBJECT,   // a verb, but no object after it
  BAD_SECOND,  // verb and object, but the rest completes nothing
  REFUSED,     // a sentence no command of its object answers
  KEY,         // a line the game's own words make a key (the inventory key, say)
  ENGINE,      // a word the engine answers in a game without it (SAVE, UNDO, QUIT...)
};

struct StoryCommand {
  const char* line;  // as the parser left it (capitals, single spaces)
  uint16_t verb;     // 0 when the parser found none
  uint16_t object1, object2;
  int32_t command;  // index in object1's command list; -1 when none ran
  StoryReply reply;
};

// A procedure about to run, or for a test the moment it has decided.
struct StoryProcedure {
  uint16_t slot;       // the internal function
  uint16_t object;     // whose block holds the arguments
  uint16_t command;    // the command running, from 0
  uint16_t procedure;  // the entry of the command's own list, from 0
  unsigned depth;      // nested lists and dialogs on the way
  uint32_t at;         // the argument block's offset in the object block
  int8_t held;         // tests: 1 held, 0 did not; -1 for the others
};

enum class StoryEnd : uint8_t { DEATH, RETRY, FORGET_IT, VICTORY };

// Any member may be null.
struct StoryListener {
  void (*command)(const StoryCommand& c);
  void (*screen)(int16_t screen);
  void (*procedure)(const StoryProcedure& p);
  // A dialog block of object's block at `block` shown (answer 0), or its
  // answer (from 1) chosen, which leads to the block at target.
  void (*dialog)(uint16_t object, uint32_t block, unsigned answer, uint32_t target);
  void (*end)(StoryEnd end);
};

// Null (nobody listens) unless a tool sets it; not part of any state record,
// since it belongs to the program around the engine, not to a game.
void set_story_listener(const StoryListener* listener);
extern const StoryListener* story_listener;

inline void story_command(const StoryCommand& c) {
  if (story_listener && story_listener->command) story_listener->command(c);
}
inline void story_screen(int16_t screen) {
  if (story_listener && story_listener->screen) story_listener->screen(screen);
}
inline void story_procedure(const StoryProcedure& p) {
  if (story_listener && story_listener->procedure) story_listener->procedure(p);
}
inline void story_dialog(uint16_t object, uint32_t block, unsigned answer, uint32_t target) {
  if (story_listener && story_listener->dialog) story_listener->dialog(object, block, answer, target);
}
inline void story_end(StoryEnd end) {
  if (story_listener && story_listener->end) story_listener->end(end);
}
