/*
 * Decodes a game's data files into a DGame of plain values and reports the rules they break to a
 * Diagnostics. Reader walks the main data file from header and tables to vocabulary, screens and
 * objects; inside an object's block proc() and dialog() call each other down the nested lists. The
 * remaining files are read even when the main one fails. Reader's members carry what the walk
 * shares: the view and target of the object at hand, the counts that references are checked
 * against, and notes that can be judged only once all objects are known, which cross_checks() does
 * last.
 */
#include "gamefile.h"

#include <algorithm>
#include <array>
#include <set>

#include "procedures.h"
#include "walk_steps.h"

namespace kit {
using format::ByteView;

// Goes up by one for each call of proc() and dialog(), also for calls that end at a limit or find
// a dialog already read. Nothing here sets it back, so it adds up over several reads.
size_t walk_steps = 0;

namespace {

// A procedure reached through more nested lists, dialog records and answers
// than the engine follows ends the game with a data error when it runs.
const std::string TOO_DEEP =
    ": nested more than " + std::to_string(format::MAX_NESTING) +
    " levels deep (conditionals, dialog records and answers), which the engine refuses";
// Nested entries that lead to the same list are read once for every way
// there, so a few of them on each level multiply without limit; past this
// many procedures in one object the rest are left unread.
constexpr size_t MAX_PROCS_PER_OBJECT = 100000;

// A word or name of the game file as a message quotes it: bytes outside
// the letters escaped, and no longer than a typed line could match, since a
// damaged file may hold a "name" the size of its block, and every message
// about that object quotes it.
constexpr size_t MAX_SHOWN_LETTERS = 64;

// Works on the first 64 bytes of s: a byte 0x07 comes out as \x07, a byte 0xFE as three dots, and
// a 70-letter name as its first 64 letters and three dots.
std::string shown(const std::string& s) {
  std::string out;
  // The unsigned type matters: as a signed char a byte such as 0xE4 would be negative, and %02X
  // would print it sign-extended.
  for (unsigned char c : s.substr(0, MAX_SHOWN_LETTERS)) {
    if (c == 0xFE)
      out += "...";
    else if (c < 0x20 || c >= 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    } else
      out += char(c);
  }
  // Tests the length of s, not of out, because escapes make out longer: 64 control bytes give 256
  // characters and still nothing was cut.
  if (s.size() > MAX_SHOWN_LETTERS) out += "...";
  return out;
}

// Holds the state of a single read. The lists for cross_checks() and the set of reached screens
// only grow, so each game needs a fresh Reader.
class Reader {
 public:
  Reader(Diagnostics& d) : diags_(d) {}

  // A failure to read the main file leaves g.ok false, yet others() still runs, so one pass
  // reports on all the files.
  DGame run(const GameInput& input) {
    DGame g;
    in_ = &input;
    dat_name_ = input.name_of(format::GAME_FILE_NAMES[format::GF_GAME_DAT]);
    g.dat_name = dat_name_;
    if (std::string why; !input.read(format::GAME_FILE_NAMES[format::GF_GAME_DAT], data_, why)) {
      diags_.error(dat_name_, {}, why);
      others(g);
      return g;
    }
    // file_, and block_ sliced from it later, point into data_, so data_ must not be resized or
    // reassigned while the walk goes on.
    file_ = ByteView{data_.data(), data_.size()};
    game(g);
    others(g);
    return g;
  }

 private:
  void err(const std::string& m) { diags_.error(dat_name_, {}, m); }
  void warn(const std::string& m) { diags_.warning(dat_name_, {}, m); }

  // Wrong counts in the header are reported and the walk goes on; it gives up only where a table
  // it has to step through is not there. g.ok therefore means that the tables could be walked, not
  // that no rule is broken.
  void game(DGame& g) {
    if (!format::read_header(file_, g.header)) {
      err("shorter than its 22-byte header");
      return;
    }
    if (data_[0] != format::MAGIC_0 || data_[1] != format::MAGIC_1) {
      err("does not begin with the letters DS");
      return;
    }
    const format::Header& h = g.header;
    if (h.SCR_NO == 0) err("SCR_NO is 0; a game needs at least one screen");
    if (h.OBJ_NO == 0) err("OBJ_NO is 0; a game needs at least one object");
    if (h.SCR_NO > format::MAX_TABLE_ENTRIES) err("SCR_NO " + std::to_string(h.SCR_NO) + " is above 10,922");
    if (h.OBJ_NO > format::MAX_TABLE_ENTRIES) err("OBJ_NO " + std::to_string(h.OBJ_NO) + " is above 10,922");
    if (h.COMM_SIZE == 0) err("COMM_SIZE is 0");
    if (h.COMM_SIZE > format::MAX_COMM_SIZE)
      err("COMM_SIZE " + std::to_string(h.COMM_SIZE) + " is above 65,535");
    // One slice covers both tables, the screens' entries first and the objects' directly behind
    // them.
    ByteView tables =
        file_.slice(format::HEADER_SIZE, format::FILE_ENTRY_SIZE * (size_t(h.SCR_NO) + h.OBJ_NO));
    // An empty slice is the sign of a range outside the file, but it is also what zero entries
    // give, so the counts have to be looked at too.
    if (tables.empty() && h.SCR_NO + h.OBJ_NO > 0) {
      err("the screen and object tables run past the end of the file");
      return;
    }
    ByteView states = file_.slice(h.OBJ_PTR, format::OBJECT_STATE_SIZE * size_t(h.OBJ_NO));
    if (states.empty() && h.OBJ_NO > 0) {
      err("the object state table (OBJ_PTR " + std::to_string(h.OBJ_PTR) + ") runs past the end of the file");
      return;
    }
    ByteView pal = file_.slice(h.PAL_OFFSET, format::PALETTE_SIZE);
    // Nothing later depends on the palette, so a missing one is reported without a return and
    // g.palette stays zeroed.
    if (pal.empty())
      err("the palette (PAL_OFFSET " + std::to_string(h.PAL_OFFSET) + ") runs past the end of the file");
    else
      std::copy(pal.data, pal.data + pal.size, g.palette.begin());
    // Has to come before the objects, since object() checks each command's verb against the number
    // of verbs found here.
    vocabulary(g);
    verb_count_ = g.verbs.size();
    g.ok = true;
    for (size_t s = 0; s < h.SCR_NO; ++s) {
      format::FileEntry e;
      format::read_file_entry(tables, s, e);
      g.screens.push_back(screen(s, e));
    }
    // Skips the screens' entries: with 3 screens, the first object's entry is the fourth of the
    // common table.
    ByteView otab = tables.from(format::FILE_ENTRY_SIZE * size_t(h.SCR_NO));
    // All entries and states go in before any block is read. object() keeps a pointer to its
    // element in cur_, so g.objects must not grow during the walk.
    for (size_t k = 0; k < h.OBJ_NO; ++k) {
      DObject o;
      format::read_file_entry(otab, k, o.entry);
      format::read_object_state(states, k, o.state);
      g.objects.push_back(std::move(o));
    }
    // Needed before the first object() call: object_arg() and read_goscr() compare with these
    // counts, and at their initial 0 they would report valid references as missing.
    obj_no_ = h.OBJ_NO;
    scr_no_ = h.SCR_NO;
    for (size_t k = 0; k < g.objects.size(); ++k) {
      object(k, g.objects[k]);
      // The stored state is wrong whatever became of the block.
      if (g.objects[k].state.FLG & format::FLG_RESIDENT)
        err(obj_name_ + ": FLG_RESIDENT is set in the stored state");
    }
    // Comes last because a procedure of an early object may name a condition of a later one, whose
    // highest condition is known only after its block is read.
    cross_checks(g);
  }

  // Words end with a zero byte, an extra zero byte ends a verb, and VOCAB_END ends the block. GO 0
  // WALK 0 0 LOOK 0 0 0xFF gives two verbs, the first with the words GO and WALK. On damage the
  // verbs read so far are kept.
  void vocabulary(DGame& g) {
    const format::Header& h = g.header;
    // A COMM_SIZE above the limit has been reported already; here it is cut down so that the slice
    // covers no more than the limit.
    ByteView v = file_.slice(h.COMM_OFFSET, std::min<size_t>(h.COMM_SIZE, format::MAX_COMM_SIZE));
    if (v.empty()) {
      err("the vocabulary block (COMM_OFFSET " + std::to_string(h.COMM_OFFSET) + ", COMM_SIZE " +
          std::to_string(h.COMM_SIZE) + ") runs past the end of the file");
      return;
    }
    size_t at = 0;
    std::vector<std::string> entry;
    for (;;) {
      if (at >= v.size) {
        err("the vocabulary block has no end mark 0xFF");
        break;
      }
      if (v.data[at] == format::VOCAB_END) break;
      size_t len;
      if (!format::string_length(v, at, len)) {
        err("the vocabulary block has no end mark 0xFF (it ends inside a word)");
        break;
      }
      std::string w(reinterpret_cast<const char*>(v.data + at), len);
      at += len + 1;
      if (!w.empty()) {
        entry.push_back(w);
        // The verb being read is not yet in g.verbs, hence the + 1. Verbs count from 1, as in the
        // command records, where 0 names none.
        std::string name = "verb " + std::to_string(g.verbs.size() + 1) + ", word \"" + shown(w) + "\"";
        // Only the first split mark divides the word; the length limit then holds for each of the
        // two parts, not for the whole word.
        size_t split = w.find(char(format::WORD_SPLIT));
        std::vector<std::string> parts;
        if (split == std::string::npos)
          parts = {w};
        else
          parts = {w.substr(0, split), w.substr(split + 1)};
        for (const std::string& p : parts) {
          if (p.size() > format::MAX_WORD_PART) warn(name + ": a part is longer than 29 bytes");
          if (std::any_of(p.begin(), p.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            warn(name + ": small letters can never match a typed line");
        }
      }
      // at already stands behind the word's own zero byte, so a zero here is the extra one that
      // closes the verb.
      if (at < v.size && v.data[at] == 0) {
        g.verbs.push_back(entry);
        entry.clear();
        ++at;
      }
    }
    // Keeps the words of a last verb that was not closed by its extra zero byte, whether the end
    // mark or damage stopped the loop.
    if (!entry.empty()) g.verbs.push_back(entry);
  }

  // Takes at as an offset into block. The result's ok tells whether there are pixels: when they
  // run past the block, the size and position are still filled in, but pixels stays empty.
  DPicture picture(ByteView block, size_t at, const std::string& where, bool need_fit = true) {
    DPicture p;
    ByteView v = block.from(at);
    format::PictureHeader h;
    if (!format::read_picture_header(v, h)) {
      err(where + ": the picture's header runs past the end of its block");
      return p;
    }
    p.rows = h.rows;
    p.width = h.width;
    p.x = h.x;
    p.y = h.y;
    if (!format::picture_fits(v)) {
      err(where + ": the " + std::to_string(h.width) + "x" + std::to_string(h.rows) +
          " picture runs past the end of its block");
      return p;
    }
    // Leaving the screen is an error but does not stop the decoding, as the pixels are all there.
    // A picture 40 wide at x 300 would reach column 340 and is reported.
    if (need_fit && (size_t(h.x) + h.width > 320 || size_t(h.y) + h.rows > 200))
      err(where + ": the " + std::to_string(h.width) + "x" + std::to_string(h.rows) + " picture at " +
          std::to_string(h.x) + ", " + std::to_string(h.y) + " leaves the 320x200 screen");
    // One byte for each pixel, directly behind the header; picture_fits() above has to succeed
    // before this range may be copied.
    p.pixels.assign(v.data + format::PICTURE_HEADER,
                    v.data + format::PICTURE_HEADER + size_t(h.rows) * h.width);
    p.ok = true;
    return p;
  }

  // A broken screen returns an empty picture rather than none, so that an index into g.screens
  // remains the screen's number.
  DPicture screen(size_t s, const format::FileEntry& e) {
    std::string where = "screen " + std::to_string(s);
    if (e.paragraphs == 0) {
      err(where + ": its picture block has 0 paragraphs");
      return {};
    }
    if (e.paragraphs > format::MAX_SCREEN_PARAGRAPHS)
      err(where + ": its picture block has " + std::to_string(e.paragraphs) + " paragraphs, more than 4,095");
    ByteView b = file_.slice(e.offset, size_t(e.paragraphs) * format::PARAGRAPH);
    if (b.empty()) {
      err(where + ": its picture block runs past the end of the file");
      return {};
    }
    return picture(b, 0, where);
  }

  // ---- objects ----
  void object(size_t k, DObject& o) {
    // Objects count from 1 in messages and in the data's references, while k counts from 0.
    obj_name_ = "object " + std::to_string(k + 1);
    procs_read_ = 0;
    const format::ObjectState& st = o.state;
    if (o.entry.paragraphs == 0) {
      err(obj_name_ + ": its block has 0 paragraphs");
      return;
    }
    block_ = file_.slice(o.entry.offset, size_t(o.entry.paragraphs) * format::PARAGRAPH);
    if (block_.empty()) {
      err(obj_name_ + ": its block runs past the end of the file");
      return;
    }
    uint32_t comm;
    // MAX_COND is the highest condition, not their number, so the pointer table has one entry
    // more: MAX_COND 2 means 3 entries, 12 bytes. Testing the whole table here is what lets the
    // loop below read entries without looking at the result.
    if (!format::read_u16(block_, format::OB_MAX_COND, o.max_cond) ||
        !format::read_u32(block_, format::OB_COMM_PTR, comm) ||
        !block_.contains(format::OB_SCR_PTR, 4 * (size_t(o.max_cond) + 1))) {
      err(obj_name_ + ": its condition table runs past the end of its block");
      return;
    }
    size_t names_at = format::name_list_offset(o.max_cond);
    // Names follow one another, each closed by a zero byte, and an empty one ends the list.
    // Running off the block keeps the names found so far, and the object is read further.
    for (size_t at = names_at;;) {
      size_t len;
      if (!format::string_length(block_, at, len)) {
        err(obj_name_ + ": its name list runs past the end of its block");
        break;
      }
      if (len == 0) break;
      o.names.emplace_back(reinterpret_cast<const char*>(block_.data + at), len);
      at += len + 1;
    }
    // From here on the object's findings quote its first name; the ones above can give only its
    // number.
    if (!o.names.empty()) obj_name_ += " \"" + shown(o.names[0]) + "\"";
    for (const std::string& n : o.names)
      if (std::any_of(n.begin(), n.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        warn(obj_name_ + ": name \"" + shown(n) + "\" has small letters and can never match a typed line");
    if (st.CDT > o.max_cond)
      err(obj_name_ + ": its condition CDT " + std::to_string(st.CDT) + " is above its MAX_COND " +
          std::to_string(o.max_cond));
    // The end is tested at the bottom because c has 16 bits: with MAX_COND 65,535 a test of c <=
    // max_cond would hold forever, as c wraps to 0.
    for (uint16_t c = 0;; ++c) {
      uint32_t p = 0;
      format::read_u32(block_, format::OB_SCR_PTR + 4 * size_t(c), p);
      o.scr_ptr.push_back(p);
      std::string where = obj_name_ + ", condition " + std::to_string(c);
      // Conditions may point to the same picture. It is decoded once under its offset, so a fault
      // in it is reported once, for the first condition that uses it.
      if (p >= block_.size)
        err(where + ": SCR_PTR " + std::to_string(p) + " lies outside its block of " +
            std::to_string(block_.size) + " bytes");
      else if (!o.pictures.count(p))
        o.pictures[p] = picture(block_, p, where);
      if (c == o.max_cond) break;
    }
    if (comm >= block_.size) {
      err(obj_name_ + ": COMM_PTR " + std::to_string(comm) + " lies outside its block of " +
          std::to_string(block_.size) + " bytes");
      o.loaded = false;
      return;
    }
    // The list is a count followed by that many 16-bit offsets, which are relative to the list
    // itself: with COMM_PTR 200, an offset of 20 means a record at 220 of the block.
    ByteView list = block_.from(comm);
    uint16_t n;
    if (!format::read_u16(list, 0, n) || !list.contains(2, 2 * size_t(n))) {
      err(obj_name_ + ": its command list runs past the end of its block");
      return;
    }
    // dialog() stores what it reads through cur_, so this must be set before the first procedure
    // is followed.
    cur_ = &o;
    for (uint16_t i = 0; i < n; ++i) {
      uint16_t rec;
      format::read_u16(list, 2 + 2 * size_t(i), rec);
      cmd_name_ = obj_name_ + ", command " + std::to_string(i);
      DCommand c;
      size_t at = comm + size_t(rec);
      // A record that cannot be read still takes its place in o.commands, which keeps positions
      // there equal to the command numbers in the messages.
      if (!format::read_u16(block_, at, c.verb) || !format::read_u16(block_, at + 2, c.obj2) ||
          !format::read_u16(block_, at + 4, c.rsv)) {
        err(cmd_name_ + ": its record runs past the end of its block");
        o.commands.push_back(c);
        continue;
      }
      if (c.verb == 0 || c.verb > verb_count_)
        warn(cmd_name_ + ": verb " + std::to_string(c.verb) + " does not exist, so the command never runs");
      if (c.obj2 > obj_no_) warn(cmd_name_ + ": second object " + std::to_string(c.obj2) + " does not exist");
      for (size_t p = 0;; ++p) {
        // An entry is a 16-bit procedure number and a 32-bit argument offset. The number 0 ends
        // the list and needs no offset behind it, so the two are read and checked separately.
        size_t e = at + format::COMMAND_RECORD_HEADER + format::PROCEDURE_ENTRY_SIZE * p;
        uint16_t num;
        if (!format::read_u16(block_, e, num)) {
          err(cmd_name_ + ": its procedure list runs past the end of its block");
          break;
        }
        if (num == 0) break;
        std::string where = cmd_name_ + ", procedure " + std::to_string(p);
        uint32_t off;
        if (!format::read_u32(block_, e + 2, off)) {
          err(where + ": the entry runs past the end of its block");
          break;
        }
        if (num > format::MAX_COMMAND_PROC)
          err(where + ": procedure number " + std::to_string(num) +
              " is above 42, which a command's own list may not name");
        // Reported, but the offset is still followed. In a command's own list it counts from the
        // start of the block, unlike the offsets of nested entries and answers.
        if (off & format::ARG_OFFSET_LIMIT)
          err(where + ": argument offset " + std::to_string(off) + " has bit 15 set");
        c.procs.push_back(proc(num, off, where, 0));
        // Commands may share one long list: past the object's limit its
        // entries are not read at all, each of them would only repeat
        // the limit's finding.
        if (procs_read_ > MAX_PROCS_PER_OBJECT) break;
      }
      o.commands.push_back(std::move(c));
      if (procs_read_ > MAX_PROCS_PER_OBJECT) break;
    }
    // Reached even when single commands were damaged: loaded says that the command list was there
    // to walk. cross_checks() passes over objects without it.
    o.loaded = true;
  }

  // What a slot's reader gets: the procedure to fill in, where its
  // arguments start, its name in findings and how deep it is nested.
  struct Call {
    // p and where refer to variables of the running proc() and its caller, so a Call must not be
    // kept beyond the reader's return. What has to last is copied out.
    DProc& p;
    size_t at;
    const std::string& where;
    int depth;
  };
  using SlotReader = void (Reader::*)(Call&);

  // Picks a reader by the layout of the arguments, so procedures with the same layout share one. A
  // layout without a case here would get no reader, and its arguments would go unread without a
  // finding.
  static constexpr SlotReader reader(format::Arguments shape) {
    switch (shape) {
      case format::Arguments::NONE:
        return nullptr;
      case format::Arguments::NUMBER:
        return &Reader::read_delay;
      case format::Arguments::SCREEN:
        return &Reader::read_goscr;
      case format::Arguments::TEXT:
        return &Reader::read_print;
      case format::Arguments::OBJECT_CONDITION:
        return &Reader::read_setc;
      case format::Arguments::OBJECT_MASK:
        return &Reader::read_flag_op;
      case format::Arguments::OBJECT_SCREEN:
        return &Reader::read_setscr;
      case format::Arguments::CONDITION_TEST:
      case format::Arguments::FLAGS_TEST:
        return &Reader::read_test;
      case format::Arguments::DIALOG:
        return &Reader::read_dialog;
    }
    return nullptr;
  }

  // Reads one procedure and, through its reader, everything below it. The order of the checks
  // counts: the limit on the number comes first so that it bounds all calls, and the slot and
  // block checks come before a reader is looked up and used.
  DProc proc(uint16_t num, size_t at, const std::string& where, int depth) {
    // Procedures without arguments have no reader.
    static constexpr auto readers = [] {
      // Starts out as null pointers, so a slot that no procedure fills has no reader. The extra
      // element lets a procedure number serve as the index as it is.
      std::array<SlotReader, format::INTERNAL_FUNCTION_SLOTS + 1> r{};
      for (const format::ProcedureInfo& info : format::PROCEDURES) r[info.slot] = reader(info.arguments);
      return r;
    }();
    ++walk_steps;
    DProc p;
    p.number = num;
    p.at = at;
    // Counts before comparing: procedure 100,000 is read, number 100,001 gives the one finding,
    // and later ones come back marked unreadable without a word. The loops in object() look at the
    // same counter to stop.
    if (++procs_read_ > MAX_PROCS_PER_OBJECT) {
      if (procs_read_ == MAX_PROCS_PER_OBJECT + 1)
        err(where + ": the object's lists lead to more than " + std::to_string(MAX_PROCS_PER_OBJECT) +
            " procedures (nested entries that share a list multiply); the rest is not read");
      p.ok = false;
      return p;
    }
    if (depth > int(format::MAX_NESTING)) {
      err(where + TOO_DEEP);
      p.ok = false;
      return p;
    }
    // The index into readers further down relies on this check, since a damaged file can hold any
    // 16-bit number here.
    if (!is_procedure(num)) {
      err(where + ": procedure number " + std::to_string(num) +
          " names an empty slot of the internal functions");
      return p;
    }
    // Applies to procedures without arguments too: their offset is not used, but it has to lie
    // inside the block.
    if (at >= block_.size) {
      err(where + ": its argument block at " + std::to_string(at) + " lies outside its block");
      p.ok = false;
      return p;
    }
    if (SlotReader read = readers[num]) {
      Call c{p, at, where, depth};
      (this->*read)(c);
    }
    return p;
  }

  // The first n words of the arguments into c.p.words.
  bool words(Call& c, size_t n) {
    // On failure the finding is already made and p.ok cleared, so a reader just returns. Words
    // read before the end of the block stay in p.words.
    for (size_t i = 0; i < n; ++i) {
      uint16_t w;
      if (!format::read_u16(block_, c.at + 2 * i, w)) {
        err(c.where + ": its arguments run past the end of its block");
        c.p.ok = false;
        return false;
      }
      c.p.words.push_back(w);
    }
    return true;
  }
  // soft: the engine only complains about such an object and goes on.
  bool object_arg(Call& c, uint16_t o, bool soft) {
    // Valid objects are 1 up to the object count. The caller decides by soft between a warning and
    // an error; the result is the same false.
    if (o == 0 || o > obj_no_) {
      std::string m = c.where + ": object " + std::to_string(o) + " does not exist";
      soft ? warn(m + " (the engine prints an error and goes on)") : err(m);
      return false;
    }
    return true;
  }

  // Only an existing object is noted, because cross_checks() uses the number as an index without
  // testing it again.
  void read_setc(Call& c) {
    // The condition's range is known once that object is read; checked later.
    if (words(c, 2) && object_arg(c, c.p.words[0], false))
      setc_checks_.push_back({c.p.words[0], c.p.words[1], c.where});
  }
  // Noted even if the object does not exist; cross_checks() only compares this number with those
  // of real objects, so such a note matches nothing.
  void read_flag_op(Call& c) {
    if (!words(c, 2)) return;
    object_arg(c, c.p.words[0], false);
    flag_ops_.push_back({c.p.number, c.p.words[0], c.p.words[1]});
  }
  void read_goscr(Call& c) {
    if (!words(c, 1)) return;
    // Read as signed, so the word 0xFFFF is -1, which is accepted but counts as reaching no
    // screen. With 3 screens, 0 to 2 are valid and 3 or -2 is an error.
    int16_t s = int16_t(c.p.words[0]);
    if (s != -1 && (s < 0 || s >= int(scr_no_)))
      err(c.where + ": goscr to screen " + std::to_string(s) + ", which does not exist");
    else if (s >= 0)
      reached_.insert(s);
  }
  void read_setscr(Call& c) {
    if (words(c, 2)) object_arg(c, c.p.words[0], false);
  }
  void read_print(Call& c) {
    size_t len;
    if (!format::string_length(block_, c.at, len)) {
      err(c.where + ": its text runs past the end of its block");
      c.p.ok = false;
    } else {
      c.p.text.assign(reinterpret_cast<const char*>(block_.data + c.at), len);
    }
  }
  void read_delay(Call& c) { words(c, 1); }
  // A condition test has two words of its own and a flags test three; one more word gives the
  // number of nested entries. The entries start 6 or 8 bytes in, 4 bytes each.
  void read_test(Call& c) {
    DProc& p = c.p;
    bool cond = tests_condition(p.number);
    if (!words(c, cond ? 3 : 4)) return;
    object_arg(c, p.words[0], true);
    uint16_t n = p.words.back();
    // The count is taken off again, so p.words holds just the test's operands and the length of
    // the list is that of p.nested.
    p.words.pop_back();
    size_t entries = c.at + (cond ? 6 : 8);
    // Covers the whole list at once; the unchecked reads in the loop below depend on it.
    if (!block_.contains(entries, 4 * size_t(n))) {
      err(c.where + ": its nested list runs past the end of its block");
      p.ok = false;
      return;
    }
    for (uint16_t i = 0; i < n; ++i) {
      uint16_t nn, off;
      format::read_u16(block_, entries + 4 * size_t(i), nn);
      format::read_u16(block_, entries + 4 * size_t(i) + 2, off);
      std::string w = c.where + ", nested " + std::to_string(i);
      // Only a test at offset 0 runs itself again; any other procedure
      // there just reads the test's words as its own.
      if (off == 0 && is_test(nn)) {
        err(w + ": its offset 0 leads back to the conditional itself (a loop)");
        // The looping entry keeps its place in the list with ok false, and it is not followed,
        // since that would read this same test again until the nesting limit.
        p.nested.push_back(DProc{nn, c.at, false, {}, {}, {}, -1});
        continue;
      }
      // The offset counts from the test's own arguments: a test at 100 with an entry offset of 40
      // leads to 140.
      p.nested.push_back(proc(nn, c.at + off, w, c.depth + 1));
    }
  }
  void read_dialog(Call& c) { c.p.dialog = dialog(c.at, c.where, c.depth); }

  // Reads the dialog block at `at` and everything its answers lead to; depth
  // counts as in the engine: the block at that of the procedure that opens it,
  // its records and its answers' blocks one deeper.
  int dialog(size_t at, const std::string& where, int depth) {
    ++walk_steps;
    // Several answers or procedures may lead to one block. It is decoded the first time only, and
    // later visits get the same index, so its findings are made once, under the first way there.
    auto found = cur_->dialog_at.find(at);
    if (found != cur_->dialog_at.end()) return found->second;
    if (depth > int(format::MAX_NESTING)) {
      err(where + TOO_DEEP);
      return -1;
    }
    int me = int(cur_->dialogs.size());
    cur_->dialog_at[at] = me;
    // Takes the index before anything nested is read. Dialogs found below are appended to the same
    // vector and may move it, so this one is built in the local d and written back by index; each
    // early return has to do that as well.
    cur_->dialogs.push_back({});
    DDialog d;
    d.at = at;
    size_t len;
    if (!format::string_length(block_, at, len)) {
      err(where + ": the dialog's text runs past the end of its block");
      cur_->dialogs[size_t(me)] = d;
      return me;
    }
    d.text.assign(reinterpret_cast<const char*>(block_.data + at), len);
    size_t pos = at + len + 1;
    // Records go on while their first word is above their position. Words 2 and 2 followed by 0
    // make two records: 2 > 0, 2 > 1, then 0 <= 2 stops. As no word exceeds 65,535, the loop ends
    // before k could wrap.
    for (uint16_t k = 0;; ++k) {
      uint16_t run;
      if (!format::read_u16(block_, pos, run)) {
        err(where + ": the dialog's records run past the end of its block");
        cur_->dialogs[size_t(me)] = d;
        return me;
      }
      if (run <= k) break;
      uint16_t num = 0;
      if (!format::read_u16(block_, pos + 2, num)) {
        err(where + ": the dialog's records run past the end of its block");
        cur_->dialogs[size_t(me)] = d;
        return me;
      }
      std::string w = where + ", dialog record " + std::to_string(k);
      // A record holds its arguments itself, right behind the procedure number, instead of an
      // offset to them.
      d.records.push_back(proc(num, pos + 4, w, depth + 1));
      pos += 22;
    }
    // Steps over the word that ended the records; the byte behind it is the number of answers.
    pos += 2;
    uint8_t c;
    if (!format::read_u8(block_, pos, c)) {
      err(where + ": the dialog's answers run past the end of its block");
      cur_->dialogs[size_t(me)] = d;
      return me;
    }
    ++pos;
    if (c > 9)
      warn(where + ": the dialog has " + std::to_string(c) + " answers; only the first nine can be chosen");
    for (uint8_t j = 0; j < c; ++j) {
      if (!format::string_length(block_, pos, len)) {
        err(where + ": the dialog's answer texts run past the end of its block");
        cur_->dialogs[size_t(me)] = d;
        return me;
      }
      d.answers.emplace_back(reinterpret_cast<const char*>(block_.data + pos), len);
      pos += len + 1;
    }
    // The offsets stand together behind the last answer text, so all texts have to be passed
    // before the first offset can be found.
    std::vector<uint16_t> offs;
    for (uint8_t j = 0; j < c; ++j) {
      uint16_t off;
      if (!format::read_u16(block_, pos + 2 * size_t(j), off)) {
        err(where + ": the dialog's answer offsets run past the end of its block");
        // Drops the answers left without an offset, so that answers and targets stay equally long:
        // with 4 texts and 2 readable offsets, 2 answers remain.
        d.answers.resize(offs.size());
        break;
      }
      offs.push_back(off);
    }
    // Stored before the answers are followed; only the targets are missing, and they are set by
    // index afterwards because the vector may have moved.
    cur_->dialogs[size_t(me)] = d;
    std::vector<int> targets;
    for (size_t j = 0; j < offs.size(); ++j) {
      std::string w = where + ", answer " + std::to_string(j + 1);
      if (offs[j] == 0) {
        // The engine enters the block again one level deeper at every
        // choice, until its nesting limit ends the game with a data error.
        err(w + ": its offset 0 leads back to its own dialog block (a loop)");
        targets.push_back(me);
        continue;
      }
      // The offset counts from this dialog's start, so offset 50 in a dialog at 300 leads to 350.
      // Past the nesting limit the target is -1.
      targets.push_back(dialog(at + offs[j], w, depth + 1));
    }
    cur_->dialogs[size_t(me)].targets = targets;
    return me;
  }

  void cross_checks(DGame& g) {
    // Objects that were not loaded are left out, since their max_cond may never have been read.
    for (auto& [obj, cond, where] : setc_checks_) {
      const DObject& o = g.objects[obj - 1u];
      if (o.loaded && cond > o.max_cond)
        err(where + ": condition " + std::to_string(cond) + " is above MAX_COND " +
            std::to_string(o.max_cond) + " of object " + std::to_string(obj));
    }
    // reached_ holds the targets of goscr procedures met anywhere in the walk, also below tests
    // and answers, whether or not they can come to run. Screen 0 is not asked about.
    for (size_t s = 1; s < g.screens.size(); ++s)
      if (!reached_.count(int(s))) warn("screen " + std::to_string(s) + ": no goscr leads there");
    for (size_t k = 0; k < g.objects.size(); ++k) {
      const DObject& o = g.objects[k];
      if (!o.loaded || o.commands.empty()) continue;
      std::string name =
          "object " + std::to_string(k + 1) + (o.names.empty() ? "" : " \"" + shown(o.names[0]) + "\"");
      if (o.names.empty()) {
        warn(name + ": has commands but no name, so no command of it can ever run");
        continue;
      }
      if (o.state.FLG & format::FLG_UNNAMED) {
        bool cleared = false;
        // The flag goes away by an and with a mask that lacks its bit, or by an xor with a mask
        // that has it. Finding either anywhere in the game is enough to keep the warning back.
        for (auto& [num, obj, mask] : flag_ops_)
          if (obj == k + 1 && ((num == format::P_ANDF && !(mask & format::FLG_UNNAMED)) ||
                               (num == format::P_XORF && (mask & format::FLG_UNNAMED))))
            cleared = true;
        if (!cleared) warn(name + ": is unnamed and nothing clears that, so no command of it can ever run");
      }
    }
  }

  void others(DGame& g) {
    std::string fname = in_->name_of(format::GAME_FILE_NAMES[format::GF_CHAR_DAT]);
    std::string why;
    if (!in_->read(format::GAME_FILE_NAMES[format::GF_CHAR_DAT], g.char_dat, why)) {
      diags_.error(fname, {}, why);
    } else {
      // Set for a font that is too short as well; it says that the file was read, not that it is
      // complete.
      g.have_font = true;
      if (g.char_dat.size() < format::FONT_BYTES)
        diags_.error(fname, {},
                     "holds " + std::to_string(g.char_dat.size()) + " bytes, fewer than the 9,100 read");
      // Goes through 91 letters, codes 32 to 122, the last being 'z'. A slot that the file holds
      // only in part is not looked at.
      for (size_t k = 0; k < 91 && (k + 1) * format::FONT_SLOT <= g.char_dat.size(); ++k) {
        size_t at = k * format::FONT_SLOT;
        // Two 16-bit numbers with the low byte first: the bytes 8 and 0 give 8 rows.
        size_t rows = g.char_dat[at] | g.char_dat[at + 1] << 8,
               width = g.char_dat[at + 2] | g.char_dat[at + 3] << 8;
        if (rows * width > format::MAX_GLYPH_PIXELS)
          diags_.error(fname, {},
                       "letter " + std::to_string(32 + k) + " ('" + char(32 + k) + "') is " +
                           std::to_string(width) + "x" + std::to_string(rows) + ", more than 96 pixels");
      }
    }
    // i counts from the first picture file and indexes gfx and gfx_names, while file is the same
    // place in the list of all game files. A file that cannot be read leaves its name set and its
    // picture empty.
    for (unsigned i = 0; i < GFX_FILES; ++i) {
      const unsigned file = format::GF_TITLE + i;
      std::string name = in_->name_of(format::GAME_FILE_NAMES[file]);
      g.gfx_names[i] = name;
      size_t need = file < format::GF_END1 ? format::TITLE_GFX_BYTES : format::ENDMSG_GFX_BYTES;
      Bytes d;
      if (!in_->read(format::GAME_FILE_NAMES[file], d, why)) {
        diags_.error(name, {}, why);
        continue;
      }
      if (d.size() < need) {
        diags_.error(
            name, {},
            "holds " + std::to_string(d.size()) + " bytes, fewer than the " + std::to_string(need) + " read");
        // Filled up with zeros so that the picture can still be decoded after the finding.
        d.resize(need, 0);
      }
      // Cuts a longer file to the bytes that count, so pixels lying beyond them are reported as
      // running past the block.
      d.resize(need);
      ByteView v{d.data(), d.size()};
      // picture() reports through err(), which names the file in dat_name_. The name is swapped
      // for the call and must be put back, so no return may come in between.
      std::string saved = dat_name_;
      dat_name_ = name;
      g.gfx[size_t(i)] = picture(v, 0, "the picture");
      dat_name_ = saved;
    }
    texts(g);
    card(g);
  }

  // The card and the cover, which a game folder of an older build lacks. A
  // game file's card has passed the reader's rules; a folder plays without
  // one, so what is wrong with its card is a warning.
  void card(DGame& g) {
    std::string why;
    if (in_->has(format::PACKAGE_CARD_NAME)) {
      const std::string name = in_->name_of(format::PACKAGE_CARD_NAME);
      Bytes data;
      format::PackageCard card;
      if (!in_->read(format::PACKAGE_CARD_NAME, data, why))
        diags_.error(name, {}, why);
      else if (!format::read_game_card({data.data(), data.size()}, card, why))
        diags_.warning(name, {}, "is broken, and a game file of it would be refused: " + why);
      else
        g.card = std::move(card);
    }
    if (in_->has(format::PACKAGE_COVER_NAME)) {
      Bytes data;
      // The cover is taken as plain bytes; its contents are not looked into here.
      if (in_->read(format::PACKAGE_COVER_NAME, data, why))
        g.cover = std::move(data);
      else
        diags_.error(in_->name_of(format::PACKAGE_COVER_NAME), {}, why);
    }
  }

  // GAME.TXT is optional; the engine refuses one that breaks a rule.
  void texts(DGame& g) {
    // A missing file gives no finding and leaves g.texts empty.
    if (!in_->has(format::TEXT_FILE_NAME)) return;
    const std::string name = in_->name_of(format::TEXT_FILE_NAME);
    Bytes data;
    if (std::string why; !in_->read(format::TEXT_FILE_NAME, data, why)) {
      diags_.error(name, {}, why);
      return;
    }
    Texts t;
    if (read_texts(data, g.header.SCR_NO, name, diags_, t)) g.texts = std::move(t);
  }

  Diagnostics& diags_;
  // Set by run() and belongs to its caller, so it is of use only while run() is going on.
  const GameInput* in_ = nullptr;
  std::string dat_name_;
  Bytes data_;
  ByteView file_, block_;
  size_t obj_no_ = 0, scr_no_ = 0, verb_count_ = 0xFFFF;
  // The beginnings of messages about the object and command being read; both are built anew as the
  // walk moves on.
  std::string obj_name_, cmd_name_;
  DObject* cur_ = nullptr;
  size_t procs_read_ = 0;  // in the object being read
  struct SetcCheck {
    // where is a copy, because the string that a Call refers to is gone by the time cross_checks()
    // runs.
    uint16_t obj, cond;
    std::string where;
  };
  std::vector<SetcCheck> setc_checks_;
  struct FlagOp {
    uint16_t num, obj, mask;
  };
  std::vector<FlagOp> flag_ops_;
  std::set<int> reached_;
};

}  // namespace

DGame read_game(const GameInput& input, Diagnostics& diags) {
  Reader r(diags);
  return r.run(input);
}

// If the input cannot be opened, the result is an empty DGame whose ok is false.
DGame read_game(const std::string& input, Diagnostics& diags) {
  GameInput game;
  if (!game.open(input, diags)) return DGame{};
  return read_game(game, diags);
}

}  // namespace kit
