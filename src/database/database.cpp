// Loading and releasing the tables that live for a game.
#include "database/database.h"

#include <cstring>
#include <string>
#include <vector>

#include "database/saved_game.h"
#include "display/palette.h"
#include "display/text.h"
#include "format/build_names.h"
#include "platform/memory_files.h"
#include "platform/whole_file.h"

namespace {

bool read_exactly(void* buffer, size_t bytes, PlatformFile* file) {
  return bytes == 0 || file_read(buffer, bytes, 1, file) == 1;
}

bool seek_and_read(uint32_t offset, void* buffer, size_t bytes) {
  return file_seek(database.game_file, offset) && read_exactly(buffer, bytes, database.game_file);
}

// The 6-byte records of a table read raw into the start of a buffer made
// for the wider in-memory records; decoded from the last one down, so that
// no record is overwritten before it is read.
void decode_file_entries(format::FileEntry* table, size_t count) {
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(table);
  format::ByteView view{raw, count * format::FILE_ENTRY_SIZE};
  for (size_t i = count; i-- > 0;) {
    format::FileEntry e{};
    format::read_file_entry(view, i, e);
    table[i] = e;
  }
}

// A stored FLG_RESIDENT would claim a block that is not in memory; the bit
// belongs to the engine's bookkeeping, so it is cleared as the table comes in.
void decode_object_states(ObjectState* table, size_t count) {
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(table);
  format::ByteView view{raw, count * format::OBJECT_STATE_SIZE};
  for (size_t i = 0; i < count; ++i) {
    ObjectState s{};
    format::read_object_state(view, i, s);
    s.FLG = uint16_t(s.FLG & ~format::FLG_RESIDENT);
    table[i] = s;
  }
}

template <typename T>
void free_table(T*& table) {
  mem_free(table);
  table = nullptr;
}

// What a failed load leaves behind is given back at once: the process ends
// on a failure anyway, and a caller that tries again starts clean.
Load fail(Load code) {
  release_database();
  return code;
}

// The source map is the kit's, beside the files it built; a game that
// carries one can be taken over by a new build by names (game/reload.cpp).
// It is read as a tool reads its input rather than as a file of the game:
// the game's own files are what a replay's trace follows, and a map or its
// absence must not change that. A game file never carries one.
void read_build_names() {
  database.names = {};
  if (memory_files::in_use()) return;
  std::string text, why;
  if (!whole_file::read(format::SOURCE_MAP_FILE_NAME, format::MAX_TOOL_INPUT_BYTES, whole_file::Pipe::refused,
                        text, why))
    return;
  database.names =
      format::read_build_names(text, game_id(), database.game_header.SCR_NO, database.game_header.OBJ_NO);
}

}  // namespace

OptionalFile read_optional_file(const char* name, size_t limit, uint8_t*& bytes, size_t& size,
                                const char*& refused) {
  bytes = nullptr;
  size = 0;
  refused = nullptr;
  PlatformFile* file = file_open(name, &refused);
  if (!file) return refused ? OptionalFile::REFUSED : OptionalFile::ABSENT;
  bytes = static_cast<uint8_t*>(mem_alloc(limit + 1));
  if (!bytes) {
    file_close(file);
    return OptionalFile::NO_MEMORY;
  }
  size = file_read(bytes, 1, limit + 1, file);
  file_close(file);
  return OptionalFile::READ;
}

Load load_database(bool keep_display) {
  if (database.game_file || database.object_states || database.object_files || database.object_blocks ||
      database.vocabulary_block || database.screen_files) {
    free_screen();
    release_database();
  }

  database.game_file = file_open(format::GAME_FILE_NAMES[format::GF_GAME_DAT]);
  if (!database.game_file) return Load::OPEN_FAILED;

  uint8_t header[format::HEADER_SIZE];
  if (file_read(header, 1, sizeof header, database.game_file) != sizeof header)
    return fail(Load::READ_FAILED);
  if (header[0] != format::MAGIC_0 || header[1] != format::MAGIC_1) return fail(Load::BAD_MAGIC);
  format::read_header(format::ByteView{header, sizeof header}, database.game_header);
  // The vocabulary is one read of a 16-bit size; a larger COMM_SIZE is a
  // damaged header, and taking it at its word would ask for up to 4 GB.
  if (database.game_header.COMM_SIZE > format::MAX_COMM_SIZE) return fail(Load::BAD_MAGIC);

  uint8_t palette[format::PALETTE_SIZE];
  if (!seek_and_read(database.game_header.PAL_OFFSET, palette, sizeof palette))
    return fail(Load::READ_FAILED);

  PlatformFile* letters = file_open(format::GAME_FILE_NAMES[format::GF_CHAR_DAT]);
  if (!letters) return fail(Load::FONT_OPEN_FAILED);
  bool font_read = read_exactly(database.font, sizeof database.font, letters);
  file_close(letters);
  if (!font_read) return fail(Load::FONT_SHORT);

  if (!keep_display) start_display(palette);

  const size_t objects = database.game_header.OBJ_NO, screens = database.game_header.SCR_NO;
  // Each table holds at least its 6-byte records, so the raw bytes can be
  // read into it before they are decoded.
  database.object_states = static_cast<ObjectState*>(mem_alloc(objects * sizeof(ObjectState)));
  database.object_files = static_cast<format::FileEntry*>(mem_alloc(objects * sizeof(format::FileEntry)));
  database.object_blocks = static_cast<LoadedBlock*>(mem_alloc(objects * sizeof(LoadedBlock)));
  database.vocabulary_block = static_cast<uint8_t*>(mem_alloc(database.game_header.COMM_SIZE));
  database.screen_files = static_cast<format::FileEntry*>(mem_alloc(screens * sizeof(format::FileEntry)));
  // Nothing is resident until a screen is entered, also when a later step fails.
  if (database.object_states)
    std::memset(static_cast<void*>(database.object_states), 0, objects * sizeof(ObjectState));
  if (database.object_blocks) {
    for (size_t i = 0; i < objects; ++i) database.object_blocks[i] = LoadedBlock{};
  }
  if (!database.object_states || !database.object_files || !database.object_blocks ||
      !database.vocabulary_block || !database.screen_files) {
    return fail(Load::NO_MEMORY);
  }

  if (!seek_and_read(database.game_header.OBJ_PTR, database.object_states,
                     objects * format::OBJECT_STATE_SIZE)) {
    return fail(Load::READ_FAILED);
  }
  decode_object_states(database.object_states, objects);

  if (!seek_and_read(uint32_t(format::HEADER_SIZE), database.screen_files,
                     screens * format::FILE_ENTRY_SIZE) ||
      !read_exactly(database.object_files, objects * format::FILE_ENTRY_SIZE, database.game_file)) {
    return fail(Load::READ_FAILED);
  }
  decode_file_entries(database.screen_files, screens);
  decode_file_entries(database.object_files, objects);

  if (!seek_and_read(database.game_header.COMM_OFFSET, database.vocabulary_block,
                     database.game_header.COMM_SIZE)) {
    return fail(Load::READ_FAILED);
  }

  read_build_names();
  return Load::OK;
}

Load start_game_display() {
  uint8_t palette[format::PALETTE_SIZE];
  if (!seek_and_read(database.game_header.PAL_OFFSET, palette, sizeof palette)) return Load::READ_FAILED;
  show_game_palette(palette);
  return Load::OK;
}

bool read_start_states(std::vector<ObjectState>& out) {
  const size_t objects = database.game_header.OBJ_NO;
  std::vector<uint8_t> raw(objects * format::OBJECT_STATE_SIZE);
  if (!raw.empty() && !seek_and_read(database.game_header.OBJ_PTR, raw.data(), raw.size())) return false;
  out.assign(objects, ObjectState{});
  for (size_t i = 0; i < objects; ++i) {
    format::read_object_state({raw.data(), raw.size()}, i, out[i]);
    out[i].FLG = uint16_t(out[i].FLG & ~format::FLG_RESIDENT);
  }
  return true;
}

void release_database() {
  // Blocks still resident here would be lost with object_blocks.
  if (database.object_blocks && database.object_states) {
    for (size_t i = 0; i < database.game_header.OBJ_NO; ++i) {
      if (database.object_states[i].FLG & format::FLG_RESIDENT) {
        mem_free(database.object_blocks[i].data);
        database.object_blocks[i] = LoadedBlock{};
        database.object_states[i].FLG = uint16_t(database.object_states[i].FLG & ~format::FLG_RESIDENT);
      }
    }
  }
  free_table(database.object_states);
  free_table(database.object_files);
  free_table(database.object_blocks);
  free_table(database.vocabulary_block);
  free_table(database.screen_files);
  free_table(database.texts);
  if (database.game_file) file_close(database.game_file);
  database.game_file = nullptr;
  database.game_header = format::Header{};
  database.game_id = 0;
  database.ifid[0] = 0;
  database.release[0] = 0;
  database.names = {};
}
