#include "format/builder.h"

#include <algorithm>

namespace format {

// Procedure numbers the builder itself has to write.
constexpr uint16_t PROC_IFFOEE = 32;
constexpr size_t DIALOG_RECORD = 22;
constexpr size_t DIALOG_RECORD_ARGS = 18;

void put_u16(Bytes& b, size_t offset, uint16_t v) {
  b[offset] = uint8_t(v);
  b[offset + 1] = uint8_t(v >> 8);
}

void put_u32(Bytes& b, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + i] = uint8_t(v >> (8 * i));
}

void append_u16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

void append_u32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

static void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

static void append_string(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

// p's argument block is about to go at `at`: it and what it holds are marked.
static void mark(std::vector<Mark>* marks, const Proc& p, size_t at) {
  if (!marks) return;
  if (p.tag) marks->push_back(Mark{p.tag, p.number, at});
  for (const Mark& m : p.marks) marks->push_back(Mark{m.tag, m.number, at + m.at});
}

static void pad_to_paragraph(Bytes& b) {
  while (b.size() % PARAGRAPH != 0) b.push_back(0);
}

Bytes Picture::bytes() const {
  Bytes b;
  append_u16(b, rows);
  append_u16(b, width);
  append_u16(b, x);
  append_u16(b, y);
  append(b, pixels);
  return b;
}

Picture solid_picture(uint16_t x, uint16_t y, uint16_t width, uint16_t rows, uint8_t colour) {
  Picture p;
  p.rows = rows;
  p.width = width;
  p.x = x;
  p.y = y;
  p.pixels.assign(size_t(rows) * width, colour);
  return p;
}

namespace args {

Bytes words(std::initializer_list<uint16_t> w) {
  Bytes b;
  for (uint16_t v : w) append_u16(b, v);
  return b;
}

Bytes text(const std::string& s) {
  Bytes b;
  append_string(b, s);
  return b;
}

// The nested list of a conditional, behind the words already in b: n, then n
// entries of number and offset from the start of the whole argument block,
// then the nested blobs in order.
static void append_nested(Bytes& b, const std::vector<Proc>& nested, std::vector<Mark>* marks) {
  append_u16(b, uint16_t(nested.size()));
  size_t entries = b.size();
  b.resize(b.size() + 4 * nested.size());
  for (size_t i = 0; i < nested.size(); ++i) {
    put_u16(b, entries + 4 * i, nested[i].number);
    put_u16(b, entries + 4 * i + 2, uint16_t(b.size()));
    mark(marks, nested[i], b.size());
    append(b, nested[i].args);
  }
}

Bytes if_cond(uint16_t object, uint16_t value, const std::vector<Proc>& nested, std::vector<Mark>* marks) {
  Bytes b;
  append_u16(b, object);
  append_u16(b, value);
  append_nested(b, nested, marks);
  return b;
}

Bytes if_flags(uint16_t object, uint16_t mask, uint16_t value, const std::vector<Proc>& nested,
               std::vector<Mark>* marks) {
  Bytes b;
  append_u16(b, object);
  append_u16(b, mask);
  append_u16(b, value);
  append_nested(b, nested, marks);
  return b;
}

// Depth first from block 0, children in reverse answer order, so that the
// reversed finishing order is a tree's preorder and still puts every block
// after all blocks leading to it. An edge to a block still on the path would
// close a cycle; it is marked to lead back to its own block.
namespace {
struct DialogPlan {
  const std::vector<Dialog>& dialogs;
  std::vector<int> state;  // 0 unseen, 1 on the path, 2 finished
  std::vector<int> finished;
  std::vector<std::vector<bool>> self_edge;

  explicit DialogPlan(const std::vector<Dialog>& d) : dialogs(d), state(d.size(), 0), self_edge(d.size()) {
    for (size_t i = 0; i < d.size(); ++i) self_edge[i].assign(d[i].answers.size(), false);
  }

  void visit(int i) {
    state[i] = 1;
    const auto& answers = dialogs[i].answers;
    for (size_t j = answers.size(); j-- > 0;) {
      int t = answers[j].target;
      if (t < 0 || size_t(t) >= dialogs.size() || state[t] == 1) {
        self_edge[i][j] = true;
      } else if (state[t] == 0) {
        visit(t);
      }
    }
    state[i] = 2;
    finished.push_back(i);
  }
};

// One dialog block with its offsets still open; answer offsets are patched
// once every block has its place.
Bytes dialog_block(const Dialog& d, size_t& offsets_at, std::vector<Mark>* marks) {
  Bytes b;
  if (d.tag && marks) marks->push_back(Mark{d.tag, P_DIALOG, 0});
  append_string(b, d.text);
  size_t records = b.size();
  b.resize(records + DIALOG_RECORD * d.records.size());
  append_u16(b, 0);  // end word
  b.push_back(uint8_t(d.answers.size()));
  for (const auto& a : d.answers) append_string(b, a.text);
  offsets_at = b.size();
  b.resize(b.size() + 2 * d.answers.size());

  // Records, with long arguments moved behind the answer offsets.
  for (size_t k = 0; k < d.records.size(); ++k) {
    size_t at = records + DIALOG_RECORD * k;
    const Proc& p = d.records[k];
    put_u16(b, at, uint16_t(d.records.size()));
    if (p.args.size() <= DIALOG_RECORD_ARGS) {
      put_u16(b, at + 2, p.number);
      mark(marks, p, at + 4);
      std::copy(p.args.begin(), p.args.end(), b.begin() + long(at + 4));
    } else {
      size_t args_at = at + 4;
      Bytes trampoline = if_flags(1, 0xFFFF, 0xFFFF, {Proc{p.number, {}}});
      // The nested entry's offset counts from the trampoline's start.
      put_u16(trampoline, 10, uint16_t(b.size() - args_at));
      put_u16(b, at + 2, PROC_IFFOEE);
      std::copy(trampoline.begin(), trampoline.end(), b.begin() + long(args_at));
      mark(marks, p, b.size());
      append(b, p.args);
    }
  }
  return b;
}
}  // namespace

Bytes dialog(const std::vector<Dialog>& dialogs, std::vector<Mark>* marks) {
  if (dialogs.empty()) return {};
  DialogPlan plan(dialogs);
  plan.visit(0);
  std::vector<int> order(plan.finished.rbegin(), plan.finished.rend());

  Bytes out;
  std::vector<size_t> start(dialogs.size(), 0), offsets_at(dialogs.size(), 0);
  for (int i : order) {
    size_t local = 0;
    std::vector<Mark> in_block;
    Bytes block = dialog_block(dialogs[i], local, marks ? &in_block : nullptr);
    for (const Mark& m : in_block) marks->push_back(Mark{m.tag, m.number, out.size() + m.at});
    start[i] = out.size();
    offsets_at[i] = out.size() + local;
    append(out, block);
  }
  for (int i : order) {
    const auto& answers = dialogs[i].answers;
    for (size_t j = 0; j < answers.size(); ++j) {
      size_t offset = plan.self_edge[i][j] ? 0 : start[answers[j].target] - start[i];
      put_u16(out, offsets_at[i] + 2 * j, uint16_t(offset));
    }
  }
  return out;
}

}  // namespace args

Bytes ObjectBlock::bytes(std::vector<Mark>* marks) const {
  std::vector<Picture> pics = pictures;
  if (pics.empty()) pics.push_back(Picture{});
  std::vector<int> conds = condition_picture;
  if (conds.empty()) {
    for (size_t i = 0; i < pics.size(); ++i) conds.push_back(int(i));
  }
  for (int& c : conds) {
    if (c < 0 || size_t(c) >= pics.size()) c = 0;
  }

  Bytes b;
  append_u16(b, uint16_t(conds.size() - 1));
  append_u32(b, 0);  // COMM_PTR, below
  size_t scr_ptrs = b.size();
  b.resize(b.size() + 4 * conds.size());
  for (const auto& name : names) append_string(b, name);
  b.push_back(0);

  // Command list: count, record offsets from the list's start, records.
  size_t list = b.size();
  put_u32(b, OB_COMM_PTR, uint32_t(list));
  append_u16(b, uint16_t(commands.size()));
  b.resize(b.size() + 2 * commands.size());
  std::vector<std::vector<size_t>> entry_at(commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    const Command& c = commands[i];
    put_u16(b, list + 2 + 2 * i, uint16_t(b.size() - list));
    append_u16(b, c.verb);
    append_u16(b, c.obj2);
    append_u16(b, c.rsv);
    for (const Proc& p : c.procs) {
      entry_at[i].push_back(b.size());
      append_u16(b, p.number);
      append_u32(b, 0);  // argument offset, below
    }
    append_u16(b, 0);  // only the number of the closing entry is read
  }

  size_t last_ref = 0;
  for (size_t i = 0; i < commands.size(); ++i) {
    for (size_t p = 0; p < commands[i].procs.size(); ++p) {
      put_u32(b, entry_at[i][p] + 2, uint32_t(b.size()));
      last_ref = std::max(last_ref, b.size());
      mark(marks, commands[i].procs[p], b.size());
      append(b, commands[i].procs[p].args);
    }
  }

  std::vector<size_t> pic_at;
  for (const Picture& p : pics) {
    pic_at.push_back(b.size());
    last_ref = std::max(last_ref, b.size());
    append(b, p.bytes());
  }
  for (size_t c = 0; c < conds.size(); ++c) put_u32(b, scr_ptrs + 4 * c, uint32_t(pic_at[size_t(conds[c])]));

  // Every stored offset must name a byte of the block, also that of an empty
  // argument block written last.
  if (last_ref >= b.size()) b.push_back(0);
  pad_to_paragraph(b);
  return b;
}

Bytes vocabulary_bytes(const std::vector<std::vector<std::string>>& verbs) {
  Bytes b;
  for (const auto& verb : verbs) {
    for (const auto& word : verb) append_string(b, word);
    b.push_back(0);
  }
  b.push_back(VOCAB_END);
  return b;
}

Bytes Game::bytes(Layout* layout) const {
  Layout l;
  const size_t scr_no = screens.size(), obj_no = objects.size();
  Bytes vocab = vocabulary_bytes(verbs);

  std::vector<Bytes> screen_blocks, object_blocks;
  for (const Picture& p : screens) {
    Bytes b = p.bytes();
    pad_to_paragraph(b);
    screen_blocks.push_back(std::move(b));
  }
  for (const Object& o : objects) {
    Bytes b = o.raw_block ? *o.raw_block : o.block.bytes();
    pad_to_paragraph(b);
    object_blocks.push_back(std::move(b));
  }

  size_t at = HEADER_SIZE + FILE_ENTRY_SIZE * (scr_no + obj_no);
  l.OBJ_PTR = uint32_t(at);
  at += OBJECT_STATE_SIZE * obj_no;
  l.PAL_OFFSET = uint32_t(at);
  at += PALETTE_SIZE;
  l.COMM_OFFSET = uint32_t(at);
  l.COMM_SIZE = uint32_t(vocab.size());
  at += vocab.size();
  for (const Bytes& b : screen_blocks) {
    l.screens.push_back(FileEntry{uint16_t(b.size() / PARAGRAPH), uint32_t(at)});
    at += b.size();
  }
  for (const Bytes& b : object_blocks) {
    l.objects.push_back(FileEntry{uint16_t(b.size() / PARAGRAPH), uint32_t(at)});
    at += b.size();
  }

  Bytes out(HEADER_SIZE, 0);
  out[0] = MAGIC_0;
  out[1] = MAGIC_1;
  put_u32(out, HDR_COMM_SIZE, l.COMM_SIZE);
  put_u32(out, HDR_COMM_OFFSET, l.COMM_OFFSET);
  put_u32(out, HDR_PAL_OFFSET, l.PAL_OFFSET);
  put_u16(out, HDR_SCR_NO, uint16_t(scr_no));
  put_u16(out, HDR_OBJ_NO, uint16_t(obj_no));
  put_u32(out, HDR_OBJ_PTR, l.OBJ_PTR);
  for (const FileEntry& e : l.screens) {
    append_u16(out, e.paragraphs);
    append_u32(out, e.offset);
  }
  for (const FileEntry& e : l.objects) {
    append_u16(out, e.paragraphs);
    append_u32(out, e.offset);
  }
  for (const Object& o : objects) {
    append_u16(out, uint16_t(o.scr));
    append_u16(out, o.flg);
    append_u16(out, o.cdt);
  }
  Bytes pal = palette;
  pal.resize(PALETTE_SIZE, 0);
  append(out, pal);
  append(out, vocab);
  for (const Bytes& b : screen_blocks) append(out, b);
  for (const Bytes& b : object_blocks) append(out, b);

  if (layout) *layout = std::move(l);
  return out;
}

Bytes font_bytes(const std::vector<Glyph>& glyphs) {
  Bytes out(FONT_BYTES, 0);
  size_t n = std::min(glyphs.size(), FONT_BYTES / FONT_SLOT);
  for (size_t k = 0; k < n; ++k) {
    const Glyph& g = glyphs[k];
    size_t at = k * FONT_SLOT;
    put_u16(out, at, g.rows);
    put_u16(out, at + 2, g.width);
    size_t count = std::min(g.pixels.size(), MAX_GLYPH_PIXELS);
    std::copy(g.pixels.begin(), g.pixels.begin() + long(count), out.begin() + long(at + GLYPH_HEADER));
  }
  return out;
}

// Row 0 and row 11 stay blank, so letters on adjacent lines never touch; rows
// 1 to 10 alternate the character code's bits and their complement, leftmost
// pixel the highest bit. The space is blank, like a cleared cell.
Bytes test_font(uint8_t ink) {
  std::vector<Glyph> glyphs;
  for (unsigned c = FONT_FIRST_CHAR; c <= FONT_LAST_CHAR; ++c) {
    Glyph g;
    g.rows = 12;
    g.width = 8;
    g.pixels.assign(96, 0);
    if (c != ' ') {
      for (int y = 1; y <= 10; ++y) {
        uint8_t bits = (y % 2 == 1) ? uint8_t(c) : uint8_t(~c);
        for (int x = 0; x < 8; ++x) {
          if (bits & (0x80 >> x)) g.pixels[size_t(y * 8 + x)] = ink;
        }
      }
    }
    glyphs.push_back(std::move(g));
  }
  return font_bytes(glyphs);
}

Bytes gfx_bytes(const Picture& p, size_t size) {
  Bytes b = p.bytes();
  b.resize(size, 0);
  return b;
}

}  // namespace format
