// New builds of a game taken while it is played: the replay's key script asks
// for them, as an author's tool would, and the trace says what became of each.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "game/engine_fixture.h"

using namespace engine_test;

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

enum class NewFiles { LONGER_TEXT, ONE_MORE_OBJECT, UNREADABLE };

TEST(Reload, TakesTheNewBuildWhereTheGameCan) {
  struct Case {
    const char* name;
    NewFiles files;
    // %s stands for the new build's folder; the game starts on the title.
    const char* script;
    const char* outcome;
    size_t titles;           // begin.gfx read
    const char* last_reply;  // to the last LOOK BOX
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
       OLD_REPLY},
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
    char script[512];
    std::snprintf(script, sizeof script, c.script, new_build.path().c_str());
    const std::string keys = std::string(script) + "\nAlt-X \"y\"\n";

    const ReplayRun r = replay(old_build, keys);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.trace, "\"ev\":\"reload\""), 1u) << r.trace;
    EXPECT_NE(r.trace.find(std::string("\"ev\":\"reload\",\"outcome\":\"") + c.outcome + "\""),
              std::string::npos);
    EXPECT_EQ(count_of(r.trace, "\"file\":\"begin.gfx\"") / 2, c.titles) << "an open and a close each";
    const size_t last = r.transcript.rfind("A plain box");
    ASSERT_NE(last, std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.compare(last, std::strlen(c.last_reply), c.last_reply), 0) << r.transcript;
    EXPECT_EQ(r.transcript.find("LOOK\n"), std::string::npos) << "the typed line was cut in two";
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
