#include "database/save_files.h"

#include <cinttypes>
#include <cstdio>

#include "format/save.h"

namespace {

struct Names {
  char folder[17];
  char file[16];
};

Names names_of(int slot) {
  Names n{};
  std::snprintf(n.folder, sizeof n.folder, "%016" PRIx64, game_id());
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
    format::save_layout(format::MAX_TABLE_ENTRIES, format::MAX_TABLE_ENTRIES).file_size;

// The slot's file, or null; refusal then names what is in its place, if
// anything is.
PlatformFile* open_slot(const Names& n, char* refusal) {
  const char* why = nullptr;
  PlatformFile* f = save_open(n.folder, n.file, &why);
  if (refusal)
    std::snprintf(refusal, REFUSAL_TEXT, "%s%s%s", why ? n.file : "", why ? ": " : "", why ? why : "");
  return f;
}

bool read_header(PlatformFile* f, format::SaveHeader& h) {
  uint8_t bytes[format::SAVE_HEADER_SIZE];
  return file_read(bytes, sizeof bytes, 1, f) == 1 && format::read_save_header({bytes, sizeof bytes}, h);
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
  }
  file_close(f);
  return info;
}

bool any_save() {
  for (int slot = AUTOSAVE_SLOT; slot <= GAME_BEFORE_SLOT; ++slot)
    if (slot_info(slot).present) return true;
  return false;
}

void clear_save_leftovers() { save_clear_leftovers(names_of(AUTOSAVE_SLOT).folder); }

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
  SlotRead result = SlotRead::DAMAGED;
  if (!read_header(f, h)) {
    result = SlotRead::DAMAGED;
  } else if (h.version != format::SAVE_VERSION) {
    result = SlotRead::OTHER_VERSION;
  } else if (h.file_size >= format::SAVE_HEADER_SIZE && h.file_size <= LARGEST_SAVE) {
    // One byte more than the header claims, so that a longer file shows.
    auto* bytes = static_cast<uint8_t*>(mem_alloc(h.file_size + 1));
    if (!bytes) {
      result = SlotRead::NO_MEMORY;
    } else {
      const size_t got = file_seek(f, 0) ? file_read(bytes, 1, h.file_size + 1, f) : 0;
      switch (check_saved_game({bytes, got}, SaveMatch::SAME_GAME)) {
        case SaveCheck::GOOD:
          result = SlotRead::GOOD;
          break;
        case SaveCheck::OTHER_GAME:
          result = SlotRead::OTHER_GAME;
          break;
        case SaveCheck::OTHER_VERSION:
          result = SlotRead::OTHER_VERSION;
          break;
        case SaveCheck::DAMAGED:
          result = SlotRead::DAMAGED;
          break;
      }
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
