// A game folder in a temporary directory, made from builder values, and a
// scope that works inside it (the engine looks its files up in the current
// directory).
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "format/builder.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace test_support {

// Everything a game folder holds. The pictures default to small solid ones
// that fit their .gfx sizes.
struct GameFiles {
  format::Game game;
  format::Bytes font = format::test_font();
  format::Picture title = format::solid_picture(0, 0, 320, 100, 7);
  format::Picture final_screen = format::solid_picture(0, 100, 320, 100, 9);
  std::array<format::Picture, 5> end_messages{
      format::solid_picture(78, 55, 163, 69, 1), format::solid_picture(78, 55, 163, 69, 2),
      format::solid_picture(78, 55, 163, 69, 3), format::solid_picture(78, 55, 163, 69, 4),
      format::solid_picture(78, 55, 163, 69, 5)};
};

class GameDir {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }

  void write(const std::string& name, const format::Bytes& bytes) const { write_file(path() / name, bytes); }
  void remove(const std::string& name) const { std::filesystem::remove(path() / name); }

  // GAME.DAT, CHAR.DAT, begin.gfx, END.gfx and end1.gfx .. end5.gfx.
  void write_all(const GameFiles& files) const {
    write("GAME.DAT", files.game.bytes());
    write("CHAR.DAT", files.font);
    write("begin.gfx", format::gfx_bytes(files.title, format::TITLE_GFX_BYTES));
    write("END.gfx", format::gfx_bytes(files.final_screen, format::TITLE_GFX_BYTES));
    for (int i = 0; i < 5; ++i) {
      write("end" + std::to_string(i + 1) + ".gfx",
            format::gfx_bytes(files.end_messages[size_t(i)], format::ENDMSG_GFX_BYTES));
    }
  }

 private:
  TempDir dir_{"veldrask-game"};
};

// Works in dir for the scope's lifetime.
class InDir {
 public:
  explicit InDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace test_support
