// veldrask-kit index: the demo's world held against its built game, a small
// game's unreachable parts, author text kept as text, and the command's
// refusals.
#include "world_index.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "compile.h"
#include "gamefile.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "world_map.h"

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The index is compared with a second route to the same facts: index_of makes it straight from a
// source, while Built compiles that source, writes the game, reads it back and parses its source
// map. Names, numbers, words and line numbers from the two must agree. The tests then search the
// page that index_html makes from the index. The last test goes through run_index instead, with
// real output paths and exit statuses. Some expected values are facts about the demo and
// unreached.vgs, so editing those games can mean editing these tests.
const fs::path SOURCE_DIR = VELDRASK_SOURCE_DIR;

// The game a source builds, read back, as the reference the index is held against.
struct Built {
  TempDir tmp;
  kit::DGame game;
  kit::SourceMap map;
  // Kept for the test that looks for a build warning; the messages from reading the game back are
  // dropped.
  kit::Diagnostics build_messages;

  // A gtest ASSERT cannot be used in a constructor, so a failed step is recorded and the rest
  // still runs, possibly on empty data.
  explicit Built(const fs::path& source) {
    kit::GameFiles files;
    EXPECT_TRUE(kit::compile_file(source.string(), build_messages, files)) << build_messages.text();
    kit::write_game((tmp.path() / "game").string(), files);
    kit::Diagnostics read;
    game = kit::read_game((tmp.path() / "game").string(), read);
    std::string error;
    EXPECT_TRUE(kit::parse_source_map(files.source_map, map, error)) << error;
  }
};

// On failure the test is marked failed and gets an empty index, so an empty optional is not
// dereferenced.
kit::WorldIndex index_of(const fs::path& source) {
  std::ostringstream err;
  std::optional<kit::WorldIndex> index = kit::index_of_source(source.string(), err);
  EXPECT_TRUE(index) << err.str();
  return index ? *index : kit::WorldIndex{};
}

// A map is walked in key order, so the names come out by number and can be compared with the
// index's lists, order included.
std::vector<std::string> names_of(const std::map<int, std::string>& by_number) {
  std::vector<std::string> out;
  for (const auto& [number, name] : by_number) out.push_back(name);
  return out;
}

}  // namespace

TEST(WorldIndex, TheDemoHasEveryScreenObjectAndVerbOfItsBuiltGame) {
  const fs::path source = SOURCE_DIR / "games" / "demo" / "game.vgs";
  const Built built(source);
  const kit::WorldIndex index = index_of(source);
  const std::string html = kit::index_html(index);

  // Must stop the test on a mismatch, because the loop uses the same position in both lists.
  ASSERT_EQ(index.screens.size(), built.game.screens.size());
  std::vector<std::string> screens;
  size_t pictures = 0;
  for (size_t s = 0; s < index.screens.size(); ++s) {
    const kit::IndexScreen& sc = index.screens[s];
    screens.push_back(sc.name);
    EXPECT_TRUE(sc.entered) << sc.name;
    EXPECT_GT(sc.line, 0) << sc.name;
    EXPECT_EQ(sc.pixels, built.game.screens[s].pixels) << sc.name;
    // Adds 1 for a screen with a picture, which is one whose width is above 0.
    pictures += sc.width > 0;
    EXPECT_THAT(html, HasSubstr("<h3>" + sc.name + " <span class=\"at\" data-line=\"" +
                                std::to_string(sc.line) + "\">" + source.string() + ":"));
  }
  EXPECT_EQ(screens, names_of(built.map.screens));
  // The number of screens with pictures in the demo; it changes with the demo.
  EXPECT_EQ(pictures, 7u);
  // Counts the embedded images by searching again from one past each hit. The total must equal
  // pictures, so none is left out or embedded twice.
  size_t inlined = 0;
  for (size_t at = html.find("src=\"data:image/png;base64,"); at != std::string::npos;
       at = html.find("src=\"data:image/png;base64,", at + 1))
    ++inlined;
  EXPECT_EQ(inlined, pictures);

  // The compiler's own objects (the one if/else keeps its outcome in) are
  // the game's, not the author's.
  std::vector<std::string> objects;
  for (const kit::IndexObject& o : index.objects) {
    objects.push_back(o.name);
    EXPECT_TRUE(o.visible) << o.name;
    EXPECT_THAT(html, HasSubstr("<h3>" + o.name + " <span class=\"at\""));
  }
  EXPECT_EQ(objects, names_of(built.map.objects));

  ASSERT_EQ(index.verbs.size(), built.game.verbs.size());
  for (size_t v = 0; v < index.verbs.size(); ++v) {
    // The source map numbers verbs from 1 and the vectors start at 0, hence v + 1.
    EXPECT_EQ(index.verbs[v].name, built.map.verbs.at(int(v + 1)));
    ASSERT_EQ(index.verbs[v].words.size(), built.game.verbs[v].size());
    for (size_t w = 0; w < index.verbs[v].words.size(); ++w) {
      // The game's words are passed through printable first, the form in which the index holds
      // them.
      EXPECT_EQ(index.verbs[v].words[w], kit::printable(built.game.verbs[v][w]));
      EXPECT_THAT(html, HasSubstr("<code>" + index.verbs[v].words[w] + "</code>"));
    }
  }
  // Position 5 is verb number 6 of the demo, so a verb added ahead of it moves this.
  EXPECT_THAT(index.verbs[5].words, ::testing::Contains("UNLOCK ... WITH"));

  // Each place a state is set names the statement on its own line.
  const std::vector<std::string>& lines = built.map.lines;
  for (const kit::IndexObject& o : index.objects)
    for (const kit::IndexLine& set : o.sets) {
      ASSERT_GT(set.line, 0);
      ASSERT_LE(size_t(set.line), lines.size());
      // Compares the first word with its space: for "orf ring carried" that is "orf ", which must
      // occur on the named line.
      EXPECT_THAT(lines[size_t(set.line) - 1], HasSubstr(set.text.substr(0, set.text.find(' ') + 1)))
          << o.name << " at " << set.line;
    }
  const auto ring = std::find_if(index.objects.begin(), index.objects.end(),
                                 [](const kit::IndexObject& o) { return o.name == "ring"; });
  ASSERT_NE(ring, index.objects.end());
  EXPECT_THAT(ring->names, ::testing::ElementsAre("RING", "SILVER RING"));
  EXPECT_EQ(ring->flags, "hidden | unnamed");
  EXPECT_TRUE(std::any_of(ring->sets.begin(), ring->sets.end(),
                          [](const kit::IndexLine& l) { return l.text == "orf ring carried"; }));

  // The cell's door opens the way out, and the index says so in the
  // source's words.
  ASSERT_FALSE(index.screens[0].exits.empty());
  const kit::IndexExit& out = index.screens[0].exits[0];
  // An exit holds the number of its target screen, which is also its position in index.screens.
  EXPECT_EQ(index.screens[size_t(out.to)].name, "hall");
  EXPECT_EQ(out.command, "GO DOOR");
  EXPECT_THAT(out.conditions, ::testing::ElementsAre("cell_door is open"));
  EXPECT_THAT(lines[size_t(out.line) - 1], HasSubstr("goscr hall"));

  // Every answer of the source is in a conversation.
  std::set<int> answered;
  // Collects the source lines of the answers in the index; the loop below then requires the line
  // of each ANSWER item of the source map to be among them.
  for (const kit::IndexConversation& c : index.conversations)
    for (const kit::IndexBlock& b : c.blocks)
      for (const kit::IndexAnswer& a : b.answers) answered.insert(a.answer.line);
  for (const kit::MapItem& it : built.map.items) {
    if (it.kind == kit::MapItem::ANSWER) {
      EXPECT_TRUE(answered.count(it.line)) << it.text;
    }
  }

  // The demo has no unreachable parts, so both lists must be empty; the next test covers the lists
  // when filled.
  EXPECT_TRUE(index.dead_answers.empty());
  EXPECT_TRUE(index.never_run.empty());
  EXPECT_THAT(html, Not(HasSubstr("<script")));
}

TEST(WorldIndex, ListsWhatNoPlayReachesAsCheckDoes) {
  const fs::path source = SOURCE_DIR / "tests" / "kit" / "data" / "unreached.vgs";
  const Built built(source);
  const kit::WorldIndex index = index_of(source);

  std::vector<std::string> never_entered, never_visible;
  for (const kit::IndexScreen& s : index.screens)
    if (!s.entered) never_entered.push_back(s.name);
  for (const kit::IndexObject& o : index.objects)
    if (!o.visible) never_visible.push_back(o.name);
  // The names are in the order of the index, so this checks order as well as content.
  EXPECT_THAT(never_entered, ::testing::ElementsAre("attic"));
  EXPECT_THAT(never_visible, ::testing::ElementsAre("coin", "letter"));
  ASSERT_EQ(index.dead_answers.size(), 1u);
  EXPECT_EQ(index.dead_answers[0].text, "answer \"Nothing.\"");
  // A line of unreached.vgs, like the 16 below; lines added above them there change both numbers.
  EXPECT_EQ(index.dead_answers[0].line, 45);

  // The statement after the goscr: the build warns of it at its line, and
  // check of the built game finds the same ones.
  ASSERT_EQ(index.never_run.size(), 1u);
  EXPECT_EQ(index.never_run[0].line, 16);
  EXPECT_THAT(built.build_messages.text(),
              HasSubstr(source.string() + ":16:24: warning: this statement can never run"));
  kit::Diagnostics check;
  kit::play_findings(built.game, check);
  // Check works from the built game and the index from the source, so the two are compared by how
  // many statements they report.
  size_t never_runs = 0;
  for (size_t at = check.text().find(": never runs;"); at != std::string::npos;
       at = check.text().find(": never runs;", at + 1))
    ++never_runs;
  EXPECT_EQ(never_runs, index.never_run.size()) << check.text();

  const std::string html = kit::index_html(index);
  // The attic is screen 2, counting from 0. The id is also what the link in the list of unentered
  // screens points to.
  EXPECT_THAT(html, HasSubstr("<div id=\"screen-2\" class=\"unreached\">"));
  EXPECT_THAT(html, HasSubstr("Screens never entered: <a href=\"#screen-2\">attic</a>"));
  EXPECT_THAT(
      html,
      HasSubstr("<code>print &quot;You never read this.&quot;</code> <span class=\"at\" data-line=\"16\">"));
}

TEST(WorldIndex, AuthorTextIsShownAsTextNeverAsMarkup) {
  const std::string html = kit::index_html(index_of(SOURCE_DIR / "tests" / "kit" / "data" / "unreached.vgs"));
  EXPECT_THAT(html, HasSubstr("<code>&lt;SHADE&gt; &amp; CO</code>"));
  EXPECT_THAT(html, HasSubstr("answer &quot;&lt;b&gt;Who&lt;/b&gt; are you &amp; why?&quot;"));
  // Finding the escaped form is not enough: the raw form must be absent from the whole page, since
  // the same text could appear in a second place.
  EXPECT_THAT(html, Not(HasSubstr("<b>Who")));
  EXPECT_THAT(html, Not(HasSubstr("<SHADE>")));
}

TEST(WorldIndex, TheCommandRefusesWhatItCannotIndexAndWritesNothing) {
  TempDir tmp;
  write_file(tmp.path() / "broken.vgs", "verb go \"GO\"\nscreen hall\nobject door {\n");
  write_file(tmp.path() / "good.vgs",
             "verb go \"GO\"\nscreen hall\nobject door { name \"DOOR\" screen hall }\n");
  struct Case {
    std::string source, out;
    int status;
    std::string message;
  };
  const std::string dir = tmp.path().string();
  // Status 1 covers a source that does not build and an output that cannot be written; 2 is for an
  // output that is the source. The extra "./" makes the two paths differ as strings while they
  // name the same file.
  const Case cases[] = {
      {dir + "/missing.vgs", dir + "/a.html", 1,
       "veldrask-kit index: " + dir + "/missing.vgs does not build\n"},
      {dir + "/broken.vgs", dir + "/b.html", 1,
       "veldrask-kit index: " + dir + "/broken.vgs does not build\n"},
      {dir + "/good.vgs", dir + "/no/such/folder/c.html", 1, "veldrask-kit index: "},
      {dir + "/good.vgs", dir + "/./good.vgs", 2,
       "veldrask-kit index: " + dir + "/./good.vgs is the source itself"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    EXPECT_EQ(kit::run_index(c.source, c.out, err), c.status) << c.source;
    EXPECT_THAT(err.str(), HasSubstr(c.message)) << c.source;
    // The case with status 2 is left out because its output path is the source, which has to
    // exist; its content is checked after the loop.
    if (c.status == 1) {
      EXPECT_FALSE(fs::exists(c.out)) << c.out;
    }
  }
  EXPECT_THAT(read_file(tmp.path() / "good.vgs"), HasSubstr("object door"));  // not written over
  std::ostringstream err;
  // The same good source now succeeds, so the two refusals above came from the output path.
  ASSERT_EQ(kit::run_index(dir + "/good.vgs", dir + "/index.html", err), 0) << err.str();
  EXPECT_THAT(read_file(tmp.path() / "index.html"), HasSubstr("1 screen, 1 object, 1 verb, 0 conversations"));
}
