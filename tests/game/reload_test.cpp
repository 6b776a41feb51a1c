// New builds of a game taken while it is played: the replay's key script asks
// for them, as an author's tool would, and the trace says what became of each.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "game/engine_fixture.h"

using namespace engine_test;
namespace fs = std::filesystem;

namespace {

struct ReplayRun {
  int status;
  std::string trace, transcript;
};

ReplayRun replay(const test_support::GameDir& dir, const std::string& script) {
  const auto keys = dir.path() / "keys.txt", trace = dir.path() / "trace.jsonl",
             transcript = dir.path() / "words.txt";
  {
    std::ofstream k(keys);
    k << script;
  }
  const std::string command = std::string(VELDRASK_BIN_DIR) + "/veldrask-replay --dir " +
                              dir.path().string() + " --keys " + keys.string() + " --trace " +
                              trace.string() + " --transcript " + transcript.string() + " > /dev/null 2>&1";
  const int raw = std::system(command.c_str());
  return ReplayRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(trace), read_file(transcript)};
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

test_support::GameFiles with_reply(const char* reply) {
  test_support::GameFiles f = small_game();
  f.game.objects[0].block.commands = {{VERB_LOOK, 0, 0, {{20, format::args::text(reply)}}}};
  return f;
}

constexpr const char* OLD_REPLY = "A plain box.";
constexpr const char* NEW_REPLY = "A plain box, with a lid that does not open.";

// IN_A_SPACED_FOLDER: the longer text, reached by a name with spaces in it;
// MISSING: no folder at all.
enum class NewFiles { LONGER_TEXT, ONE_MORE_OBJECT, UNREADABLE, IN_A_SPACED_FOLDER, MISSING };

TEST(Reload, TakesTheNewBuildWhereTheGameCan) {
  struct Case {
    const char* name;
    NewFiles files;
    // %s stands for the new build's folder; the game starts on the title.
    const char* script;
    const char* outcome;     // null: no reload happens
    size_t titles;           // title screens shown
    const char* last_reply;  // to the last LOOK BOX
    int status = 0;          // a reload that fails is a failed action of the script
  };
  const Case cases[] = {
      // The line being typed survives too: " box" completes it.
      {"a changed text keeps the place", NewFiles::LONGER_TEXT,
       "Enter \"look box\" Enter \"look\" reload %s \" box\" Enter", "kept", 1, NEW_REPLY},
      {"another object starts from the title", NewFiles::ONE_MORE_OBJECT,
       "Enter \"look box\" Enter reload %s Enter \"look box\" Enter", "title", 2, NEW_REPLY},
      {"on the title, the title comes again", NewFiles::ONE_MORE_OBJECT, "reload %s Enter \"look box\" Enter",
       "on_title", 2, NEW_REPLY},
      // The help box reads its own key: the request waits for the key loop.
      {"asked in a pop-up, taken after it", NewFiles::LONGER_TEXT,
       "Enter F1 reload %s Esc \"look box\" Enter", "kept", 1, NEW_REPLY},
      // The end message's picture is read by name, from the old build's folder.
      {"files that cannot be read leave the game as it was", NewFiles::UNREADABLE,
       "Enter \"look box\" Enter reload %s \"look box\" Enter \"end game\" Enter Down Enter", "failed", 2,
       OLD_REPLY, 5},
      {"a folder with spaces in quotes", NewFiles::IN_A_SPACED_FOLDER,
       "Enter \"look box\" Enter reload \"%s\" \"look box\" Enter", "kept", 1, NEW_REPLY},
      {"a folder that is not there is a failed action", NewFiles::MISSING,
       "Enter \"look box\" Enter reload %s \"look box\" Enter", nullptr, 1, OLD_REPLY, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::GameDir old_build, new_build;
    old_build.write_all(small_game());
    test_support::GameFiles files = with_reply(std::string(NEW_REPLY).append("\n\r").c_str());
    if (c.files == NewFiles::ONE_MORE_OBJECT) files.game.objects.push_back(object_on(1, 0, {"LAMP"}));
    // A build that cannot be read holds nothing else either: the game goes on
    // only if it keeps opening its files where they are.
    if (c.files == NewFiles::UNREADABLE)
      new_build.write("GAME.DAT", format::Bytes{'D', 'S', 0, 1});
    else
      new_build.write_all(files);
    fs::path folder = new_build.path();
    if (c.files == NewFiles::IN_A_SPACED_FOLDER) {
      folder = old_build.path() / "the new build";
      fs::create_directory_symlink(new_build.path(), folder);
    }
    if (c.files == NewFiles::MISSING) folder /= "missing";
    char script[512];
    std::snprintf(script, sizeof script, c.script, folder.c_str());
    const std::string keys = std::string(script) + "\nAlt-X \"y\"\n";

    const ReplayRun r = replay(old_build, keys);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(count_of(r.trace, "\"ev\":\"reload\""), c.outcome ? 1u : 0u) << r.trace;
    if (c.outcome) {
      EXPECT_NE(r.trace.find(std::string("\"ev\":\"reload\",\"outcome\":\"") + c.outcome + "\""),
                std::string::npos);
    }
    EXPECT_EQ(count_of(r.transcript, "LOAD GAME"), c.titles) << r.transcript;
    const size_t last = r.transcript.rfind("A plain box");
    ASSERT_NE(last, std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.compare(last, std::strlen(c.last_reply), c.last_reply), 0) << r.transcript;
    EXPECT_EQ(r.transcript.find("LOOK\n"), std::string::npos) << "the typed line was cut in two";
  }
}

// A build whose tables read but whose blocks or pictures the game could not
// use later is refused whole: the old build plays on, as the same command
// shows, and a good build after it is taken.
TEST(Reload, RefusesABuildThatWouldEndTheGameLater) {
  struct Case {
    const char* name;
    bool on_title;                                       // the bad build comes while the title is showing
    void (*spoil_data)(test_support::GameFiles&);        // before the folder is written, or
    void (*spoil_folder)(const test_support::GameDir&);  // after
    const char* why;
  };
  const Case cases[] = {
      {"an object block's command list outside it", false,
       [](test_support::GameFiles& f) {
         format::Bytes block = f.game.objects[0].block.bytes();
         format::put_u32(block, format::OB_COMM_PTR, uint32_t(block.size()));
         f.game.objects[0].raw_block = block;
       },
       nullptr, "GAME.DAT: COMM_PTR too long for object 1"},
      // Screen 1 is never entered before the second reload.
      {"a screen picture longer than its block", false,
       [](test_support::GameFiles& f) {
         f.game.screens[1] = format::Picture{109, 320, 0, 0, {}};
       },
       nullptr, "GAME.DAT: Data file error: the picture of screen 1 runs past the end of its block"},
      {"no title picture, on the title", true, nullptr,
       [](const test_support::GameDir& d) { d.remove("begin.gfx"); }, "begin.gfx: cannot be opened"},
      {"no end-message picture", false, nullptr, [](const test_support::GameDir& d) { d.remove("end3.gfx"); },
       "end3.gfx: cannot be opened"},
      {"a final picture cut short", false, nullptr,
       [](const test_support::GameDir& d) {
         d.write("END.gfx", format::Bytes(format::TITLE_GFX_BYTES - 1, 0));
       },
       "END.gfx: holds fewer than the 32008 bytes read"},
      {"a card that is no record", false, nullptr,
       [](const test_support::GameDir& d) {
         d.write("game.iFiction", {'<', 'x', '>'});
       },
       "game.iFiction: line 1: <x> is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::GameDir old_build, bad_build, good_build;
    old_build.write_all(small_game());
    const test_support::GameFiles good = with_reply(std::string(NEW_REPLY).append("\n\r").c_str());
    good_build.write_all(good);
    test_support::GameFiles bad = good;
    if (c.spoil_data) c.spoil_data(bad);
    bad_build.write_all(bad);
    if (c.spoil_folder) c.spoil_folder(bad_build);

    const std::string script = std::string(c.on_title ? "" : "Enter ") + "reload " +
                               bad_build.path().string() + (c.on_title ? " Enter" : "") +
                               " \"look box\" Enter reload " + good_build.path().string() +
                               " \"look box\" Enter Alt-X \"y\"\n";
    const ReplayRun r = replay(old_build, script);
    // The failed reload is a failed action of the script; the game played on.
    EXPECT_EQ(r.status, 5) << r.trace;
    const size_t failed =
        r.trace.find(std::string("\"ev\":\"reload\",\"outcome\":\"failed\",\"why\":\"") + c.why + "\"");
    EXPECT_NE(failed, std::string::npos) << r.trace;
    EXPECT_NE(r.trace.find("\"ev\":\"reload\",\"outcome\":\"kept\"", failed), std::string::npos) << r.trace;
    const size_t old_reply = r.transcript.find(OLD_REPLY), new_reply = r.transcript.find(NEW_REPLY);
    EXPECT_NE(old_reply, std::string::npos) << r.transcript;
    EXPECT_NE(new_reply, std::string::npos) << r.transcript;
    EXPECT_LT(old_reply, new_reply) << r.transcript;
  }
}

// A build as the kit makes one: its screens and objects named in the source
// map beside GAME.DAT. Each object's commands name the others by the number
// they have in this build.
struct NamedObject {
  const char* name;
  const char* screen;
};

struct NamedBuild {
  std::vector<const char*> screens;
  std::vector<NamedObject> objects;

  uint16_t number_of(const std::string& name) const {
    for (size_t i = 0; i < objects.size(); ++i)
      if (name == objects[i].name) return uint16_t(i + 1);
    return 0;
  }

  // OPEN BOX sets a flag of the box that LOOK BOX tells; LOOK names every
  // other object; END GAME ends.
  void write(const test_support::GameDir& dir) const {
    constexpr uint16_t VERB_OPEN = 3, OPENED = 0x0100;
    test_support::GameFiles f = small_game();
    f.game.verbs = {{"LOOK"}, {"END"}, {"OPEN"}};
    f.game.screens.clear();
    for (size_t i = 0; i < screens.size(); ++i)
      f.game.screens.push_back(format::solid_picture(0, 0, 320, 109, uint8_t(3 + i)));
    f.game.objects.clear();
    for (const NamedObject& o : objects) {
      int16_t screen = 0;
      while (std::string(screens[size_t(screen)]) != o.screen) ++screen;
      const std::string word = o.name;
      std::string upper;
      for (char c : word) upper += char(std::toupper(static_cast<unsigned char>(c)));
      std::vector<format::Command> commands;
      if (word == "game") {
        commands = {{VERB_END, 0, 0, {{42, {}}}}};
      } else if (word == "box") {
        const uint16_t box = number_of("box");
        commands = {{VERB_OPEN,
                     0,
                     0,
                     {{5, format::args::words({box, OPENED})}, {20, format::args::text("Opened.\n\r")}}},
                    {VERB_LOOK,
                     0,
                     0,
                     {{33, format::args::if_flags(box, OPENED, OPENED,
                                                  {{20, format::args::text("An open box.\n\r")}})},
                      {20, format::args::text("A box.\n\r")}}}};
      } else {
        commands = {{VERB_LOOK, 0, 0, {{20, format::args::text("A " + word + ".\n\r")}}}};
      }
      f.game.objects.push_back(object_on(screen, 0, {upper}, commands));
    }
    dir.write_all(f);
    const format::Bytes dat = test_support::read_bytes(dir.path() / "GAME.DAT");
    std::string map = "veldrask-source-map 1\ngame " +
                      format::fingerprint_text(format::fingerprint({dat.data(), dat.size()})) + "\n";
    for (size_t i = 0; i < screens.size(); ++i)
      map += "screen " + std::to_string(i) + " " + screens[i] + "\n";
    for (size_t i = 0; i < objects.size(); ++i)
      map += "object " + std::to_string(i + 1) + " " + objects[i].name + "\n";
    dir.write("game.vsm", format::Bytes(map.begin(), map.end()));
  }
};

// The box is opened in the cell, then a new build comes: whatever it moved,
// the box that was opened is still open and the player still in the cell,
// unless the cell itself is gone.
TEST(Reload, CarriesTheStateByNamesWhereTheNumbersMoved) {
  const NamedBuild old{{"cell", "yard"}, {{"box", "cell"}, {"coin", "cell"}, {"game", "cell"}}};
  struct Case {
    const char* name;
    NamedBuild next;
    const char* outcome;
    const char* why;  // the trace's, or null for none
    std::vector<const char*>
        answers;  // to LOOK BOX, LOOK COIN and LOOK LAMP, in the transcript after the reload
  };
  const Case cases[] = {
      {"a text changed: the same names, kept", old, "kept", nullptr, {"An open box.", "A coin."}},
      {"an object added at the end starts as its source says",
       {{"cell", "yard"}, {{"box", "cell"}, {"coin", "cell"}, {"game", "cell"}, {"lamp", "cell"}}},
       "carried",
       nullptr,
       {"An open box.", "A coin.", "A lamp."}},
      {"an object added in the middle",
       {{"cell", "yard"}, {{"lamp", "cell"}, {"box", "cell"}, {"coin", "cell"}, {"game", "cell"}}},
       "carried",
       nullptr,
       {"An open box.", "A coin.", "A lamp."}},
      {"an object removed is dropped",
       {{"cell", "yard"}, {{"coin", "cell"}, {"game", "cell"}}},
       "carried",
       nullptr,
       {"A coin."}},
      // Moved in the source, the coin is still where the play left it.
      {"an object moved to another screen",
       {{"cell", "yard"}, {{"box", "cell"}, {"game", "cell"}, {"coin", "yard"}}},
       "carried",
       nullptr,
       {"An open box.", "A coin."}},
      {"a screen added before the player's",
       {{"hall", "cell", "yard"}, {{"box", "cell"}, {"coin", "cell"}, {"game", "cell"}}},
       "carried",
       nullptr,
       {"An open box.", "A coin."}},
      {"the player's screen removed starts over",
       {{"yard"}, {{"box", "yard"}, {"coin", "yard"}, {"game", "yard"}}},
       "title",
       "screen 'cell' is gone",
       {"A box.", "A coin."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::GameDir old_build, new_build;
    old.write(old_build);
    c.next.write(new_build);
    const bool over = std::string(c.outcome) == "title";
    const std::string script = "Enter \"open box\" Enter reload " + new_build.path().string() +
                               (over ? " Enter" : "") +
                               " \"look box\" Enter \"look coin\" Enter \"look lamp\" Enter Alt-X \"y\"\n";
    const ReplayRun r = replay(old_build, script);
    EXPECT_EQ(r.status, 0) << r.trace;
    std::string event = std::string("\"ev\":\"reload\",\"outcome\":\"") + c.outcome + "\"";
    if (c.why) event += std::string(",\"why\":\"") + c.why + "\"";
    EXPECT_NE(r.trace.find(event + "}"), std::string::npos) << r.trace;
    EXPECT_EQ(count_of(r.transcript, "LOAD GAME"), over ? 2u : 1u) << r.transcript;
    const std::string after = r.transcript.substr(r.transcript.find("Opened."));
    for (const char* answer : c.answers)
      EXPECT_NE(after.find(answer), std::string::npos) << answer << "\n" << after;
    for (const char* thing : {"open box.", "coin.", "lamp."}) {
      bool expected = false;
      for (const char* answer : c.answers) expected |= std::string(answer).find(thing) != std::string::npos;
      if (!expected) {
        EXPECT_EQ(after.find(std::string(" ") + thing), std::string::npos) << thing << "\n" << after;
      }
    }
  }
}

// A new way back starts with the new build: undo cannot lead into the old one.
TEST(Reload, KeptPlaceStartsAFreshWayBack) {
  test_support::GameDir old_build, new_build;
  old_build.write_all(small_game());
  new_build.write_all(with_reply("A plain box, with a lid that does not open.\n\r"));
  const std::string script =
      "Enter \"look box\" Enter reload " + new_build.path().string() + " F9 \"look box\" Enter Alt-X \"y\"\n";
  const ReplayRun r = replay(old_build, script);
  EXPECT_EQ(r.status, 0);
  const size_t reload = r.trace.find("\"ev\":\"reload\",\"outcome\":\"kept\"");
  ASSERT_NE(reload, std::string::npos);
  // F9 with nothing to take back beeps.
  EXPECT_NE(r.trace.find("\"ev\":\"tone\"", reload), std::string::npos);
}

}  // namespace
