// The object blocks of the current screen: loading them, checking every
// reference they hold, giving them back, and the only ways to read them.
#include <cinttypes>
#include <cstring>

#include "database/database.h"
#include "display/fatal.h"

using format::ByteView;

namespace {

size_t object_count() { return database.object_states ? database.game_header.OBJ_NO : 0; }

bool is_resident(uint16_t k) {
  return object_exists(k) && (database.object_states[k - 1].FLG & format::FLG_RESIDENT) &&
         database.object_blocks[k - 1].data;
}

ByteView view_of(const LoadedBlock& b) { return ByteView{b.data, b.size}; }

// ---- the checks ---------------------------------------------------------------
// The first pass makes the tests the game has always made, in their order and
// with their words; it also stops where reading on would leave the block,
// which those tests never guarded against. The second pass then refuses what
// the format forbids but nothing tested before: pictures and name lists that
// run out of the block, and argument blocks that start outside it.

constexpr const char* TABLE_OUTSIDE =
    "Data file error: object %d, condition %d: condition table runs past the end of its block\n";
constexpr const char* LIST_OUTSIDE =
    "Data file error: object %d: command list runs past the end of its block\n";
constexpr const char* RECORD_OUTSIDE =
    "Data file error: object %d, command %d: command record runs past the end of its block\n";
constexpr const char* ENTRY_OUTSIDE =
    "Data file error: object %d, command %d, proc %d: procedure list runs past the end of its block\n";
constexpr const char* ARGS_OUTSIDE =
    "Data file error: object %d, command %d, proc %d: argument block at %" PRIu32
    " lies outside its block of %" PRIu32 " bytes\n";
constexpr const char* PICTURE_OUTSIDE =
    "Data file error: object %d, condition %d: picture runs past the end of its block\n";
constexpr const char* NAMES_OUTSIDE =
    "Data file error: object %d: name list is not closed inside its block\n";

// The argument offset of a procedure entry whose number is not 0.
bool argument_of(int k, ByteView b, size_t entry, uint16_t i, size_t p, uint32_t& args, Fault& fault) {
  args = 0;
  return format::read_u32(b, entry + 2, args) || fail_with(fault, ENTRY_OUTSIDE, k, int(i), int(p));
}

// Calls visit(command, proc, number, entry position) for every entry of
// every command's own list, stopping each list at its 0 entry, of which only
// the number is read; false as soon as a visit or the walk itself finds a
// fault.
//
// Commands may share a record, or start inside another's list, and then
// their lists end alike: walking each one whole would take time that grows
// with the square of the block. An entry that has passed once passes again
// (the visit depends only on its bytes), so a walk stops where it meets one
// seen before. The record of seen entries, one bit per byte of the largest
// block there can be, is kept outside the game's memory so that it changes
// neither what the game allocates nor the numbering of its allocations.
uint8_t seen[(size_t(UINT16_MAX) * format::PARAGRAPH + 7) / 8];

template <typename Visit>
bool walk_commands(int k, ByteView b, uint32_t list, uint16_t count, Fault& fault, Visit visit) {
  std::memset(seen, 0, (b.size + 7) / 8);
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t rel = 0;
    format::read_u16(b, list + 2 + 2 * size_t(i), rel);
    size_t record = size_t(list) + rel;
    if (!b.contains(record, format::COMMAND_RECORD_HEADER))
      return fail_with(fault, RECORD_OUTSIDE, k, int(i));
    for (size_t p = 0;; ++p) {
      size_t entry = record + format::COMMAND_RECORD_HEADER + format::PROCEDURE_ENTRY_SIZE * p;
      uint16_t number = 0;
      if (!format::read_u16(b, entry, number)) return fail_with(fault, ENTRY_OUTSIDE, k, int(i), int(p));
      if (number == 0) break;
      const uint8_t bit = uint8_t(1u << (entry % 8));
      if (seen[entry / 8] & bit) break;
      seen[entry / 8] = uint8_t(seen[entry / 8] | bit);
      if (!visit(i, p, number, entry)) return false;
    }
  }
  return true;
}

bool documented_checks(int k, LoadedBlock& lb, Fault& fault) {
  ByteView b = view_of(lb);
  uint16_t max_cond = 0;
  uint32_t comm_ptr = 0;
  // A block is at least one paragraph, so these two always lie inside it.
  format::read_u16(b, format::OB_MAX_COND, max_cond);
  format::read_u32(b, format::OB_COMM_PTR, comm_ptr);
  if (comm_ptr > lb.size - 1) return fail_with(fault, "COMM_PTR too long for object %d\n", k);

  for (uint32_t c = 0; c <= max_cond; ++c) {
    uint32_t scr_ptr = 0;
    if (!format::read_u32(b, format::OB_SCR_PTR + 4 * size_t(c), scr_ptr))
      return fail_with(fault, TABLE_OUTSIDE, k, int(c));
    if (scr_ptr > lb.size - 1)
      return fail_with(fault, "SCR_PTR too long for object %d, Condition %d\n", k, int(c));
  }

  uint16_t count = 0;
  if (!format::read_u16(b, comm_ptr, count) || !b.contains(size_t(comm_ptr) + 2, 2 * size_t(count))) {
    return fail_with(fault, LIST_OUTSIDE, k);
  }
  const bool passed =
      walk_commands(k, b, comm_ptr, count, fault, [&](uint16_t i, size_t p, uint16_t number, size_t entry) {
        if (number > format::MAX_COMMAND_PROC) {
          return fail_with(fault, "COMM_NO too large for object %d, command %d, proc %d\n", k, int(i),
                           int(p));
        }
        uint32_t args = 0;
        if (!argument_of(k, b, entry, i, p, args, fault)) return false;
        if (args & format::ARG_OFFSET_LIMIT) {
          return fail_with(fault, "COMM_PTR too large for object %d, command %d, proc %d\n", k, int(i),
                           int(p));
        }
        return true;
      });
  if (!passed) return false;
  lb.comm_ptr = comm_ptr;
  lb.max_cond = max_cond;
  lb.commands = count;
  return true;
}

bool containment_checks(int k, const LoadedBlock& lb, Fault& fault) {
  ByteView b = view_of(lb);
  for (uint32_t c = 0; c <= lb.max_cond; ++c) {
    uint32_t scr_ptr = 0;
    format::read_u32(b, format::OB_SCR_PTR + 4 * size_t(c), scr_ptr);
    if (!format::picture_fits(b.from(scr_ptr))) return fail_with(fault, PICTURE_OUTSIDE, k, int(c));
  }
  size_t at = format::name_list_offset(lb.max_cond), length = 0;
  do {
    if (!format::string_length(b, at, length)) return fail_with(fault, NAMES_OUTSIDE, k);
    at += length + 1;
  } while (length != 0);
  return walk_commands(
      k, b, lb.comm_ptr, lb.commands, fault, [&](uint16_t i, size_t p, uint16_t, size_t entry) {
        uint32_t args = 0;
        if (!argument_of(k, b, entry, i, p, args, fault)) return false;
        return args < lb.size || fail_with(fault, ARGS_OUTSIDE, k, int(i), int(p), args, lb.size);
      });
}

}  // namespace

BlockRead read_block(const format::FileEntry& e, uint8_t*& data, uint32_t& size) {
  size = uint32_t(e.paragraphs) * format::PARAGRAPH;
  data = static_cast<uint8_t*>(mem_alloc(size));
  if (!data) return BlockRead::NO_MEMORY;
  if (!file_seek(database.game_file, e.offset) ||
      file_read(data, format::PARAGRAPH, e.paragraphs, database.game_file) != e.paragraphs) {
    mem_free(data);
    data = nullptr;
    return BlockRead::READ_FAILED;
  }
  return BlockRead::OK;
}

BlockRead load_object_block(uint16_t k) {
  if (!object_exists(k)) return BlockRead::READ_FAILED;
  const size_t i = k - 1u;
  ObjectState& s = database.object_states[i];
  LoadedBlock& lb = database.object_blocks[i];
  if (s.FLG & format::FLG_RESIDENT) mem_free(lb.data);  // a caller that skipped free_screen
  lb = LoadedBlock{};
  s.FLG = uint16_t(s.FLG & ~format::FLG_RESIDENT);

  uint8_t* data = nullptr;
  uint32_t size = 0;
  const BlockRead r = read_block(database.object_files[i], data, size);
  if (r != BlockRead::OK) return r;
  lb.data = data;
  lb.size = size;
  s.FLG = uint16_t(s.FLG | format::FLG_RESIDENT);
  return BlockRead::OK;
}

BlockRead load_resident_objects(int16_t screen) {
  scene.list_cursor = ListCursor{};
  for (size_t i = 0; i < object_count(); ++i) {
    if (!selected_for(database.object_states[i], screen)) continue;
    const BlockRead r = load_object_block(uint16_t(i + 1));
    if (r != BlockRead::OK) return r;
  }
  return BlockRead::OK;
}

void file2mempnt() {
  Fault fault;
  for (size_t i = 0; i < object_count(); ++i) {
    if (is_resident(uint16_t(i + 1)) && !documented_checks(int(i + 1), database.object_blocks[i], fault))
      fatal_error(fault.message);
  }
  for (size_t i = 0; i < object_count(); ++i) {
    if (is_resident(uint16_t(i + 1))) {
      if (!containment_checks(int(i + 1), database.object_blocks[i], fault)) fatal_error(fault.message);
      database.object_blocks[i].resolved = true;
    }
  }
}

namespace {

// Reads a block as loading it would and hands it to check, then lets it go.
template <typename Check>
bool check_block(const format::FileEntry& e, const char* what, int number, Fault& fault, Check check) {
  LoadedBlock lb{};
  const BlockRead r = read_block(e, lb.data, lb.size);
  if (r != BlockRead::OK) {
    return fail_with(fault, "the %s %d (%" PRIu32 " bytes) %s\n", what, number, lb.size,
                     r == BlockRead::NO_MEMORY ? "finds no memory" : "cannot be read");
  }
  const bool passed = check(lb);
  mem_free(lb.data);
  return passed;
}

}  // namespace

bool check_every_block(Fault& fault) {
  for (size_t i = 0; i < object_count(); ++i) {
    const int k = int(i + 1);
    const bool passed = check_block(
        database.object_files[i], "block of object", k, fault,
        [&](LoadedBlock& lb) { return documented_checks(k, lb, fault) && containment_checks(k, lb, fault); });
    if (!passed) return false;
  }
  const int screens = database.screen_files ? int(database.game_header.SCR_NO) : 0;
  for (int screen = 0; screen < screens; ++screen) {
    const bool passed = check_block(
        database.screen_files[screen], "picture block of screen", screen, fault,
        [&](LoadedBlock& lb) { return check_screen_picture(int16_t(screen), view_of(lb), fault); });
    if (!passed) return false;
  }
  return true;
}

void free_screen() {
  mem_free(scene.screen_picture);
  scene.screen_picture = nullptr;
  scene.screen_picture_size = 0;
  for (size_t i = 0; i < object_count(); ++i) {
    ObjectState& s = database.object_states[i];
    if (s.FLG & format::FLG_RESIDENT) {
      mem_free(database.object_blocks[i].data);
      database.object_blocks[i] = LoadedBlock{};
      s.FLG = uint16_t(s.FLG & ~format::FLG_RESIDENT);
    }
  }
}

// ---- access ---------------------------------------------------------------------
// Only blocks that file2mempnt has passed are handed out; the views are cut
// again at every use, so nothing here trusts an offset it did not check.

namespace {
const LoadedBlock* checked(uint16_t k) {
  return is_resident(k) && database.object_blocks[k - 1].resolved ? &database.object_blocks[k - 1] : nullptr;
}
}  // namespace

bool object_exists(uint16_t k) { return k >= 1 && k <= object_count(); }

ByteView object_block(uint16_t k) {
  const LoadedBlock* lb = checked(k);
  return lb ? view_of(*lb) : ByteView{};
}

ByteView condition_picture(uint16_t k, uint16_t condition) {
  const LoadedBlock* lb = checked(k);
  if (!lb || condition > lb->max_cond) return {};
  ByteView b = view_of(*lb);
  uint32_t at = 0;
  format::PictureHeader h{};
  if (!format::read_u32(b, format::OB_SCR_PTR + 4 * size_t(condition), at) ||
      !format::read_picture_header(b.from(at), h)) {
    return {};
  }
  return b.slice(at, format::PICTURE_HEADER + size_t(h.rows) * h.width);
}

ByteView current_picture(uint16_t k) {
  return object_exists(k) ? condition_picture(k, database.object_states[k - 1].CDT) : ByteView{};
}

ByteView name_list(uint16_t k) {
  const LoadedBlock* lb = checked(k);
  return lb ? view_of(*lb).from(format::name_list_offset(lb->max_cond)) : ByteView{};
}

ByteView command_list(uint16_t k) {
  const LoadedBlock* lb = checked(k);
  return lb ? view_of(*lb).from(lb->comm_ptr) : ByteView{};
}

bool command_record_offset(uint16_t k, uint16_t command, uint32_t& offset) {
  const LoadedBlock* lb = checked(k);
  uint16_t rel = 0;
  if (!lb || command >= lb->commands ||
      !format::read_u16(view_of(*lb), lb->comm_ptr + 2 + 2 * size_t(command), rel)) {
    return false;
  }
  offset = lb->comm_ptr + rel;
  return offset < lb->size;
}

bool argument_offset(uint16_t k, uint16_t command, uint16_t proc, uint32_t& offset) {
  uint32_t record = 0;
  if (!command_record_offset(k, command, record)) return false;
  const LoadedBlock* lb = checked(k);
  ByteView b = view_of(*lb);
  auto entry_at = [&](size_t p) {
    return size_t(record) + format::COMMAND_RECORD_HEADER + format::PROCEDURE_ENTRY_SIZE * p;
  };
  ListCursor& cursor = scene.list_cursor;
  const bool same_list = cursor.data == lb->data && cursor.object == k && cursor.command == command;
  if (!same_list) cursor = ListCursor{lb->data, k, command, 0};
  // Only entries before the list's 0 entry have an argument block.
  for (size_t p = cursor.entries; p <= proc; ++p) {
    uint16_t number = 0;
    if (!format::read_u16(b, entry_at(p), number) || number == 0) return false;
    cursor.entries = p + 1;
  }
  return format::read_u32(b, entry_at(proc) + 2, offset) && offset < lb->size;
}

ByteView vocabulary() {
  return database.vocabulary_block ? ByteView{database.vocabulary_block, database.game_header.COMM_SIZE}
                                   : ByteView{};
}

ByteView background() {
  return ByteView{scene.screen_picture, scene.screen_picture ? scene.screen_picture_size : 0};
}

bool selected_for(const ObjectState& s, int16_t screen) {
  bool carried_along = (s.FLG & format::FLG_CARRIED) && !(s.FLG & format::FLG_NOT_GLOBAL);
  return s.SCR == screen || carried_along;
}
