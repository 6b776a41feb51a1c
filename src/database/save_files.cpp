#include "database/save_files.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "format/save.h"

namespace {

// A game with an IFID keeps its saves in the folder of that name, which
// every release shares; one without, and every game before IFIDs were kept,
// in the folder named by the hash of its GAME.DAT. older names that hash
// folder when the game has an IFID: saves made there before the game had
// one are still found, and read there, but every save goes to the IFID's.
struct Names {
  char folder[format::SAVE_IFID_BYTES + 1];
  char older[17];
  char file[16];
};

Names names_of(int slot) {
  Names n{};
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016" PRIx64, game_id());
  std::snprintf(n.folder, sizeof n.folder, "%s", database.ifid[0] ? database.ifid : hash);
  if (database.ifid[0]) std::snprintf(n.older, sizeof n.older, "%s", hash);
  if (slot == AUTOSAVE_SLOT) {
    std::snprintf(n.file, sizeof n.file, "%s", format::AUTOSAVE_FILE_NAME);
  } else if (slot == GAME_BEFORE_SLOT) {
    std::snprintf(n.file, sizeof n.file, "%s", format::GAME_BEFORE_FILE_NAME);
  } else {
    std::snprintf(n.file, sizeof n.file, "slot%d.sav", slot);
  }
  return n;
}

// The largest save any game can have: the most screens and objects a table
// can hold. A header that claims more is no save of ours.
const size_t LARGEST_SAVE =
    format::save_layout(format::MAX_TABLE_ENTRIES, format::MAX_TABLE_ENTRIES).file_size +
    2 * format::MAX_TABLE_ENTRIES * format::SAVE_NAME_BYTES;

// The slot's file, or null; refusal then names what is in its place, if
// anything is.
PlatformFile* open_slot(const Names& n, char* refusal) {
  const char* why = nullptr;
  PlatformFile* f = save_open(n.folder, n.file, &why);
  if (!f && !why && n.older[0]) f = save_open(n.older, n.file, &why);
  if (refusal)
    std::snprintf(refusal, REFUSAL_TEXT, "%s%s%s", why ? n.file : "", why ? ": " : "", why ? why : "");
  return f;
}

// A header of any version read; a file shorter than the newest header gives
// what it holds, as an old save of fewer bytes may.
bool read_header(PlatformFile* f, format::SaveHeader& h) {
  uint8_t bytes[format::SAVE_HEADER_SIZE];
  const size_t got = file_read(bytes, 1, sizeof bytes, f);
  return format::read_save_header({bytes, got}, h);
}

// What a save's header says before the rest is read: OTHER_VERSION or
// DAMAGED when the rest is not worth reading; else GOOD, with how much to
// read, one byte more than the header claims, so that a longer file shows.
SlotRead judge_header(const format::SaveHeader& h, size_t& to_read) {
  if (format::save_header_size(h.version) == 0) return SlotRead::OTHER_VERSION;
  if (h.file_size < format::save_header_size(h.version) || h.file_size > LARGEST_SAVE)
    return SlotRead::DAMAGED;
  to_read = size_t(h.file_size) + 1;
  return SlotRead::GOOD;
}

SlotRead judged(SaveCheck check) {
  switch (check) {
    case SaveCheck::GOOD:
      return SlotRead::GOOD;
    case SaveCheck::OTHER_GAME:
      return SlotRead::OTHER_GAME;
    case SaveCheck::OTHER_VERSION:
      return SlotRead::OTHER_VERSION;
    case SaveCheck::UNFIT:
      return SlotRead::UNFIT;
    case SaveCheck::DAMAGED:
      break;
  }
  return SlotRead::DAMAGED;
}

}  // namespace

SlotInfo slot_info(int slot) {
  const Names n = names_of(slot);
  SlotInfo info{};
  PlatformFile* f = open_slot(n, info.refusal);
  format::SaveHeader h{};
  info.present = f != nullptr || info.refusal[0] != 0;
  if (f && read_header(f, h)) {
    info.readable = true;
    info.when = WallClock{h.year, h.month, h.day, h.hour, h.minute};
    std::memcpy(info.room, h.room, sizeof info.room);
    info.other_release = of_another_release(h);
    std::memcpy(info.release, h.release, sizeof info.release);
  }
  file_close(f);
  return info;
}

bool read_slot_picture(int slot, uint8_t* out, int rows) {
  PlatformFile* f = open_slot(names_of(slot), nullptr);
  format::SaveHeader h{};
  bool read = false;
  if (f && read_header(f, h) && (h.game_id == game_id() || of_another_release(h)) &&
      format::save_header_size(h.version) != 0 && rows >= 0 && rows <= format::SCREEN_H) {
    const size_t video = format::save_layout(h.SCR_NO, h.OBJ_NO, format::save_header_size(h.version)).video;
    const size_t bytes = size_t(rows) * format::SCREEN_W;
    uint8_t* picture = static_cast<uint8_t*>(mem_alloc(bytes > 0 ? bytes : 1));
    read = picture && file_seek(f, uint32_t(video)) && file_read(picture, 1, bytes, f) == bytes;
    if (read) std::memcpy(out, picture, bytes);
    mem_free(picture);
  }
  file_close(f);
  return read;
}

bool any_save() {
  for (int slot = AUTOSAVE_SLOT; slot <= GAME_BEFORE_SLOT; ++slot)
    if (slot_info(slot).present) return true;
  return false;
}

const char* save_folder() {
  static Names n;
  n = names_of(AUTOSAVE_SLOT);
  return n.folder;
}

void clear_save_leftovers() {
  const Names n = names_of(AUTOSAVE_SLOT);
  save_clear_leftovers(n.folder);
  if (n.older[0]) save_clear_leftovers(n.older);
}

void keep_game_before() {
  uint8_t* save = nullptr;
  size_t size = 0;
  if (read_slot(AUTOSAVE_SLOT, save, size) != SlotRead::GOOD) return;
  write_slot(GAME_BEFORE_SLOT, save, size);
  mem_free(save);
}

bool write_slot(int slot, uint8_t* save, size_t size) {
  seal_saved_game(save, size);
  const Names n = names_of(slot);
  return save_write(n.folder, n.file, save, size, slot != AUTOSAVE_SLOT);
}

bool save_to_slot(int slot) {
  const size_t size = saved_game_size();
  auto* save = static_cast<uint8_t*>(mem_alloc(size));
  if (!save) return false;
  save_game_state(save, wall_clock());
  const bool written = write_slot(slot, save, size);
  mem_free(save);
  return written;
}

SlotRead read_slot(int slot, uint8_t*& save, size_t& size, char* refusal) {
  save = nullptr;
  size = 0;
  const Names n = names_of(slot);
  char why[REFUSAL_TEXT];
  PlatformFile* f = open_slot(n, why);
  if (!f && why[0] && refusal) std::snprintf(refusal, REFUSAL_TEXT, "%s", why);
  if (!f) return why[0] ? SlotRead::REFUSED : SlotRead::NONE;
  format::SaveHeader h{};
  size_t to_read = 0;
  SlotRead result = read_header(f, h) ? judge_header(h, to_read) : SlotRead::DAMAGED;
  if (result == SlotRead::GOOD) {
    auto* bytes = static_cast<uint8_t*>(mem_alloc(to_read));
    if (!bytes) {
      result = SlotRead::NO_MEMORY;
    } else {
      const size_t got = file_seek(f, 0) ? file_read(bytes, 1, to_read, f) : 0;
      result = judged(check_saved_game({bytes, got}, SaveMatch::SAME_GAME));
      if (result == SlotRead::GOOD) {
        save = bytes;
        size = got;
      } else {
        mem_free(bytes);
      }
    }
  }
  file_close(f);
  return result;
}

SlotRead check_save_bytes(format::ByteView file) {
  format::SaveHeader h{};
  size_t to_read = 0;
  if (!format::read_save_header(file, h)) return SlotRead::DAMAGED;
  const SlotRead result = judge_header(h, to_read);
  if (result != SlotRead::GOOD) return result;
  return judged(check_saved_game({file.data, std::min(file.size, to_read)}, SaveMatch::SAME_GAME));
}
