/*
 * Builds synthetic games of a chosen size, writes them out as a folder of game files, and makes
 * the key scripts that play them. Words, pictures and positions are computed from object, verb and
 * screen numbers, so one Shape gives the same game each time and a script can name an object
 * without reading the game. make_game gathers verbs, screens, objects and palette, and write_game
 * stores the result. Objects and verbs count from 1, screens from 0. The placing rule in screen_of
 * must stay in step with object_on_screen and walk_script.
 */
#include "large_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

using format::Bytes;
using format::Proc;

// Internal function numbers the generated commands use.
constexpr uint16_t SETC = 3, ORF = 5, GOSCR = 7, PRINT = 20, IFFAEE = 33;

constexpr int ROOM_ROWS = 109;  // the room picture above the text window
constexpr int PICTURE_W = 24, PICTURE_H = 16;

// Words of three consonant-vowel syllables, spread by a multiplier so that
// neighbouring numbers do not share their first letters more often than the
// words of a real game do.
constexpr char CONSONANTS[] = "BDFGKLMNPRSTVZ";
constexpr char VOWELS[] = "AEIOU";
constexpr unsigned SYLLABLES = 14 * 5;
constexpr unsigned WORDS = SYLLABLES * SYLLABLES * SYLLABLES;

// 7919 shares no factor with WORDS (343,000), so different numbers below WORDS give different
// words. For i = 0, n is 12345: the syllables are 25, 36 and 2, which spell TEPIFA.
std::string word(unsigned i) {
  unsigned n = unsigned((uint64_t(i) * 7919u + 12345u) % WORDS);
  std::string w;
  for (int s = 0; s < 3; ++s) {
    unsigned syllable = n % SYLLABLES;
    n /= SYLLABLES;
    w += CONSONANTS[syllable % 14];
    w += VOWELS[syllable / 14];
  }
  return w;
}

constexpr const char* ADJECTIVES[] = {"OLD",     "RED",   "SMALL", "BRASS",  "IRON",   "BROKEN",
                                      "DUSTY",   "GREEN", "HEAVY", "SILVER", "WOODEN", "TALL",
                                      "CRACKED", "BLUE",  "ROUND", "BLACK"};

// Verbs take their words from 0 up, their synonyms from 50,000 up and nouns from 100,000 up. The
// ranges stay apart while there are fewer than 50,000 verbs and object numbers stay below 243,000.
constexpr unsigned VERB_WORDS = 0, NOUN_WORDS = 100000;

// Lays a text out for the 40-column window: "\n\r" at the last space that
// fits, and at the end.
std::string wrapped(const std::string& text) {
  std::string out, line, word_so_far;
  auto flush_word = [&] {
    if (word_so_far.empty()) return;
    // The 1 is the joining space: 35 characters and a 4-letter word make exactly 40 and stay
    // together, a 5-letter word starts a new line. A word longer than 40 is not split.
    if (!line.empty() && line.size() + 1 + word_so_far.size() > 40) {
      out += line + "\n\r";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word_so_far;
    word_so_far.clear();
  };
  for (char c : text) {
    if (c == ' ') {
      flush_word();
    } else {
      word_so_far += c;
    }
  }
  // The last word has no space after it to flush it.
  flush_word();
  return out + line + "\n\r";
}

format::Picture patterned(uint16_t x, uint16_t y, uint16_t w, uint16_t h, unsigned seed) {
  format::Picture p;
  p.x = x;
  p.y = y;
  p.width = w;
  p.rows = h;
  p.pixels.resize(size_t(w) * h);
  // Pixels stay within 16 to 64, clear of entries 0 and 15, which palette() sets for the letters.
  // Row 13, column 25, seed 3 gives 16 + 11 + 0 = 27. Seeds 48 apart draw the same picture.
  for (unsigned r = 0; r < h; ++r) {
    for (unsigned c = 0; c < w; ++c) {
      // Bands and blocks of a few colours: art compresses about like this.
      p.pixels[size_t(r) * w + c] = uint8_t(16 + (((r / 6) * 3 + (c / 10) + seed) % 48) + ((r ^ c) & 1));
    }
  }
  return p;
}

Bytes palette() {
  Bytes p(format::PALETTE_SIZE);
  // Every entry a different colour, so that a picture converted to PNG and
  // back keeps its indices.
  for (unsigned i = 0; i < 256; ++i) {
    // This byte alone tells the entries apart; the third is shared by pairs.
    p[3 * i] = uint8_t(i);
    p[3 * i + 1] = uint8_t((i * 5 + 40) & 0xFF);
    p[3 * i + 2] = uint8_t(255 - i / 2);
  }
  // Black paper and white ink for the letter set (still unique colours).
  for (size_t c = 0; c < 3; ++c) {
    p[c] = 0;
    p[3 * 15 + c] = 255;
  }
  return p;
}

// A verb's number is its position plus one, and the commands in object() rely on the numbers of
// these first five. A count below 5 still returns all five.
std::vector<std::vector<std::string>> verbs(int count) {
  std::vector<std::vector<std::string>> v = {
      {"LOOK", "LOOK AT", "EXAMINE", "L"},
      {"GO", "GO THROUGH", "ENTER", "WALK"},
      {"TAKE", "GET", "PICK UP"},
      {"PUT\xFEIN", "PUT\xFEON", "PUT"},
      // The one-part word first: USE X WITH Y is read twice, the worst case
      // of the parser.
      {"USE", "USE\xFEWITH"},
  };
  for (int n = int(v.size()) + 1; n <= count; ++n) {
    std::string w = word(VERB_WORDS + unsigned(n)), synonym = word(VERB_WORDS + 50000 + unsigned(n));
    if (n % 3 == 0) {
      v.push_back({w, synonym, w + "\xFEWITH"});
    } else if (n % 3 == 1) {
      v.push_back({w + "\xFEON", w, synonym});
    } else {
      v.push_back({w, synonym});
    }
  }
  return v;
}

// Deals objects out in turn: with 200 screens, objects 1, 201 and 401 land on screen 0.
int screen_of(const Shape& shape, int k) { return shape.all_here ? 0 : (k - 1) % shape.screens; }

// The first object dealt to each screen is its door, so a screen has one only if there are at
// least as many objects as screens.
bool is_door(const Shape& shape, int k) { return shape.all_here ? k == 1 : k <= shape.screens; }

Proc print(const std::string& text) { return Proc{PRINT, format::args::text(wrapped(text))}; }

format::Object object(const Shape& shape, int k) {
  format::Object o;
  o.scr = int16_t(screen_of(shape, k));
  format::ObjectBlock& b = o.block;
  // The moduli keep the whole picture inside the room: x is at most 295 and y at most 92.
  uint16_t x = uint16_t((k * 37) % (320 - PICTURE_W)), y = uint16_t((k * 11) % (ROOM_ROWS - PICTURE_H));
  b.pictures.push_back(patterned(x, y, PICTURE_W, PICTURE_H, unsigned(k)));
  b.pictures.push_back(patterned(x, y, PICTURE_W, PICTURE_H, unsigned(k) + 7));
  b.names = {full_name(k), noun(k)};
  if (is_door(shape, k)) b.names.push_back("DOOR");

  const uint16_t self = uint16_t(k);
  b.commands.push_back({1,
                        0,
                        0,
                        {print("It is the " + full_name(k) +
                               ". Someone left it here long ago, and nobody "
                               "has come back for it since. Number " +
                               std::to_string(k) + " of " + std::to_string(shape.objects) + ".")}});
  // The held case is tested first, because the other branch sets FLG_CARRIED and a later test
  // would then see it set.
  b.commands.push_back(
      {3,
       0,
       0,
       {Proc{IFFAEE, format::args::if_flags(self, format::FLG_CARRIED, format::FLG_CARRIED,
                                            {print("You have it already.")})},
        Proc{IFFAEE, format::args::if_flags(
                         self, format::FLG_CARRIED, 0,
                         {Proc{ORF, format::args::words({self, format::FLG_CARRIED})}, print("Taken.")})}}});
  if (shape.verbs > 5) {
    // Picks a verb from 6 to shape.verbs; the check above prevents a modulo by zero. Object 1000
    // with 500 verbs gets 6 + 10 = 16.
    uint16_t verb = uint16_t(6 + k % (shape.verbs - 5));
    b.commands.push_back({verb, 0, 0, {print("Nothing happens to the " + noun(k) + ".")}});
  }
  if (k % 10 == 0 && k > 1) {
    b.commands.push_back(
        {5,
         uint16_t(k - 1),
         0,
         {Proc{SETC, format::args::words({self, 1})}, print("The " + noun(k) + " changes.")}});
  }
  if (is_door(shape, k)) {
    // The last screen leads back to screen 0. walk_script steps the same way, or it would name
    // objects of another room.
    int next = shape.all_here ? 0 : (screen_of(shape, k) + 1) % shape.screens;
    b.commands.push_back(
        {2, 0, 0, {print("You walk on."), Proc{GOSCR, format::args::words({uint16_t(next)})}}});
  }
  return o;
}

}  // namespace

Shape shape_for(int objects, bool all_here) {
  Shape s;
  s.objects = objects;
  // At least one screen, since the placing divides by this count.
  s.screens = std::max(1, objects / 5);
  s.verbs = std::max(5, objects / 2);
  s.all_here = all_here;
  return s;
}

std::string noun(int object) { return word(NOUN_WORDS + unsigned(object)); }

std::string full_name(int object) {
  return std::string(ADJECTIVES[unsigned(object) % std::size(ADJECTIVES)]) + " " + noun(object);
}

std::string verb_word(int verb) {
  std::vector<std::vector<std::string>> v = verbs(verb);
  std::string w = v[size_t(verb - 1)][0];
  // Without a separator find returns npos and substr keeps the whole word; "PUT\xFEIN" gives PUT.
  return w.substr(0, w.find('\xFE'));
}

int object_on_screen(const Shape& shape, int screen, int nth) {
  // The inverse of screen_of: screen 3, nth 2 of 200 screens is object 404, and (404 - 1) % 200 is
  // 3 again. A result of 0 means the screen has no such object.
  int k = shape.all_here ? nth + 1 : screen + 1 + nth * shape.screens;
  return k <= shape.objects ? k : 0;
}

format::Game make_game(const Shape& shape) {
  format::Game g;
  g.verbs = verbs(shape.verbs);
  for (int s = 0; s < shape.screens; ++s) g.screens.push_back(patterned(0, 0, 320, ROOM_ROWS, unsigned(s)));
  for (int k = 1; k <= shape.objects; ++k) g.objects.push_back(object(shape, k));
  g.palette = palette();
  return g;
}

format::Game make_big_block_game() {
  format::Game g;
  g.verbs = verbs(5);
  g.screens.push_back(patterned(0, 0, 320, ROOM_ROWS, 0));
  g.palette = palette();

  format::Object o;
  o.scr = 0;
  format::ObjectBlock& b = o.block;
  b.names = {"BIG CHEST", "CHEST"};
  for (int c = 0; c < 400; ++c) {
    b.commands.push_back({uint16_t(1 + c % 5),
                          0,
                          0,
                          {print("The chest, seen for the " + std::to_string(c) + "th time."),
                           Proc{SETC, format::args::words({1, uint16_t(c % 200)})}}});
  }
  const size_t limit = size_t(0xFFFF) * format::PARAGRAPH;
  for (unsigned c = 0;; ++c) {
    // The offsets keep each 64 by 68 picture within 320 by 109.
    b.pictures.push_back(patterned(uint16_t(c % 256), uint16_t(c % 41), 64, 68, c));
    // The size is known only by building the block again, so each picture is added first and the
    // one that passes the limit is taken off.
    if (b.bytes().size() > limit) {
      b.pictures.pop_back();
      break;
    }
  }
  g.objects.push_back(std::move(o));
  return g;
}

void write_game(const std::filesystem::path& dir, const format::Game& game) {
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, const Bytes& bytes) {
    FILE* f = std::fopen((dir / name).c_str(), "wb");
    // A failure ends the whole program, so callers get no error back.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      std::exit(1);
    }
    std::fclose(f);
  };
  const auto* names = format::GAME_FILE_NAMES;
  write(names[format::GF_GAME_DAT], game.bytes());
  write(names[format::GF_CHAR_DAT], format::test_font());
  write(names[format::GF_TITLE], format::gfx_bytes(patterned(0, 16, 320, 100, 3), format::TITLE_GFX_BYTES));
  write(names[format::GF_FINAL], format::gfx_bytes(patterned(0, 56, 320, 100, 5), format::TITLE_GFX_BYTES));
  for (unsigned i = 1; i <= format::END_MESSAGE_PICTURES; ++i) {
    // Relies on the end pictures' names standing in a row from GF_END1.
    write(names[format::GF_END1 + i - 1],
          format::gfx_bytes(patterned(78, 55, 163, 69, i), format::ENDMSG_GFX_BYTES));
  }
}

std::string walk_script(const Shape& shape, int keys) {
  std::string script = "Enter  # START GAME\n";
  // Counts the Enter that starts the game.
  int typed = 1;
  auto type = [&](const std::string& line) {
    script += "\"" + line + "\" Enter\n";
    typed += int(line.size()) + 1;
  };
  int s = 0;
  while (typed < keys) {
    // Position 0 is the door, so the objects looked at are the second and third; either may be 0
    // in a sparse room.
    int a = object_on_screen(shape, s, 1), b = object_on_screen(shape, s, 2);
    if (a) type("look " + noun(a));
    if (b) type("examine " + full_name(b));
    // Typed in every round, so the count grows even in a room with nothing else. Rounds are not
    // cut short, so the total may pass `keys`.
    type("go door");
    s = shape.all_here ? 0 : (s + 1) % shape.screens;
  }
  return script + "F10 \"y\"\n";
}

}  // namespace bench
