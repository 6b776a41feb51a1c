// Saving, loading and undo as a player meets them in the demo, through the
// real veldrask-replay: a game saved after any command of the walkthrough
// and loaded in a new process plays on exactly as the one that never
// stopped; undo takes back commands up to the first; bad saves are refused
// and leave the game alone.
#include "format/save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "demo_support.h"
#include "key_script.h"
#include "support/odd_files.h"

using namespace demo_test;

namespace {

constexpr const char* RANDOM = "--random 7";

std::string replay_command(const fs::path& keys, const fs::path& saves, const fs::path& snaps,
                           const fs::path& trace, const fs::path& game = demo_dir) {
  return quoted(bin_dir / "veldrask-replay") + " --dir " + quoted(game) + " --keys " + quoted(keys) +
         " --save-dir " + quoted(saves) + " --snap-dir " + quoted(snaps) + " --trace " + quoted(trace) + " " +
         RANDOM;
}

std::vector<key_script::Item> walkthrough() {
  std::vector<key_script::Item> items;
  std::string error;
  EXPECT_TRUE(key_script::parse(read_file(source_dir / "games/demo/walkthrough.keys"), "walkthrough.keys",
                                items, error))
      << error;
  return items;
}

// A script of items as the replay reads them, keys as raw codes.
std::string script_of(const std::vector<key_script::Item>& items) {
  std::ostringstream s;
  for (const key_script::Item& item : items) {
    char code[8];
    switch (item.kind) {
      case key_script::Item::KEY:
        std::snprintf(code, sizeof code, "0x%04X", unsigned(item.code));
        s << code << "\n";
        break;
      case key_script::Item::SNAP:
        s << "snap " << item.name << "\n";
        break;
      case key_script::Item::WAIT:
        s << "wait " << item.ms << "\n";
        break;
      case key_script::Item::EXPECT:  // judges the game, changes nothing in it
        break;
      case key_script::Item::RELOAD:
        s << "reload " << item.name << "\n";
        break;
    }
  }
  return s.str();
}

key_script::Item key_of(uint16_t code) {
  key_script::Item item;
  item.code = code;
  return item;
}

constexpr uint16_t KEY_1 = 0x0231;

// The position, among all items, just after the n-th key.
size_t after_keys(const std::vector<key_script::Item>& items, size_t n) {
  size_t keys = 0, i = 0;
  for (; i < items.size() && keys < n; ++i)
    if (items[i].kind == key_script::Item::KEY) ++keys;
  return i;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The events from the key numbered first (from 0) on, without the time and
// the running frame count, which depend on what came before.
std::vector<std::string> events_from_key(const std::vector<std::string>& trace, size_t first) {
  static const std::regex time("\"t\":[0-9.]+,"), frame(",\"frame\":[0-9]+");
  std::vector<std::string> out;
  size_t keys = 0;
  for (const std::string& line : trace) {
    const bool key = line.find("\"ev\":\"key\"") != std::string::npos;
    if (key) ++keys;
    if (keys > first) out.push_back(std::regex_replace(std::regex_replace(line, time, ""), frame, ""));
  }
  return out;
}

// After how many keys each autosave was written: the ends of the commands
// that left the game in the key loop.
std::vector<size_t> command_ends(const std::vector<std::string>& trace) {
  std::vector<size_t> ends;
  size_t keys = 0;
  for (const std::string& line : trace) {
    if (line.find("\"ev\":\"key\"") != std::string::npos) ++keys;
    if (line.find("\"ev\":\"save\",\"file\":\"autosave.sav\"") != std::string::npos) ends.push_back(keys);
  }
  return ends;
}

struct Straight {
  std::vector<std::string> trace;
  std::string final_png;
  std::vector<size_t> ends;
};

// The walkthrough played once, without stopping.
const Straight& straight_through() {
  static const Straight s = [] {
    TempDir tmp;
    write_file(tmp.path() / "walk.keys", script_of(walkthrough()));
    Result r =
        run(replay_command(tmp.path() / "walk.keys", tmp.path() / "saves", tmp.path(), tmp.path() / "trace"));
    EXPECT_EQ(r.status, 0) << r.output;
    Straight s{lines_of(read_file(tmp.path() / "trace")), read_file(tmp.path() / "final.png"), {}};
    s.ends = command_ends(s.trace);
    return s;
  }();
  return s;
}

// ---- save, load in a new process, play on ----------------------------------------

TEST(SaveAndLoad, AfterEveryCommandOfTheWalkthroughALoadedGamePlaysOnAsTheOneThatNeverStopped) {
  const Straight& a = straight_through();
  ASSERT_FALSE(a.final_png.empty());
  ASSERT_GE(a.ends.size(), 20u) << "the walkthrough's commands";
  const std::vector<key_script::Item> walk = walkthrough();
  for (const size_t end : a.ends) {
    SCOPED_TRACE("saved after key " + std::to_string(end));
    TempDir tmp;
    // The first run: the walkthrough up to the end of the command, F7 1.
    std::vector<key_script::Item> save(walk.begin(), walk.begin() + long(after_keys(walk, end)));
    std::erase_if(save, [](const key_script::Item& i) { return i.kind != key_script::Item::KEY; });
    save.push_back(key_of(0x4100));  // F7
    save.push_back(key_of(KEY_1));
    write_file(tmp.path() / "save.keys", script_of(save));
    Result saved = run(replay_command(tmp.path() / "save.keys", tmp.path() / "saves", tmp.path() / "first",
                                      tmp.path() / "first.trace"));
    ASSERT_EQ(saved.status, 3) << saved.output;

    // The second: LOAD GAME on the title, slot 1, and the rest of the walkthrough.
    std::vector<key_script::Item> load = {key_of(0x5000), key_of(0x1C0D), key_of(KEY_1)};
    load.insert(load.end(), walk.begin() + long(after_keys(walk, end)), walk.end());
    write_file(tmp.path() / "load.keys", script_of(load));
    Result loaded =
        run(replay_command(tmp.path() / "load.keys", tmp.path() / "saves", tmp.path(), tmp.path() / "trace"));
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_TRUE(read_file(tmp.path() / "final.png") == a.final_png) << "the final screen differs";
    const std::vector<std::string> b = lines_of(read_file(tmp.path() / "trace"));
    EXPECT_EQ(events_from_key(b, 3), events_from_key(a.trace, end));
  }
}

// ---- undo -----------------------------------------------------------------------

std::vector<key_script::Item> keys_only(std::vector<key_script::Item> items) {
  std::erase_if(items, [](const key_script::Item& i) { return i.kind != key_script::Item::KEY; });
  return items;
}

// Each command, once done, taken back and done again: the walkthrough ends
// on the very screen it ends on without.
TEST(Undo, EveryCommandTakenBackAndEnteredAgainEndsAsStraightThrough) {
  const Straight& a = straight_through();
  const std::vector<key_script::Item> walk = walkthrough();
  std::vector<key_script::Item> script;
  size_t from = 0;
  for (const size_t end : a.ends) {
    const std::vector<key_script::Item> command(walk.begin() + long(from),
                                                walk.begin() + long(after_keys(walk, end)));
    script.insert(script.end(), command.begin(), command.end());
    // The title's Enter comes before the first command.
    const std::vector<key_script::Item> again =
        keys_only(from == 0 ? std::vector<key_script::Item>(command.begin() + 1, command.end()) : command);
    script.push_back(key_of(end % 2 ? 0x4300 : 0x2C1A));  // F9 or Ctrl+Z
    script.insert(script.end(), again.begin(), again.end());
    from = after_keys(walk, end);
  }
  script.insert(script.end(), walk.begin() + long(from), walk.end());
  TempDir tmp;
  write_file(tmp.path() / "undo.keys", script_of(script));
  Result r =
      run(replay_command(tmp.path() / "undo.keys", tmp.path() / "saves", tmp.path(), tmp.path() / "trace"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(read_file(tmp.path() / "final.png") == a.final_png) << "the final screen differs";
}

key_script::Item snap_of(const std::string& name) {
  key_script::Item item;
  item.kind = key_script::Item::SNAP;
  item.name = name;
  return item;
}

// The picture above the text window of a snapshot. Undo brings it back
// pixel for pixel; below it the text window then says what was taken back
// and where the player is, which the screen before never showed.
std::vector<uint8_t> room_of(const fs::path& png) {
  std::vector<uint8_t> pixels = read_snapshot(png);
  pixels.resize(std::min<size_t>(pixels.size(), 320 * 109));
  return pixels;
}

size_t lines_saying(const fs::path& trace, const std::string& words) {
  size_t n = 0;
  for (const std::string& line : lines_of(read_file(trace)))
    n += line.find("\"ev\":\"text\"") != std::string::npos && line.find(words) != std::string::npos;
  return n;
}

// Each command done, taken back and done again, as above, and the screen
// looked at each time: what undo brings back is, pixel for pixel, the screen
// the command before left. A part of the picture drawn without the way back
// hearing of it would come back as it was a command earlier.
TEST(Undo, AfterEveryCommandTheScreenOfTheCommandBeforeComesBack) {
  const Straight& a = straight_through();
  ASSERT_GE(a.ends.size(), 20u) << "the walkthrough's commands";
  const std::vector<key_script::Item> walk = walkthrough();
  const size_t title = after_keys(walk, 1);
  std::vector<key_script::Item> script = keys_only({walk.begin(), walk.begin() + long(title)});
  script.push_back(snap_of("done0"));
  size_t from = title;
  for (size_t i = 1; i <= a.ends.size(); ++i) {
    const size_t to = after_keys(walk, a.ends[i - 1]);
    const std::vector<key_script::Item> command =
        keys_only({walk.begin() + long(from), walk.begin() + long(to)});
    script.insert(script.end(), command.begin(), command.end());
    script.push_back(key_of(0x4300));  // F9
    script.push_back(snap_of("undone" + std::to_string(i)));
    script.insert(script.end(), command.begin(), command.end());
    script.push_back(snap_of("done" + std::to_string(i)));
    from = to;
  }
  TempDir tmp;
  write_file(tmp.path() / "undo.keys", script_of(script));
  Result r =
      run(replay_command(tmp.path() / "undo.keys", tmp.path() / "saves", tmp.path(), tmp.path() / "trace"));
  ASSERT_EQ(r.status, 3) << r.output;
  for (size_t i = 1; i <= a.ends.size(); ++i) {
    const std::vector<uint8_t> before = room_of(tmp.path() / ("done" + std::to_string(i - 1) + ".png"));
    ASSERT_FALSE(before.empty()) << i;
    EXPECT_TRUE(room_of(tmp.path() / ("undone" + std::to_string(i) + ".png")) == before)
        << "command " << i << " taken back, after key " << a.ends[i - 1];
  }
  EXPECT_EQ(lines_saying(tmp.path() / "trace", "[Taken back"), a.ends.size());
}

size_t tones_in(const fs::path& trace) {
  size_t n = 0;
  for (const std::string& line : lines_of(read_file(trace)))
    n += line.find("\"ev\":\"tone\"") != std::string::npos;
  return n;
}

// Undo reaches back a hundred commands, here to the state before the first
// one, and beeps when there is nothing left to take back.
TEST(Undo, AHundredCommandsBackThenABeep) {
  struct Case {
    int commands;
    int back_to;  // the command whose screen comes back
  };
  const Case cases[] = {{3, 0}, {105, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    TempDir tmp;
    std::string keys = "Enter\n";
    if (c.back_to == 0) keys += "snap back\n";
    for (int i = 1; i <= c.commands; ++i) {
      keys += "\"look\" Enter\n";
      if (i == c.back_to) keys += "snap back\n";
    }
    for (int i = c.back_to; i < c.commands; ++i) keys += i % 2 ? "F9\n" : "Ctrl-Z\n";
    keys += "snap undone\nF9\nsnap beeped\n";
    write_file(tmp.path() / "undo.keys", keys);
    Result r =
        run(replay_command(tmp.path() / "undo.keys", tmp.path() / "saves", tmp.path(), tmp.path() / "trace"));
    ASSERT_EQ(r.status, 3) << r.output;
    const std::vector<uint8_t> back = room_of(tmp.path() / "back.png");
    ASSERT_FALSE(back.empty());
    EXPECT_TRUE(room_of(tmp.path() / "undone.png") == back);
    EXPECT_TRUE(read_file(tmp.path() / "beeped.png") == read_file(tmp.path() / "undone.png"))
        << "the beep says nothing";
    EXPECT_EQ(tones_in(tmp.path() / "trace"), 1u) << "the one beep at the limit";
  }
}

// ---- bad saves -------------------------------------------------------------------

std::vector<uint8_t> sealed(std::vector<uint8_t> save) {
  format::store_u32(save.data() + format::SH_CHECKSUM, format::save_checksum({save.data(), save.size()}));
  return save;
}

struct GoodSave {
  fs::path folder;  // the demo's among the saves
  std::vector<uint8_t> slot1;
};

// A game saved after one command.
const GoodSave& good_save() {
  static const GoodSave g = [] {
    TempDir tmp;
    write_file(tmp.path() / "save.keys", "Enter \"look\" Enter F7 \"1\"");
    EXPECT_EQ(run(replay_command(tmp.path() / "save.keys", tmp.path() / "good", tmp.path(), tmp.path() / "t"))
                  .status,
              3);
    GoodSave g;
    for (const auto& entry : fs::directory_iterator(tmp.path() / "good")) g.folder = entry.path().filename();
    g.slot1 = test_support::read_bytes(tmp.path() / "good" / g.folder / "slot1.sav");
    return g;
  }();
  return g;
}

// The message row of the save lists in a snapshot, up to the frame.
std::string list_message(const Letters& letters, const fs::path& snapshot) {
  std::string message = letters.line(read_snapshot(snapshot), 178, 22).substr(0, 36);
  message.erase(message.find_last_not_of(' ') + 1);
  return message;
}

// A save that cannot be trusted is refused with one line in the list, and the
// game goes on as if F8 had never been pressed.
TEST(BadSaves, AreRefusedWithOneLineAndTheGameStaysAsItWas) {
  const fs::path folder = good_save().folder;
  const std::vector<uint8_t>& good = good_save().slot1;
  format::SaveHeader h{};
  ASSERT_TRUE(format::read_save_header({good.data(), good.size()}, h));
  const format::SaveLayout l = format::save_layout(h.SCR_NO, h.OBJ_NO);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> cut(good.begin(), good.begin() + 1000), pixel = good, older = good, other = good,
                                                               impossible = good, unfit = good;
  pixel[l.video + 100] ^= 1;
  older[format::SH_VERSION] = 0;
  // Another game has another build and another IFID; another release of
  // this one, the same IFID, and here one object more than this release.
  other[format::SH_GAME_ID] ^= 1;
  other[format::SH_IFID] = other[format::SH_IFID] == 'A' ? 'B' : 'A';
  unfit[format::SH_GAME_ID] ^= 1;
  unfit[format::SH_OBJ_NO] = uint8_t(unfit[format::SH_OBJ_NO] + 1);
  impossible[l.session + format::SS_CURSOR_COLUMN] = 45;
  // Cut before the session and inside the picture, each header saying so.
  std::vector<uint8_t> no_session(good.begin(), good.begin() + std::ptrdiff_t(l.session)),
      half_picture(good.begin(), good.begin() + std::ptrdiff_t(l.video + 1000));
  for (std::vector<uint8_t>* v : {&no_session, &half_picture})
    format::store_u32(v->data() + format::SH_FILE_SIZE, uint32_t(v->size()));
  const Case cases[] = {
      {"cut short", cut, "This save is damaged"},
      {"a pixel changed", pixel, "This save is damaged"},
      {"an older layout", sealed(older), "This save is of another version"},
      {"another game's", sealed(other), "This save belongs to another game"},
      {"another release's, with one object more", sealed(unfit), "This release cannot load this save"},
      {"a state no game can be in", sealed(impossible), "This save is damaged"},
      {"cut before the session, its header saying so", sealed(no_session), "This save is damaged"},
      {"cut in the picture, its header saying so", sealed(half_picture), "This save is damaged"},
      {"no save at all", {'h', 'e', 'l', 'l', 'o'}, "This save is damaged"},
  };
  Letters letters(demo_dir / "CHAR.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir run_dir;
    fs::create_directories(run_dir.path() / "saves" / folder);
    {
      std::ofstream out(run_dir.path() / "saves" / folder / "slot1.sav", std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    }
    write_file(run_dir.path() / "load.keys",
               "Enter \"look\" Enter snap before F8 \"1\" snap refused Esc snap after");
    Result r = run(replay_command(run_dir.path() / "load.keys", run_dir.path() / "saves", run_dir.path(),
                                  run_dir.path() / "trace"));
    ASSERT_EQ(r.status, 3) << r.output;
    EXPECT_EQ(list_message(letters, run_dir.path() / "refused.png"), c.message);
    EXPECT_TRUE(read_file(run_dir.path() / "after.png") == read_file(run_dir.path() / "before.png"));
  }
}

// What stands in a file's place and is no file keeps nothing waiting: a save
// is refused by its name and why, in the title's LOAD GAME and in F8's list
// after F7's, and the game plays on; a GAME.TXT is said to be left out.
TEST(BadSaves, AnythingButAFileInASavesPlaceIsRefusedByNameAndWhy) {
  const fs::path folder = good_save().folder;
  Letters letters(demo_dir / "CHAR.DAT");
  const std::pair<const char*, const char*> places[] = {{"slot4.sav", "4"}, {"autosave.sav", "0"}};
  for (const test_support::OddFile& kind : test_support::odd_files()) {
    for (const auto& [file, digit] : places) {
      SCOPED_TRACE(std::string(kind.what) + " as " + file);
      TempDir run_dir;
      fs::create_directories(run_dir.path() / "saves" / folder);
      ASSERT_TRUE(test_support::make_odd_file(run_dir.path() / "saves" / folder / file, kind));
      const std::string d = std::string("\"") + digit + "\"";
      write_file(run_dir.path() / "load.keys", "Down Enter " + d + " snap title Esc Up Enter F7 Esc F8 " + d +
                                                   " snap game Esc \"look\" Enter");
      Result r = run("timeout 20 " + replay_command(run_dir.path() / "load.keys", run_dir.path() / "saves",
                                                    run_dir.path(), run_dir.path() / "trace"));
      ASSERT_EQ(r.status, 3) << "124: the game hung\n" << r.output;
      const std::string said = std::string(file) + ": " + kind.reason;
      EXPECT_EQ(list_message(letters, run_dir.path() / "title.png"), said);
      EXPECT_EQ(list_message(letters, run_dir.path() / "game.png"), said);
    }
    SCOPED_TRACE(std::string(kind.what) + " as GAME.TXT");
    TempDir run_dir;
    fs::copy(demo_dir, run_dir.path() / "game");
    ASSERT_TRUE(test_support::make_odd_file(run_dir.path() / "game" / "GAME.TXT", kind));
    write_file(run_dir.path() / "play.keys", "Enter \"look\" Enter");
    Result r = run("timeout 20 " + replay_command(run_dir.path() / "play.keys", run_dir.path() / "saves",
                                                  run_dir.path(), run_dir.path() / "trace",
                                                  run_dir.path() / "game"));
    ASSERT_EQ(r.status, 3) << "124: the game hung\n" << r.output;
    EXPECT_NE(
        r.output.find(std::string("GAME.TXT: ") + kind.reason + "; playing without the game's own texts"),
        std::string::npos)
        << r.output;
  }
}

// ---- saves killed midway ------------------------------------------------------------

// The replay started without a shell, its output thrown away, so that it can
// be killed at once.
pid_t start_replay(const fs::path& keys, const fs::path& saves) {
  const std::string program = (bin_dir / "veldrask-replay").string();
  std::vector<std::string> args = {program,      "--dir",        demo_dir.string(), "--keys", keys.string(),
                                   "--save-dir", saves.string(), "--random",        "7"};
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

std::vector<std::string> temporary_files(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // START GAME keeps the last game as before.sav
    if (name != "slot1.sav" && name != "autosave.sav" && name != "before.sav") names.push_back(name);
  }
  return names;
}

// However early or late a save is killed, the slot and the autosave are
// each the save they were or the one they were becoming, and the next
// start takes away what the killed saves left.
TEST(KilledSaves, LeaveEachSaveOldOrNewAndTheNextStartTidiesUp) {
  const fs::path folder = good_save().folder;
  TempDir tmp;
  const fs::path saves = tmp.path() / "saves", games = saves / folder;
  // The old saves after one command; the new ones after two, the slot last.
  write_file(tmp.path() / "old.keys", "Enter \"look\" Enter F7 \"1\"");
  write_file(tmp.path() / "new.keys", "Enter \"look\" Enter \"look\" Enter F7 \"1\"");
  const auto made_by = [&](const char* keys) {
    fs::remove_all(saves);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(start_replay(tmp.path() / keys, saves), &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    return std::pair{std::chrono::steady_clock::now() - start,
                     std::pair{read_file(games / "slot1.sav"), read_file(games / "autosave.sav")}};
  };
  const auto [new_run, fresh] = made_by("new.keys");
  const auto old = made_by("old.keys").second;
  ASSERT_FALSE(old.first.empty() || old.second.empty() || fresh.first.empty() || fresh.second.empty());
  ASSERT_NE(old.first, fresh.first);
  ASSERT_NE(old.second, fresh.second);

  for (int kill_at = 0; kill_at < 200; ++kill_at) {
    SCOPED_TRACE("kill " + std::to_string(kill_at));
    write_file(games / "slot1.sav", old.first);
    write_file(games / "autosave.sav", old.second);
    // Spread over the whole run, in an order that jumps about.
    const auto delay = new_run * double((kill_at * 37) % 200) / 200;
    const pid_t replay = start_replay(tmp.path() / "new.keys", saves);
    std::this_thread::sleep_for(delay);
    kill(replay, SIGKILL);
    waitpid(replay, nullptr, 0);
    const std::string slot = read_file(games / "slot1.sav"), autosave = read_file(games / "autosave.sav");
    ASSERT_TRUE(slot == old.first || slot == fresh.first) << "slot1.sav is neither save";
    ASSERT_TRUE(autosave == old.second || autosave == fresh.second) << "autosave.sav is neither save";
  }
  write_file(tmp.path() / "none.keys", "");
  int status = 0;
  waitpid(start_replay(tmp.path() / "none.keys", saves), &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(temporary_files(games), std::vector<std::string>{});
}

// ---- the game before -------------------------------------------------------------

// START GAME after a game keeps that game's autosave, which the new game's
// first command overwrites, as the game before: B in the load list brings
// it back where it was, in the great hall (screen 1) with the ring in hand,
// and it plays on into the library (screen 2).
TEST(GameBefore, AGameLeftByStartGameLoadsAndPlaysOn) {
  TempDir tmp;
  write_file(
      tmp.path() / "old.keys",
      "Enter \"pull stone\" Enter \"take key\" Enter \"open hand\" Enter \"unlock door with key\" Enter "
      "\"u\" Enter");
  write_file(tmp.path() / "new.keys",
             "Enter \"inventory\" Enter expect-not \"RING\" Esc expect-screen 0\n"  // a new game
             "F8 \"b\" expect-screen 1 \"inventory\" Enter expect \"RING\" Esc\n"
             "\"w\" Enter expect-screen 2");
  const std::string replay = quoted(bin_dir / "veldrask-replay") + " --dir " + quoted(demo_dir) +
                             " --save-dir " + quoted(tmp.path() / "saves") + " --keys ";
  Result old_game = run(replay + quoted(tmp.path() / "old.keys"));
  ASSERT_EQ(old_game.status, 3) << old_game.output;
  Result new_game = run(replay + quoted(tmp.path() / "new.keys"));
  EXPECT_EQ(new_game.status, 3) << new_game.output;
}

// ---- the autosave on a disk that refuses it ---------------------------------------

// The prefix that runs a command in a mount namespace of its own, where it may
// mount a tmpfs: unshare -m as root (CI runs as root), in a user namespace of
// its own for anyone else. Empty when the system allows neither.
std::string private_mounts(const fs::path& scratch) {
  fs::create_directories(scratch);
  for (const std::string prefix : {"unshare -m", "unshare -r -m"})
    if (run(prefix + " mount -t tmpfs tmpfs " + quoted(scratch)).status == 0) return prefix;
  return "";
}

// $1 the replay, $2 the demo, in the folder of the key scripts. The saves
// are on a tmpfs of 256 KB, room for three saves; $FAIL makes it refuse
// writes, $WORK takes them again. The second replay waits at each pair of
// snaps, which are FIFOs, while the disk is changed under it: at hold/go the
// disk works again, at hold2/go2 it refuses again.
constexpr const char* REFUSING_DISK = R"sh(
R=$1 D=$2
mkdir S snaps && mount -t tmpfs -o size=256k tmpfs S || exit 90
"$R" --dir "$D" --keys old.keys --save-dir S >/dev/null; echo "old $?"
cp S/*/autosave.sav old.sav
sh -c "$FAIL"
mkfifo snaps/hold.png snaps/go.png snaps/hold2.png snaps/go2.png
snap() { cat "snaps/$1.png" >/dev/null & echo $! >reader; wait $!; }
( snap hold; cp S/*/autosave.sav kept.sav; sh -c "$WORK"; snap go; snap hold2; sh -c "$FAIL"; snap go2 ) &
helper=$!
timeout 60 "$R" --dir "$D" --keys play.keys --save-dir S --snap-dir snaps --trace trace; echo "play $?"
# A replay that stopped early left the helper reading a FIFO nobody writes.
while kill -0 $helper 2>/dev/null; do kill "$(cat reader)" 2>/dev/null; sleep 0.05; done
"$R" --dir "$D" --keys load.keys --save-dir S; echo "load $?"
)sh";

size_t notices_in(const fs::path& trace) {
  size_t n = 0;
  for (const std::string& line : lines_of(read_file(trace)))
    n += line.find("\"ev\":\"notice\",\"text\":\"The autosave could not be written\"") != std::string::npos;
  return n;
}

// A full disk and a read-only one, as CI (which runs as root) meets them
// only on a mount of their own. The player is told at the first autosave
// that fails and again after one has worked; the game goes on, and the
// autosave on the disk is always the last one written, whole.
TEST(Autosave, ThatCannotBeWrittenIsToldOnceAgainAfterOneWorkedAndTheOldOneStays) {
  TempDir probe;
  const std::string unshare = private_mounts(probe.path() / "mount");
  if (unshare.empty())
    GTEST_SKIP() << "this system lets no test mount a tmpfs of its own (unshare -m refused)";
  struct Case {
    const char* name;
    const char* fail;
    const char* work;
  };
  const Case cases[] = {
      {"a full disk", "dd if=/dev/zero of=S/filler bs=4k 2>/dev/null; true", "rm S/filler"},
      {"a read-only disk", "mount -o remount,ro S", "mount -o remount,rw S"},
  };
  constexpr const char* TOLD = "\"The autosave could not be written\"";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    // In the cell with its door unlocked, then up into the great hall (screen 1).
    write_file(
        tmp.path() / "old.keys",
        "Enter \"pull stone\" Enter \"take key\" Enter \"open hand\" Enter \"unlock door with key\" Enter");
    write_file(tmp.path() / "play.keys", std::string("Down Enter \"0\"\n") +  // LOAD GAME, the autosave
                                             "\"look\" Enter expect " + TOLD + "\n" +
                                             "\"look\" Enter expect-not " + TOLD + "\n" +
                                             "snap hold snap go\n" +  // the disk works
                                             "\"u\" Enter expect-not " + TOLD + " expect-screen 1\n" +
                                             "snap hold2 snap go2\n" +  // and refuses again
                                             "\"w\" Enter expect " + TOLD + "\n" + "\"e\" Enter expect-not " +
                                             TOLD + " expect-screen 1\n");
    write_file(tmp.path() / "load.keys", "Down Enter \"0\" expect-screen 1");
    write_file(tmp.path() / "refusing.sh", REFUSING_DISK);
    const Result r = run("cd " + quoted(tmp.path()) + " && FAIL=" + test_support::shell_quoted(c.fail) +
                         " WORK=" + test_support::shell_quoted(c.work) + " " + unshare + " sh refusing.sh " +
                         quoted(bin_dir / "veldrask-replay") + " " + quoted(demo_dir));
    EXPECT_NE(r.output.find("old 3\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("play 3\n"), std::string::npos) << r.output;
    EXPECT_EQ(notices_in(tmp.path() / "trace"), 2u) << "in the window's title";
    // The failed writes left the old autosave as it was, and the one written
    // in the great hall is the one that loads.
    const std::string old_save = read_file(tmp.path() / "old.sav");
    EXPECT_FALSE(old_save.empty());
    EXPECT_TRUE(read_file(tmp.path() / "kept.sav") == old_save) << "the old autosave changed";
    EXPECT_NE(r.output.find("load 3\n"), std::string::npos) << r.output;
  }
}

// ---- what a load and an undo say --------------------------------------------------

// The story lines of a trace from the first that starts with from.
std::vector<std::string> story_from(const fs::path& trace, const std::string& from) {
  static const std::regex story("\"kind\":\"story\",\"text\":\"([^\"]*)\"");
  std::vector<std::string> out;
  for (const std::string& line : lines_of(read_file(trace))) {
    std::smatch m;
    if (!std::regex_search(line, m, story)) continue;
    if (out.empty() && m[1].str().rfind(from, 0) != 0) continue;
    out.push_back(m[1]);
  }
  return out;
}

// Every way a game is put back says so in one story line, and then where
// the player now is, as the game words its arrival there; the save lists
// show each save's room.
TEST(Told, EachLoadAndUndoSaysWhatItDidAndWhereThePlayerIs) {
  const std::string to_hall =
      "\"pull stone\" Enter \"take key\" Enter \"unlock door with key\" Enter \"u\" Enter ";
  struct Case {
    const char* name;
    std::string keys;  // after the game has begun
    std::string said;
    std::vector<std::string> lines;  // from the one that says it on
  };
  const std::string hall = "THE GREAT HALL. Doors WEST and EAST, an",
                    hall_end = "ARCH to the NORTH, STEPS DOWN.";
  const std::string cell = "THE CELL. A skeleton, straw, a DOOR.";
  const Case cases[] = {
      {"a slot loaded in the game",
       to_hall + "F7 \"3\" \"w\" Enter F8 \"3\"",
       "[Loaded slot 3]",
       {"[Loaded slot 3]", hall, hall_end}},
      {"the marker's slot loaded with Enter",
       to_hall + "F7 \"3\" \"w\" Enter F8 Down Enter",
       "[Loaded slot 3]",
       {"[Loaded slot 3]", hall, hall_end}},
      {"the autosave loaded",
       to_hall + "F8 \"0\"",
       "[Loaded the autosave]",
       {"[Loaded the autosave]", hall, hall_end}},
      {"three undos, into the cell",
       to_hall + "F9 F9 F9",
       "[Taken back",
       {"[Taken back: U]", cell, "[Taken back: UNLOCK DOOR WITH KEY]", cell, "[Taken back: TAKE KEY]", cell}},
      {"an empty line taken back", "Enter F9", "[Taken back", {"[Taken back an empty line]", cell}},
      // After the new game's opening words, the title's START GAME taken.
      {"started again", to_hall + "\"restart\" Enter \"y\" Enter", "[Started again]", {"[Started again]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    write_file(tmp.path() / "told.keys", "Enter " + c.keys + "\nsnap told\n");
    Result r =
        run(replay_command(tmp.path() / "told.keys", tmp.path() / "saves", tmp.path(), tmp.path() / "trace"));
    ASSERT_EQ(r.status, 3) << r.output;
    EXPECT_EQ(story_from(tmp.path() / "trace", c.said), c.lines);
  }
}

// The box lines of a trace.
std::vector<std::string> box_lines(const fs::path& trace) {
  static const std::regex box("\"kind\":\"box\",\"text\":\"([^\"]*)\"");
  std::vector<std::string> out;
  for (const std::string& line : lines_of(read_file(trace))) {
    std::smatch m;
    if (std::regex_search(line, m, box)) out.push_back(m[1]);
  }
  return out;
}

// The load list names the room of each save, and above it stands the
// picture of the save under the marker; a save of the first layout, which
// has no room, still loads.
TEST(Told, TheLoadListShowsEachRoomAndASaveOfVersionOneLoads) {
  TempDir tmp;
  write_file(
      tmp.path() / "save.keys",
      "Enter snap cell F7 \"1\" \"pull stone\" Enter \"take key\" Enter \"unlock door with key\" Enter "
      "\"u\" Enter snap hall F7 \"2\" F8 snap autosave Down snap slot1 Down snap slot2 Esc");
  Result r =
      run(replay_command(tmp.path() / "save.keys", tmp.path() / "saves", tmp.path(), tmp.path() / "trace"));
  ASSERT_EQ(r.status, 3) << r.output;
  const std::vector<std::string> lines = box_lines(tmp.path() / "trace");
  for (const char* row : {"0  2000-01-01 00:00  THE GREAT HALL", "1  2000-01-01 00:00  THE CELL",
                          "2  2000-01-01 00:00  THE GREAT HALL"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << row;
  // The list of three rows stands from row 108 down.
  auto above = [&](const char* snap) {
    std::vector<uint8_t> pixels = read_snapshot(tmp.path() / (std::string(snap) + ".png"));
    pixels.resize(std::min<size_t>(pixels.size(), 320 * 108));
    return pixels;
  };
  ASSERT_FALSE(above("cell").empty());
  EXPECT_TRUE(above("autosave") == above("hall"));
  EXPECT_TRUE(above("slot1") == above("cell"));
  EXPECT_TRUE(above("slot2") == above("hall"));
  EXPECT_FALSE(above("cell") == above("hall"));

  // Slot 2 written as the first layout had it: no room, IFID or game before.
  fs::path folder;
  for (const auto& entry : fs::directory_iterator(tmp.path() / "saves")) folder = entry.path();
  std::vector<uint8_t> save = read_bytes(folder / "slot2.sav");
  save.erase(save.begin() + format::SAVE_HEADER_SIZE_1, save.begin() + format::SAVE_HEADER_SIZE);
  format::store_u16(save.data() + format::SH_VERSION, format::SAVE_VERSION_1);
  format::store_u16(save.data() + format::SH_HEADER_SIZE, format::SAVE_HEADER_SIZE_1);
  format::store_u32(save.data() + format::SH_FILE_SIZE, uint32_t(save.size()));
  save = sealed(save);
  std::ofstream(folder / "slot2.sav", std::ios::binary)
      .write(reinterpret_cast<const char*>(save.data()), std::streamsize(save.size()));
  write_file(tmp.path() / "load.keys", "Down Enter \"2\" snap loaded");
  r = run(replay_command(tmp.path() / "load.keys", tmp.path() / "saves", tmp.path(), tmp.path() / "trace"));
  ASSERT_EQ(r.status, 3) << r.output;
  EXPECT_EQ(story_from(tmp.path() / "trace", "[Loaded"),
            (std::vector<std::string>{"[Loaded slot 2]", "THE GREAT HALL. Doors WEST and EAST, an",
                                      "ARCH to the NORTH, STEPS DOWN."}));
}

}  // namespace
