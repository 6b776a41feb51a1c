/*
 * Turns raw file bytes into the numbers, tables and picture sizes of the game's formats, with a
 * bounds check ahead of every access. Wider fields are put together from single bytes, so the
 * host's byte order and the field's alignment do not matter. The record readers chain the field
 * readers and stop at the first one outside the view, so on false their out may be partly filled.
 */
#include "format/format.h"

#include <cstdio>

namespace format {

bool read_u8(ByteView v, size_t offset, uint8_t& out) {
  if (!v.contains(offset, 1)) return false;
  out = v.data[offset];
  return true;
}

bool read_u16(ByteView v, size_t offset, uint16_t& out) {
  if (!v.contains(offset, 2)) return false;
  out = uint16_t(v.data[offset] | (v.data[offset + 1] << 8));
  return true;
}

bool read_s16(ByteView v, size_t offset, int16_t& out) {
  uint16_t u;
  if (!read_u16(v, offset, u)) return false;
  out = int16_t(u);
  return true;
}

bool read_u32(ByteView v, size_t offset, uint32_t& out) {
  if (!v.contains(offset, 4)) return false;
  out = uint32_t(v.data[offset]) | uint32_t(v.data[offset + 1]) << 8 | uint32_t(v.data[offset + 2]) << 16 |
        uint32_t(v.data[offset + 3]) << 24;
  return true;
}

bool string_length(ByteView v, size_t offset, size_t& length) {
  for (size_t i = offset; i < v.size; ++i) {
    if (v.data[i] == 0) {
      length = i - offset;
      return true;
    }
  }
  return false;
}

bool read_header(ByteView v, Header& out) {
  // The magic bytes at the start are not compared here: true means that the 22 bytes were there,
  // not that they belong to a GAME.DAT.
  return v.size >= HEADER_SIZE && read_u32(v, HDR_COMM_SIZE, out.COMM_SIZE) &&
         read_u32(v, HDR_COMM_OFFSET, out.COMM_OFFSET) && read_u32(v, HDR_PAL_OFFSET, out.PAL_OFFSET) &&
         read_u16(v, HDR_SCR_NO, out.SCR_NO) && read_u16(v, HDR_OBJ_NO, out.OBJ_NO) &&
         read_u32(v, HDR_OBJ_PTR, out.OBJ_PTR);
}

bool read_file_entry(ByteView table, size_t index, FileEntry& out) {
  size_t at = index * FILE_ENTRY_SIZE;
  return read_u16(table, at, out.paragraphs) && read_u32(table, at + 2, out.offset);
}

bool read_object_state(ByteView table, size_t index, ObjectState& out) {
  size_t at = index * OBJECT_STATE_SIZE;
  return read_s16(table, at, out.SCR) && read_u16(table, at + 2, out.FLG) && read_u16(table, at + 4, out.CDT);
}

bool read_picture_header(ByteView v, PictureHeader& out) {
  return read_u16(v, 0, out.rows) && read_u16(v, 2, out.width) && read_u16(v, 4, out.x) &&
         read_u16(v, 6, out.y);
}

bool picture_fits(ByteView v) {
  PictureHeader h;
  // The largest product, 65535 * 65535 = 4,294,836,225, still fits a 32-bit size_t, so the size
  // cannot wrap to a small one.
  return read_picture_header(v, h) && v.contains(PICTURE_HEADER, size_t(h.rows) * h.width);
}

// Passing the result back in as so_far continues the hash: two pieces in order give the same value
// as both in one view.
uint64_t fingerprint_more(uint64_t so_far, ByteView bytes) {
  uint64_t h = so_far;
  for (size_t i = 0; i < bytes.size; ++i) h = (h ^ bytes.data[i]) * 0x100000001b3ull;
  return h;
}

uint64_t fingerprint(ByteView bytes) { return fingerprint_more(FINGERPRINT_START, bytes); }

std::string fingerprint_text(uint64_t fingerprint) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fingerprint));
  return text;
}

}  // namespace format
