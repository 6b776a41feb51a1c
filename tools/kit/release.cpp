// veldrask-kit release: the game file, its page as a folder in a zip and as
// one file, the Windows player beside the game, the card, the cover and a
// README, all named after the game and all the same bytes for the same game.
#include "release.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "compile.h"
#include "game_input.h"
#include "kit.h"
#include "platform/host.h"
#include "platform/whole_file.h"
#include "scratch.h"
#include "test_runner.h"
#include "world_map.h"

namespace kit {
namespace fs = std::filesystem;

namespace {

// Where the page of a release finds its game and, in the one-file page,
// the program's WebAssembly too (web/page.js reads it).
constexpr const char* RELEASE_GLOBAL = "window.VeldraskRelease";
// Looked up by exact name among the web player's files, and web_files fails without it. Its bytes
// go into the one-file page as base64.
constexpr const char* WEB_PROGRAM = "veldrask.wasm";
// Held back from the zip until all its other files are final, because its text is made from their
// names and bytes.
constexpr const char* WORKER = "sw.js";
constexpr const char* MANIFEST = "manifest.webmanifest";
// The name the cover gets inside the zip. index.html refers to it by this relative name, so the
// two must stay the same.
constexpr const char* PAGE_COVER = "cover.png";

// Bytes are copied one for one, zero bytes included, with no change of encoding in either
// direction.
std::string text_of(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }
std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Works character by character on the input, so an ampersand it has just written is not escaped
// again: "A & <B>" becomes "A &amp; &lt;B&gt;".
std::string html_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// A JSON string, which is a JavaScript one as well; "</" is written "<\/"
// so that the string cannot end the script element it stands in.
std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    // Made unsigned first: where char is signed, a UTF-8 byte of 0x80 or more would be negative,
    // pass the "below 0x20" test and be written as a control character.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '/' && i > 0 && s[i - 1] == '<') {
      // JSON reads an escaped slash as a plain one, so the value stays the same. A slash that does
      // not follow "<" is left alone.
      out += "\\/";
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Replaces the one occurrence of from; false when there is none.
bool replace_once(std::string& text, const std::string& from, const std::string& to) {
  // Takes the first match and does not look at the text again, so a replacement that contains the
  // searched text is not replaced in turn.
  const size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// The pointer refers into files and holds only while that vector is neither changed nor destroyed.
// Names are compared exactly, case and folder part included.
const format::PackageFile* find_file(const PlayerFiles& files, const std::string& name) {
  for (const format::PackageFile& f : files)
    if (f.name == name) return &f;
  return nullptr;
}

// A version that changes with any byte of any file: the worker's cache is
// named after it. FNV-1a over the names and the bytes.
std::string version_of(const std::vector<format::PackageFile>& files) {
  // The result depends on the order of the files as well as on their content, so callers pass them
  // sorted by name.
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  };
  for (const format::PackageFile& f : files) {
    // The +1 takes in the zero that ends the name, which separates it from the bytes: a file "a"
    // holding "bc" and a file "ab" holding "c" mix different sequences.
    mix(reinterpret_cast<const uint8_t*>(f.name.data()), f.name.size() + 1);
    mix(f.bytes.data(), f.bytes.size());
  }
  // 16 hex digits, padded with zeros, and the closing zero.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// The player's page made the game's own: its title in the tab and the
// heading, its cover as the page's icon, and where its game is.
bool game_page(const std::string& page, const format::PackageCard& card, const std::string& release_data,
               const std::string& icon, std::string& out, std::string& why) {
  // The page is edited in place by exact text, so any change to these tags in the player's
  // index.html must be made here too. On failure out is left partly edited and is not to be used.
  out = page;
  const std::string title = html_escape(card.title.empty() ? "Veldrask" : card.title);
  if (!replace_once(out, "<title>Veldrask</title>", "<title>" + title + "</title>") ||
      !replace_once(out, "<h1>Veldrask</h1>", "<h1>" + title + "</h1>") ||
      !replace_once(out, "<link rel=\"icon\" href=\"data:,\">",
                    "<link rel=\"icon\" href=\"" + icon + "\">")) {
    why = "the web player's index.html is not the page this kit knows (its title, heading or icon)";
    return false;
  }
  // Searched after the title is in place. The escaped title has no "<" left, so it cannot be taken
  // for the first script.
  const size_t first_script = out.find("<script");
  if (first_script == std::string::npos) {
    why = "the web player's index.html runs no script";
    return false;
  }
  // Placed before the first script so that the global is set by the time the page's own scripts
  // run. release_data goes in as it is: the caller must already have made it fit to stand inside a
  // script element.
  out.insert(first_script, "<script>" + std::string(RELEASE_GLOBAL) + " = " + release_data + ";</script>\n");
  return true;
}

// The page with every style sheet and script it names put inside it, and
// the links that a page opened from a file has no use for taken out.
bool inline_page(std::string page, const PlayerFiles& web, std::string& out, std::string& why) {
  static const std::regex dropped(R"re(<link rel="(manifest|apple-touch-icon)"[^>]*>\n?)re");
  page = std::regex_replace(page, dropped, "");
  // Group 1 is a style sheet's name, group 2 a script's, group 3 the script's onload code if it
  // has any. A script without a src, such as the one game_page put in, does not match and is
  // copied as ordinary text.
  static const std::regex tag(
      R"re(<link rel="stylesheet" href="([^"]+)">|<script src="([^"]+)"(?: onload="([^"]*)")?[^>]*></script>)re");
  out.clear();
  // Marks the end of what has been copied so far. It and the matches point into page, which must
  // not change from here on.
  auto at = page.cbegin();
  for (std::sregex_iterator it(page.begin(), page.end(), tag), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.append(at, m[0].first);
    at = m[0].second;
    // The two halves of the pattern exclude each other, so when group 1 did not match, group 2
    // holds the name.
    const bool style = m[1].matched;
    const std::string name = style ? m[1].str() : m[2].str();
    const format::PackageFile* f = find_file(web, name);
    if (!f) {
      why = "the web player's index.html names " + name + ", which the player lacks";
      return false;
    }
    std::string body = text_of(f->bytes);
    // Nothing inside may end the element early.
    const std::string closing = style ? "</style" : "</script";
    // Only the first two characters of a match are replaced: "</script" becomes "<\/script", which
    // a JavaScript string reads as the same text. The result no longer contains the searched text,
    // so the loop moves on.
    for (size_t p = 0; (p = body.find(closing, p)) != std::string::npos; p += 2) body.replace(p, 2, "<\\/");
    if (style) {
      out += "<style>\n" + body + "</style>";
    } else {
      out += "<script>\n" + body + "</script>";
      // A script written into the page fires no load event, so its onload code becomes a script of
      // its own straight after it, and runs once the body has run.
      if (m[3].matched) out += "\n<script>" + m[3].str() + "</script>";
    }
  }
  // What follows the last tag, or the whole page when no tag matched.
  out.append(at, page.cend());
  return true;
}

// The worker that keeps the page's files for a visit without the network:
// the files of this zip, and a version of their own.
bool worker_of(const PlayerFiles& web, const std::vector<format::PackageFile>& files, std::string& out,
               std::string& why) {
  const format::PackageFile* f = find_file(web, WORKER);
  if (!f) {
    // An empty text with a true result tells web_files to put no worker in the zip.
    out.clear();
    return true;  // a player without one plays from the network every time
  }
  // './' stands for the folder's own address, by which a visitor may open the page without naming
  // index.html. With a cover the list begins "'./', 'cover.png'" if that name sorts first.
  std::string list = "'./'";
  for (const format::PackageFile& file : files) list += ", '" + file.name + "'";
  out = text_of(f->bytes);
  // The quotes around @FILES@ are replaced with it, because every entry of the list brings its
  // own. The version covers the files of the list, not the worker itself.
  if (!replace_once(out, "@VERSION@", version_of(files)) || !replace_once(out, "'@FILES@'", list)) {
    why = "the web player's sw.js has no place for its version and its files";
    return false;
  }
  return true;
}

std::string manifest_of(const std::string& manifest, const format::PackageCard& card) {
  // An untitled game keeps the manifest's own names, just as game_page keeps the page's title.
  if (card.title.empty()) return manifest;
  static const std::regex names(R"re("(name|short_name)": "Veldrask")re");
  return std::regex_replace(manifest, names, "\"$1\": " + json_string(card.title));
}

// Fills zip with the files of the web folder in name order and html with the one-file page. Both
// start from the player's untouched index.html. When the result is false, why says what was
// lacking and neither output is to be used.
bool web_files(const ReleaseInput& input, const format::Package& game, const std::string& name,
               std::vector<format::PackageFile>& zip, std::string& html, std::string& why) {
  const format::PackageFile* page = find_file(input.web, "index.html");
  const format::PackageFile* program = find_file(input.web, WEB_PROGRAM);
  if (!page || !program) {
    // With both files absent, index.html is the one named.
    why = std::string("the web player lacks ") + (page ? WEB_PROGRAM : "index.html");
    return false;
  }
  const std::string game_name = name + format::PACKAGE_EXTENSION;
  const format::PackageFile* cover = game.find(format::PACKAGE_COVER_NAME);

  // The folder for a web site: the player's files, the game beside them.
  std::string index;
  if (!game_page(text_of(page->bytes), game.card, "{\"file\": " + json_string(game_name) + "}",
                 cover ? PAGE_COVER : "data:,", index, why))
    return false;
  zip.clear();
  for (const format::PackageFile& f : input.web) {
    // Left out here and added once the list is complete, since its version is computed from the
    // other files.
    if (f.name == WORKER) continue;
    if (f.name == "index.html")
      zip.push_back({f.name, bytes_of(index)});
    else if (f.name == MANIFEST)
      zip.push_back({f.name, bytes_of(manifest_of(text_of(f.bytes), game.card))});
    else
      zip.push_back(f);
  }
  zip.push_back({game_name, input.game_file});
  if (cover) zip.push_back({PAGE_COVER, cover->bytes});
  // Sorted before worker_of, so that the version and the list of files do not depend on the order
  // in which things were added above.
  std::sort(zip.begin(), zip.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::string worker;
  if (!worker_of(input.web, zip, worker, why)) return false;
  if (!worker.empty()) {
    zip.push_back({WORKER, bytes_of(worker)});
    // The worker was added at the end, so the order has to be restored before the zip is packed.
    std::sort(zip.begin(), zip.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  }

  // The one file: the same page with its game and its program inside.
  const std::string data = "{\"file\": " + json_string(game_name) + ", \"game\": \"" +
                           base64(input.game_file) + "\", \"wasm\": \"" + base64(program->bytes) + "\"}";
  std::string one;
  const std::string icon = cover ? "data:image/png;base64," + base64(cover->bytes) : "data:,";
  // Starts from the player's page again rather than from index, whose title and icon texts have
  // already been replaced and would not be found. inline_page runs only if game_page succeeded, so
  // why keeps the first reason.
  return game_page(text_of(page->bytes), game.card, data, icon, one, why) &&
         inline_page(one, input.web, html, why);
}

// text wrapped to 76 columns, each line indented by indent.
std::string wrapped(const std::string& text, const std::string& indent) {
  // A line longer than indent already has a word on it; that test decides both whether a space is
  // needed and whether the line may be broken.
  std::string r, line = indent;
  size_t start = 0;
  // The equals sign lets an empty text, or one that ends in a newline, go through once more with
  // an empty word.
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // A line of 70 takes a word of 5 (70 + 1 + 5 = 76), while a word of 6 starts a new line. A
    // word too long for any line is put on one of its own and is not split.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > 76) {
      r += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + word;
    // A newline in the text ends the line at once, so two in a row leave an empty line between
    // paragraphs.
    if (end < text.size() && text[end] == '\n') {
      r += line + "\n";
      line = indent;
    }
    start = end + 1;
  }
  return r + line + "\n";
}

std::string readme(const format::PackageCard& card, const std::string& name,
                   const std::vector<format::PackageFile>& files) {
  std::string r = card.title.empty() ? name : card.title;
  r += "\n";
  if (!card.author.empty()) r += "by " + card.author + "\n";
  if (!card.headline.empty()) r += card.headline + "\n";
  if (!card.release.empty()) r += "Release " + card.release + "\n";
  if (!card.description.empty()) {
    std::string d = card.description;
    // Each break becomes a newline, which wrapped keeps: "One.<br/><br/>Two." comes out as two
    // paragraphs.
    for (size_t p = 0; (p = d.find("<br/>", p)) != std::string::npos;) d.replace(p, 5, "\n");
    r += "\n" + wrapped(d, "");
  }
  r += "\nThe files, and how to play each\n\n";
  // Rows are shown only for files already in the release, so this must be called after the others
  // have been added. A release without the Windows player, for one, does not mention its zip.
  auto has = [&](const std::string& f) {
    return std::any_of(files.begin(), files.end(), [&](const auto& x) { return x.name == f; });
  };
  const std::string game = name + format::PACKAGE_EXTENSION;
  struct Row {
    std::string file, what;
  };
  // The names are put together here just as make_release does it. A name changed in only one of
  // the two places drops its row from the README.
  const Row rows[] = {
      {name + ".html",
       "The game in one web page: open it in a web browser (Firefox, Chrome, Edge, Safari). It needs no "
       "network; "
       "the game is saved in the browser after every command."},
      {name + "-web.zip",
       "The same page as a folder, for a web site or a game site: unpack it, or upload it whole; index.html "
       "at "
       "its root plays the game."},
      {name + "-windows.zip",
       "The game for Windows: unpack the zip and double-click veldrask.exe, which plays the game beside it."},
      {game, "The game file, for a Veldrask player on any system: veldrask " + game +
                 ", a double-click where the player is installed, or the web player's Load game."},
      {name + ".iFiction", "The game's card (iFiction), for catalogues and game sites."},
      {name + "-cover.png", "The game's cover."},
  };
  for (const Row& row : rows) {
    if (!has(row.file)) continue;
    r += "  " + row.file + "\n" + wrapped(row.what, "    ") + "\n";
  }
  r += "The keys\n\n"
       "  Type a command, a verb and a thing (TAKE LAMP, OPEN DOOR), and press Enter.\n"
       "  F1 help          Esc options          F5 inventory        F10 quit\n"
       "  F7 or F2 save    F8 or F3 load        F9 or Ctrl+Z take back the last command\n"
       "  Or type SAVE, LOAD, UNDO, RESTART or QUIT. The game is saved after every\n"
       "  command, and LOAD GAME on the title brings it back.\n"
       "  Alt+M sound on or off, Alt+- and Alt+= volume, Alt+Enter full screen.\n";
  return r;
}

}  // namespace

// Letters are lowered, and each run of other characters becomes one dash, with none at either end:
// title "The Old Mill!" and release "1.2 beta" give "the-old-mill-1.2beta". Bytes outside ASCII
// count as other characters, so "Café 2" gives "caf-2".
std::string release_name(const format::PackageCard& card) {
  auto slug = [](const std::string& s) {
    std::string out;
    for (char c : s) {
      const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
      if (word)
        out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      else if (!out.empty() && out.back() != '-')
        out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
  };
  std::string name = slug(card.title);
  // Reached when the title is empty or has no ASCII letter or digit at all.
  if (name.empty()) name = "game";
  // The card's release keeps its dots ("1.2"); anything a file name could
  // not hold is left out.
  std::string release;
  for (char c : card.release)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-')
      release += c;
  return release.empty() ? name : name + "-" + release;
}

// Works wholly in memory: run_release reads the input and writes the result. A player that was not
// supplied is noted in out.missing and the rest is still made; a false result means that out may
// be half filled and must be dropped.
bool make_release(const ReleaseInput& input, Release& out, std::string& why) {
  out = Release{};
  format::Package game;
  // Read before anything else, because every file but README.txt takes its name from the game's
  // card.
  if (!format::read_package({input.game_file.data(), input.game_file.size()}, "the game file", game, why))
    return false;
  const std::string name = release_name(game.card);
  std::vector<format::PackageFile>& files = out.files;

  std::vector<uint8_t> zip;
  std::string error;
  if (input.web.empty()) {
    out.missing.push_back({"web", name + ".html and " + name + "-web.zip"});
  } else {
    std::vector<format::PackageFile> web;
    std::string html;
    if (!web_files(input, game, name, web, html, why)) return false;
    files.push_back({name + ".html", bytes_of(html)});
    if (!format::write_package(web, zip, error)) {
      why = name + "-web.zip cannot be packed: " + error;
      return false;
    }
    files.push_back({name + "-web.zip", zip});
  }
  if (input.windows.empty()) {
    out.missing.push_back({"windows", name + "-windows.zip"});
  } else {
    // A copy, since the game has to be added and the input is const.
    std::vector<format::PackageFile> win = input.windows;
    win.push_back({name + format::PACKAGE_EXTENSION, input.game_file});
    std::sort(win.begin(), win.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    if (!format::write_package(win, zip, error)) {
      why = name + "-windows.zip cannot be packed: " + error;
      return false;
    }
    files.push_back({name + "-windows.zip", zip});
  }
  // The very bytes that were passed in, not packed a second time, so this file and the copies
  // inside the zips are identical.
  files.push_back({name + format::PACKAGE_EXTENSION, input.game_file});
  if (const format::PackageFile* card = game.find(format::PACKAGE_CARD_NAME))
    files.push_back({name + ".iFiction", card->bytes});
  if (const format::PackageFile* cover = game.find(format::PACKAGE_COVER_NAME))
    files.push_back({name + "-cover.png", cover->bytes});
  // Last, because readme describes only what files holds by now.
  files.push_back({"README.txt", bytes_of(readme(game.card, name, files))});
  return true;
}

namespace {

// Every file under folder, by its path inside it with '/', in name order.
bool read_player(const fs::path& folder, PlayerFiles& out, std::string& why) {
  out.clear();
  std::error_code ec;
  // A missing folder is no error: out stays empty, which make_release takes as a player that is
  // not there.
  if (!fs::is_directory(folder, ec)) return true;
  for (fs::recursive_directory_iterator it(folder, ec), end; it != end && !ec; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string path = host_utf8(it->path());
    std::string bytes;
    if (!whole_file::read(path, format::MAX_TOOL_INPUT_BYTES, whole_file::Pipe::refused, bytes, why))
      return false;
    // The generic form has '/' on Windows too, so a file in a subfolder gets the same name on each
    // system and matches the way index.html writes it.
    out.push_back({host_utf8(fs::relative(it->path(), folder, ec).generic_u8string()), bytes_of(bytes)});
  }
  // An error while walking the folder ends the loop early. It is reported here so that half a
  // player is not released as a whole one.
  if (ec) {
    why = host_utf8(folder) + ": " + ec.message();
    return false;
  }
  // A directory is walked in no particular order, and the order of the files goes into the zips.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return true;
}

// The players installed with the kit (share/veldrask/players beside its
// bin/), those of the kit's Windows zip (players/ beside the kit), else
// those of the build tree the kit was built in (players/ beside its bin/).
fs::path players_folder(const std::string& given) {
  // A folder that was asked for is used as it is, with no fallback to the others if it does not
  // exist.
  if (!given.empty()) return host_path(given);
  const fs::path bin = host_program_folder();
  std::error_code ec;
  for (const fs::path& p :
       {bin.parent_path() / "share" / "veldrask" / "players", bin / "players", bin.parent_path() / "players"})
    if (fs::is_directory(p, ec)) return p;
  // None was found. The installed place is returned all the same, so that the messages about
  // missing players have a path to name.
  return bin.parent_path() / "share" / "veldrask" / "players";
}

}  // namespace

// Compiles the source into a scratch folder, packs that folder into a game file, checks and tests
// the build if asked, and only then makes the release and writes it to dist. Paths of written
// files go to out, messages to err. Returns 0 only when every file was written and no player was
// missing.
int run_release(const ReleaseOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path source = host_path(options.source);
  // For a source "games/mill.txt" and no dist given, this is "games/release".
  const std::string dist = options.dist.empty() ? host_utf8(source.parent_path() / "release") : options.dist;
  Diagnostics diags;
  GameFiles built;
  if (!compile_file(options.source, diags, built)) {
    err << diags.text();
    return 1;
  }
  Scratch scratch;
  const std::string folder = host_utf8(scratch.path() / "game");
  const std::string packed = host_utf8(scratch.path() / "game.veldrask");
  try {
    // Thrown inside the try so that it is reported the same way as a failure of write_game.
    if (scratch.path().empty()) throw Failure{"cannot make a temporary folder"};
    write_game(folder, built);
  } catch (Failure& f) {
    err << diags.text() << "veldrask-kit: error: " << f.message << "\n";
    return 1;
  }
  GameInput input;
  // Shares diags with the compiler, so the messages of both steps come out together, once,
  // whichever way this ends.
  if (!input.open(folder, diags) || !write_game_file(input, packed, diags)) {
    err << diags.text();
    return 1;
  }
  err << diags.text();

  if (options.check) {
    // Checks the same folder that was packed. Nothing has been written to dist yet, so stopping
    // here leaves an earlier release as it was.
    if (run_check(folder, err) != 0) {
      err << "veldrask-kit release: the game has errors; nothing released\n";
      return 1;
    }
    std::error_code ec;
    const fs::path tests = source.parent_path() / "tests";
    // Tests are optional: a game without a tests folder beside its source is released on the check
    // alone.
    if (fs::is_directory(tests, ec)) {
      TestOptions topt;
      topt.dir = host_utf8(source.parent_path());
      // Names the build just made, so that the tests and the release are about the same game.
      topt.game = folder;
      if (run_tests(topt, out, err) != 0) {
        err << "veldrask-kit release: the game's tests failed; nothing released\n";
        return 1;
      }
    }
  }

  ReleaseInput rin;
  std::string bytes, why;
  if (!whole_file::read(packed, format::MAX_TOOL_INPUT_BYTES * 2, whole_file::Pipe::refused, bytes, why)) {
    err << why << "\n";
    return 1;
  }
  rin.game_file = bytes_of(bytes);
  const fs::path players = players_folder(options.players);
  // These folder names are also the player names that make_release records, and the last message
  // below joins them to players again.
  if (!read_player(players / "web", rin.web, why) || !read_player(players / "windows", rin.windows, why)) {
    err << "veldrask-kit release: " << why << "\n";
    return 1;
  }
  Release release;
  if (!make_release(rin, release, why)) {
    err << "veldrask-kit release: " << why << "\n";
    return 1;
  }
  std::error_code ec;
  fs::create_directories(host_path(dist), ec);
  for (const format::PackageFile& f : release.files) {
    const std::string target = join_path(dist, f.name);
    // Stops at the first file that cannot be written; those written before it stay in dist.
    if (!whole_file::write(target, f.bytes.data(), f.bytes.size())) {
      err << target << ": error: cannot be written\n";
      return 1;
    }
    out << target << "\n";
  }
  for (const MissingPlayer& m : release.missing)
    err << "veldrask-kit release: error: no " << m.player << " player in " << host_utf8(players / m.player)
        << "; " << m.files << " not written\n";
  // The files that could be made are kept, yet the status is 1, so that a script does not take an
  // incomplete release for a whole one.
  return release.missing.empty() ? 0 : 1;
}

}  // namespace kit
