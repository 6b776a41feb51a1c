#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/random.h"
#include "base/story.h"
#include "database/database.h"
#include "display/fatal.h"
#include "display/game_texts.h"
#include "display/text.h"
#include "language/language.h"
#include "language/object_state.h"
#include "language/parser.h"
#include "language/procedures.h"
#include "language/words.h"
#include "platform/keys.h"
#include "ui/ui.h"

using format::ByteView;

namespace {

const char* const empty_line_replies[] = {
    "Well, write something!\n\r", "Hey dont just press enter!\n\r",     "Seriously??? :-)) \n\r",
    "No kiding...\n\r",           "Don't write so much, please...\n\r",
};
const char* const no_verb_replies[] = {
    "Sorry these verbs not allowed here!\n\r",
    "What are you talking about\n\r",
    "Hey it's just a game not a dictionary!\n\r",
    "Whaaaaat????\n\r",
    "Do you understand this?\n\r",
    "Sobara, ti mas les? :-))\n\r",
    "Sorry i can't understand\n\r",
};
const char* const no_object_replies[] = {
    "What exactly is the second word?\n\r", "What is this man?\n\r",
    "You are refering to what?\n\r",        "Save the verb and rewrite...\n\r",
    "This object is is...what is it?\n\r",
};
const char* const bad_second_replies[] = {
    "What command was that?\n\r",
    "Only the object seems familiar\n\r",
    "Well, rewrite it...\n\r",
};

template <size_t N>
void print_reply(format::ReplyGroup kind, const char* const (&table)[N], const char* line) {
  if (const format::Rows* own = own_reply(kind)) {
    print_own_rows(*own, line);
  } else {
    print_text(table[random_word() % N]);
  }
}

// The keys of format::ALIAS_KEY_NAMES, in its order.
constexpr uint16_t alias_keys[] = {key::ESC, key::F1, key::F2, key::F3, key::F4, key::F5, key::F10};
static_assert(sizeof alias_keys / sizeof alias_keys[0] == format::ALIAS_KEYS);

// The line the parser reads in a game with texts of its own: the typed line
// as normalise_line left it, without trailing full stops when the game asks
// for that, then replaced whole by its alias, if it has one. Returns the key
// an alias stands for, or 0 when out holds the line to read.
uint16_t rewrite_line(const char* line, char* out) {
  const format::GameTexts& texts = *database.texts;
  size_t n = std::strlen(line);
  std::memcpy(out, line, n + 1);
  if (texts.drop_full_stop && n > 0) {
    while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '.')) --n;
    // Back to the normalised form: one trailing space, or nothing at all.
    if (n > 0) out[n++] = ' ';
    out[n] = 0;
  }
  for (unsigned i = 0; i < texts.aliases; ++i) {
    const format::Alias& a = texts.alias[i];
    if (std::strcmp(out, texts.arena + a.from) != 0) continue;
    if (a.key != 0) return alias_keys[a.key - 1];
    // An alias's line is at most a typed line's length, so it fits.
    std::strcpy(out, texts.arena + a.to);
    break;
  }
  return 0;
}

// The words that do in every game what the engine's keys do, typed out of
// the habit of other games. The engine takes only a first word that the game
// never made a word of its vocabulary; the rest of the line ("SAVE GAME")
// changes nothing.
struct EngineWord {
  const char* word;
  CommandEnd asked;
};
constexpr EngineWord engine_words[] = {
    {"SAVE", CommandEnd::SAVE}, {"RESTORE", CommandEnd::LOAD},    {"LOAD", CommandEnd::LOAD},
    {"UNDO", CommandEnd::UNDO}, {"RESTART", CommandEnd::RESTART}, {"QUIT", CommandEnd::QUIT},
    {"Q", CommandEnd::QUIT},
};

// What the first word of a normalised line asks of the engine; PLAY_ON when
// it asks nothing.
CommandEnd engine_word(const char* line) {
  const size_t length = std::strcspn(line, " ");
  for (const EngineWord& w : engine_words) {
    if (std::strlen(w.word) != length || std::strncmp(line, w.word, length) != 0) continue;
    return find_verb(line, WordPart::FIRST, WordSelection::ANY).verb == 0 ? w.asked : CommandEnd::PLAY_ON;
  }
  return CommandEnd::PLAY_ON;
}

// What an alias's key leaves to the key loop.
CommandEnd key_of_alias(uint16_t key) {
  switch (popup_key(key, PopupPlace::KEY_LOOP)) {
    case PopupEnd::SAVE:
      return CommandEnd::SAVE;
    case PopupEnd::LOAD:
      return CommandEnd::LOAD;
    case PopupEnd::NOT_POPUP:
    case PopupEnd::CLOSED:
      break;
  }
  return CommandEnd::PLAY_ON;
}

// A debug command's number, read like "ACG %d" of the formatted input
// functions: the name at the very start, optional white space, then a decimal
// number with an optional sign; whatever follows is ignored. Numbers too long
// for any table stop growing instead of overflowing; the refusals quote them
// as typed.
struct DebugNumber {
  long long value;
  const char* text;
  int length;
};

bool read_debug_command(const char* line, const char* name, DebugNumber& n) {
  for (int i = 0; i < 3; ++i) {
    if (line[i] != name[i]) return false;
  }
  const char* p = line + 3;
  while (std::isspace(uint8_t(*p))) ++p;
  n.text = p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(uint8_t(*p))) return false;
  n.value = 0;
  for (; std::isdigit(uint8_t(*p)); ++p) {
    if (n.value < 1000000000LL) n.value = n.value * 10 + (*p - '0');
  }
  if (negative) n.value = -n.value;
  n.length = int(p - n.text);
  return true;
}

// Called only with an object number that object_number_ok let through.
void report(const char* format, long long n, unsigned value) {
  char text[80];
  std::snprintf(text, sizeof text, format, int(n), int(value));
  console_write(text);
}

bool object_number_ok(const char* name, const DebugNumber& n) {
  if (n.value >= 1 && n.value <= database.game_header.OBJ_NO) return true;
  char text[120];
  std::snprintf(text, sizeof text, "%s: no object %.*s (objects are 1 to %u)\n", name, n.length, n.text,
                unsigned(database.game_header.OBJ_NO));
  console_write(text);
  return false;
}

// True when the line was one of the four debug commands.
bool debug_command(const char* line) {
  DebugNumber n{};
  if (read_debug_command(line, "ACG", n)) {
    if (n.value < 0 || n.value >= database.game_header.SCR_NO) {
      char text[120];
      std::snprintf(text, sizeof text, "ACG: no screen %.*s (screens are 0 to %d)\n", n.length, n.text,
                    int(database.game_header.SCR_NO) - 1);
      console_write(text);
      return true;
    }
    free_screen();
    check_screen_change(change_screen(int16_t(n.value)));
    return true;
  }
  if (read_debug_command(line, "ACF", n)) {
    if (object_number_ok("ACF", n))
      report("OBJ: %d, Flags: %d\n", n.value, database.object_states[n.value - 1].FLG);
    return true;
  }
  if (read_debug_command(line, "ACC", n)) {
    if (object_number_ok("ACC", n))
      report("OBJ: %d, Cond: %d\n", n.value, database.object_states[n.value - 1].CDT);
    return true;
  }
  if (read_debug_command(line, "ACS", n)) {
    if (object_number_ok("ACS", n)) {
      report("OBJ: %d, Size: %d bytes\n", n.value,
             unsigned(database.object_files[n.value - 1].paragraphs) * 16u);
    }
    return true;
  }
  return false;
}

// The first record of the object's command list that answers the sentence;
// false when none does.
bool find_command(const Sentence& s, uint16_t& command) {
  const ByteView block = object_block(s.object1);
  ProcContext context{s.object1, 0, 0, 0, 0};
  uint16_t count = 0;
  if (!format::read_u16(command_list(s.object1), 0, count)) {
    data_error(context, "command list outside the object block");
  }
  for (uint16_t i = 0; i < count; ++i) {
    context.command = i;
    uint32_t at = 0;
    uint16_t verb = 0, obj2 = 0;
    if (!command_record_offset(s.object1, i, at) || !format::read_u16(block, at, verb) ||
        !format::read_u16(block, size_t(at) + 2, obj2)) {
      data_error(context, "command record outside the object block");
    }
    if (verb == s.verb && obj2 == s.object2) {
      command = i;
      return true;
    }
  }
  return false;
}

void refuse(const char* line) {
  if (const format::Rows* own = own_reply(format::REPLY_REFUSAL)) {
    print_own_rows(*own, line);
    return;
  }
  switch (random_word() % 5) {
    case 0:
      print_text("'");
      print_text(line);
      print_text("' not available\n\r");
      break;
    case 1:
      print_text("You can't do that here\n\r");
      break;
    case 2:
      print_text("No way man...no way!\n\r");
      break;
    case 3:
      print_text("Don't even try it\n\r");
      break;
    default:
      print_text("You cant ");
      print_text(line);
      print_text("\n\r");
      break;
  }
}

}  // namespace

CommandEnd dispatch_command(char* line) {
  if (debug_command(line)) {
    story_command({line, 0, 0, 0, -1, StoryReply::DEBUG});
    return CommandEnd::PLAY_ON;
  }
  // With texts of its own a game may rewrite the line; the typed line, which
  // the history keeps, is still normalised in place as the parser leaves it.
  char rewritten[SLOT_BYTES];
  if (database.texts) {
    normalise_line(line);
    if (const uint16_t key = rewrite_line(line, rewritten)) {
      story_command({line, 0, 0, 0, -1, StoryReply::KEY});
      return key_of_alias(key);
    }
    line = rewritten;
  } else {
    normalise_line(line);
  }
  const CommandEnd asked = engine_word(line);
  if (asked != CommandEnd::PLAY_ON) {
    story_command({line, 0, 0, 0, -1, StoryReply::ENGINE});
    return asked;
  }
  Sentence sentence{};
  const ParseResult parsed = parse_sentence(line, sentence);
  StoryCommand told{line, sentence.verb, sentence.object1, sentence.object2, -1, StoryReply::NONE};
  // The listener hears of the line before its reply is printed.
  const auto answer = [&](StoryReply reply, format::ReplyGroup group, const auto& replies) {
    told.reply = reply;
    story_command(told);
    print_reply(group, replies, line);
    return CommandEnd::PLAY_ON;
  };
  switch (parsed) {
    case ParseResult::OK:
      break;
    case ParseResult::EMPTY_LINE:
      return answer(StoryReply::EMPTY_LINE, format::REPLY_EMPTY_LINE, empty_line_replies);
    case ParseResult::NO_VERB:
      return answer(StoryReply::NO_VERB, format::REPLY_NO_VERB, no_verb_replies);
    case ParseResult::NO_OBJECT:
      return answer(StoryReply::NO_OBJECT, format::REPLY_NO_OBJECT, no_object_replies);
    case ParseResult::BAD_SECOND:
      return answer(StoryReply::BAD_SECOND, format::REPLY_BAD_SECOND, bad_second_replies);
  }
  uint16_t command = 0;
  if (!find_command(sentence, command)) {
    told.reply = StoryReply::REFUSED;
    story_command(told);
    refuse(line);
    return CommandEnd::PLAY_ON;
  }
  told.command = command;
  story_command(told);
  return run_command(sentence.object1, command);
}
