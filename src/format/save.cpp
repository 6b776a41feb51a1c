/*
 * Turns the bytes of a saved game into header fields, name lists and section offsets, and supplies
 * the checksum and the integer stores for a save. All readers work on bytes in memory and report
 * failure by returning false. Header reading only extracts values: the well-formed checks, the
 * layout and the checksum are separate calls that it does not make. The number stores and read_u64
 * share one byte order, low part first.
 */
#include "format/save.h"

#include <cstring>

namespace format {

namespace {

// The leading letters of a field into out (room for bytes + 1), NUL-ended.
void take_letters(ByteView v, size_t at, size_t bytes, bool (*letter)(uint8_t), char* out) {
  size_t i = 0;
  for (; i < bytes && letter(v.data[at + i]); ++i) out[i] = char(v.data[at + i]);
  out[i] = 0;
}

// Letters first, then only zeros to the end: A B 0 0 passes, A 0 B 0 does not. An empty field
// passes, and so does a full one without a zero.
bool field_well_formed(ByteView header, size_t at, size_t bytes, bool (*letter)(uint8_t)) {
  size_t i = 0;
  while (i < bytes && letter(header.data[at + i])) ++i;
  for (; i < bytes; ++i)
    if (header.data[at + i] != 0) return false;
  return true;
}

}  // namespace

bool read_save_header(ByteView v, SaveHeader& out) {
  // Cleared before any check, so a refused header shows empty names, not those of an earlier read.
  std::memset(out.room, 0, sizeof out.room);
  std::memset(out.release, 0, sizeof out.release);
  std::memset(out.ifid, 0, sizeof out.ifid);
  if (v.size >= SAVE_HEADER_SIZE && read_u16(v, SH_VERSION, out.version) &&
      (out.version == SAVE_VERSION || out.version == SAVE_VERSION_NAMED)) {
    // The lists print them before the rest is checked: a line break or a
    // control letter would move their cursor, so each name ends there.
    take_letters(v, SH_ROOM, SAVE_ROOM_BYTES - 1, save_room_letter, out.room);
    take_letters(v, SH_RELEASE, SAVE_RELEASE_BYTES, save_release_letter, out.release);
    take_letters(v, SH_IFID, SAVE_IFID_BYTES, save_ifid_letter, out.ifid);
  }
  // This smaller size is enough for the numbers, so a header can succeed with its names left
  // empty. On false, some numbers may already be set.
  if (v.size < SAVE_HEADER_SIZE_1 || std::memcmp(v.data + SH_MAGIC, SAVE_MAGIC, sizeof SAVE_MAGIC) != 0)
    return false;
  return read_u16(v, SH_VERSION, out.version) && read_u16(v, SH_HEADER_SIZE, out.header_size) &&
         read_u32(v, SH_FILE_SIZE, out.file_size) && read_u32(v, SH_CHECKSUM, out.checksum) &&
         read_u64(v, SH_GAME_ID, out.game_id) && read_u16(v, SH_YEAR, out.year) &&
         read_u8(v, SH_MONTH, out.month) && read_u8(v, SH_DAY, out.day) && read_u8(v, SH_HOUR, out.hour) &&
         read_u8(v, SH_MINUTE, out.minute) && read_u16(v, SH_SCR_NO, out.SCR_NO) &&
         read_u16(v, SH_OBJ_NO, out.OBJ_NO);
}

bool save_room_well_formed(ByteView header) {
  size_t i = 0;
  while (i < SAVE_ROOM_BYTES && save_room_letter(header.data[SH_ROOM + i])) ++i;
  if (i == SAVE_ROOM_BYTES) return false;  // no end
  for (; i < SAVE_ROOM_BYTES; ++i)
    if (header.data[SH_ROOM + i] != 0) return false;
  return true;
}

bool release_name_well_formed(std::string_view name) {
  if (name.empty() || name.size() > SAVE_RELEASE_BYTES) return false;
  for (char c : name)
    if (!save_release_letter(uint8_t(c))) return false;
  return true;
}

bool save_names_well_formed(ByteView header) {
  return field_well_formed(header, SH_RELEASE, SAVE_RELEASE_BYTES, save_release_letter) &&
         field_well_formed(header, SH_IFID, SAVE_IFID_BYTES, save_ifid_letter);
}

bool read_save_names(ByteView names, size_t screens, size_t objects, std::vector<std::string>& screen_names,
                     std::vector<std::string>& object_names) {
  screen_names.clear();
  object_names.clear();
  size_t at = 0;
  for (size_t n = 0; n < screens + objects; ++n) {
    std::string name;
    while (at < names.size && names.data[at] != 0) {
      // The name and its ending zero must fit SAVE_NAME_BYTES: were that 4, a fourth letter would
      // be refused.
      if (!save_room_letter(names.data[at]) || name.size() + 1 >= SAVE_NAME_BYTES) return false;
      name += char(names.data[at++]);
    }
    // Running out of bytes means the ending zero is missing. On false the lists keep the names
    // read so far.
    if (at == names.size || name.empty()) return false;
    ++at;
    (n < screens ? screen_names : object_names).push_back(std::move(name));
  }
  return at == names.size;
}

SaveLayout save_layout(uint16_t SCR_NO, uint16_t OBJ_NO, size_t header_size) {
  SaveLayout l{};
  l.fit_table = header_size;
  // Two bytes per screen and object: 3 screens, 5 objects and a 100-byte header put the session at
  // 116.
  l.session = l.fit_table + 2 * (size_t(SCR_NO) + OBJ_NO);
  l.states = l.session + SAVE_SESSION_SIZE;
  l.video = l.states + OBJECT_STATE_SIZE * size_t(OBJ_NO);
  l.dac = l.video + SAVE_VIDEO_BYTES;
  l.file_size = l.dac + PALETTE_SIZE;
  return l;
}

namespace {

struct CrcTable {
  uint32_t entry[256];
  constexpr CrcTable() : entry() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // For i = 128, seven shifts leave 1 and the eighth gives 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[i] = c;
    }
  }
};
constexpr CrcTable crc_table;

// Leaves both inversions to the caller, so that calls can be chained over pieces.
uint32_t crc_update(uint32_t crc, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) crc = crc_table.entry[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace

uint32_t save_checksum(ByteView file) {
  static constexpr uint8_t zero[4] = {};
  uint32_t crc = 0xFFFFFFFFu;
  crc = crc_update(crc, file.data, SH_CHECKSUM);
  // The checksum's own four bytes count as zeros, so the result is the same before and after it is
  // stored. The file must reach past that field, or the size below wraps.
  crc = crc_update(crc, zero, sizeof zero);
  crc = crc_update(crc, file.data + SH_CHECKSUM + 4, file.size - SH_CHECKSUM - 4);
  return crc ^ 0xFFFFFFFFu;
}

void GameIdHash::add(const uint8_t* bytes, size_t size) {
  value = fingerprint_more(value, ByteView{bytes, size});
}

// 0x1234 is stored as 34 12 on every host, at any alignment.
void store_u16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

void store_u32(uint8_t* at, uint32_t v) {
  store_u16(at, uint16_t(v));
  store_u16(at + 2, uint16_t(v >> 16));
}

void store_u64(uint8_t* at, uint64_t v) {
  store_u32(at, uint32_t(v));
  store_u32(at + 4, uint32_t(v >> 32));
}

bool read_u64(ByteView v, size_t offset, uint64_t& out) {
  uint32_t low = 0, high = 0;
  if (!read_u32(v, offset, low) || !read_u32(v, offset + 4, high)) return false;
  // Written only after both halves are read, so a failure leaves out unchanged.
  out = uint64_t(high) << 32 | low;
  return true;
}

}  // namespace format
