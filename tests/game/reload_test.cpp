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
