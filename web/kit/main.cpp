// veldrask-kit as a WebAssembly module. The page writes the source and its
// pictures into the module's in-memory file system, calls kit_build and reads
// the game files back from there; the messages are the desktop kit's lines,
// word for word, because they come from the same code. The studio's map,
// room view, coverage marks and palette view ask the same code for what they
// show; the coverage record behind the marks is kept here too, written as
// the replay writes its own.
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "art.h"
#include "coverage.h"
#include "diag.h"
#include "format/coverage_record.h"
#include "kit.h"
#include "scratch.h"
#include "source.h"
#include "source_map.h"
#include "world_index.h"
#include "world_map.h"

namespace {
std::string messages;  // of the last call, until the next one
std::string output;    // what the last call found, for the calls that find something
// What the studio's game pane ran, by the fingerprint of the GAME.DAT that
// ran it.
std::map<std::string, format::CoverageRecord> records;

// Whatever escapes the kit would end the module, and with it every later
// call of the page; the desktop program would have ended the same way, so
// this is reported as the one call's failure.
template <typename Work>
int guarded(Work work) {
  std::ostringstream err;
  int status = 1;
  output.clear();
  try {
    status = work(err);
  } catch (const kit::Failure& f) {
    err << "veldrask-kit: error: " << f.message << "\n";
  } catch (const std::exception& e) {
    err << "veldrask-kit: error: " << e.what() << "\n";
  }
  messages = err.str();
  return status;
}

// A JSON string: the names and file names of a source are the author's.
std::string json(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string json(const kit::PictureRef& p) {
  return "{\"file\":" + json(p.file) + ",\"x\":" + std::to_string(p.x) + ",\"y\":" + std::to_string(p.y) +
         ",\"line\":" + std::to_string(p.loc.line) + ",\"col\":" + std::to_string(p.loc.col) +
         ",\"at_line\":" + std::to_string(p.at.line) + ",\"at_col\":" + std::to_string(p.at.col) + "}";
}

std::string text_of(const std::string& path) {
  const kit::Bytes bytes = kit::read_file(path);
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace

extern "C" {

// Builds SOURCE (a path in the module's file system) into OUT_DIR; returns
// the desktop kit's exit status.
int kit_build(const char* source, const char* out_dir) {
  return guarded([&](std::ostream& err) { return kit::run_build(source, out_dir, err); });
}

// `veldrask-kit pack GAME_DIR -o OUT`: OUT a NAME.veldrask.
int kit_pack(const char* game_dir, const char* out) {
  return guarded([&](std::ostream& err) { return kit::run_pack(game_dir, out, err); });
}

// `veldrask-kit map GAME -o OUT`: OUT a .dot file. Beside it PICTURED, the
// same graph with each screen's background as the desktop's pictures show
// it, the pictures in PICTURED's folder, named in output one a line as
// "NAME WIDTH HEIGHT" for the page's Graphviz to lay them out.
int kit_map(const char* game, const char* out, const char* pictured) {
  return guarded([&](std::ostream& err) {
    if (const int status = kit::run_map(game, out, err); status != 0) return status;
    kit::Scratch scratch;
    std::ostringstream told;  // what run_map has said already
    const std::optional<kit::World> world = kit::map_world(game, scratch, told);
    if (!world) return 1;
    const std::filesystem::path dir = std::filesystem::path(pictured).parent_path();
    std::vector<std::string> names;
    for (const std::string& file : kit::write_map_pictures(*world, dir.string()))
      names.push_back(file.empty() ? "" : std::filesystem::path(file).filename().string());
    kit::write_file(pictured, kit::world_dot(*world, names));
    for (size_t s = 0; s < names.size(); ++s)
      if (!names[s].empty())
        output += names[s] + " " + std::to_string(world->screens[s].width) + " " +
                  std::to_string(world->screens[s].height) + "\n";
    return 0;
  });
}

// `veldrask-kit index` of the built game in DIR (with its source map),
// whose source is named SOURCE on its lines: the page written to OUT.
int kit_index(const char* dir, const char* source, const char* out) {
  return guarded([&](std::ostream& err) {
    const std::optional<kit::WorldIndex> index = kit::index_of_game(dir, source, err);
    if (!index) return 1;
    kit::write_file(out, kit::index_html(*index));
    return 0;
  });
}

// Where the source puts each screen's picture and the pictures of the
// objects on it, for the room view: as JSON in output,
// {"screens":[{"name","picture"}], "objects":[{"name","screen","start",
// "conditions":[{"name","picture"}]}]}, a picture {file, x, y, line, col,
// at_line, at_col} (the lines and columns of its file name and of its "at",
// 0 when it has none) or null for "none". Read as the build reads it, so a
// source with mistakes gives what could be read of it.
int kit_rooms(const char* source) {
  return guarded([&](std::ostream& err) {
    kit::Source parsed;
    kit::Diagnostics diags;
    kit::parse_source(source, text_of(source), parsed, diags);
    err << diags.text();
    const auto picture = [](const kit::PictureRef& p) { return p.none ? std::string("null") : json(p); };
    output = "{\"screens\":[";
    for (size_t i = 0; i < parsed.screens.size(); ++i) {
      const kit::ScreenDecl& s = parsed.screens[i];
      output += std::string(i ? "," : "") + "{\"name\":" + json(s.name) +
                ",\"picture\":" + picture(s.picture) + "}";
    }
    output += "],\"objects\":[";
    bool first = true;
    for (const kit::ObjectDecl& o : parsed.objects) {
      if (!o.screen || o.screen->is_number()) continue;
      output += std::string(first ? "" : ",") + "{\"name\":" + json(o.name) +
                ",\"screen\":" + json(o.screen->name) +
                ",\"start\":" + (o.start ? json(o.start->name) : "null") + ",\"conditions\":[";
      first = false;
      for (size_t i = 0; i < o.conditions.size(); ++i)
        output += std::string(i ? "," : "") + "{\"name\":" + json(o.conditions[i].name) +
                  ",\"picture\":" + picture(o.conditions[i].picture) + "}";
      output += "]}";
    }
    output += "]}";
    return 0;
  });
}

// What the game pane ran, counted into the coverage record of GAME (a
// fingerprint) as veldrask-replay --coverage counts it.
void kit_count_command(const char* game, unsigned object, unsigned command) {
  records[game].command(uint16_t(object), uint16_t(command));
}
// held: 1 when a test held, 0 when it did not, -1 for any other procedure.
void kit_count_procedure(const char* game, unsigned object, unsigned at, unsigned slot, int held) {
  records[game].procedure(uint16_t(object), at, uint16_t(slot), held);
}
void kit_count_answer(const char* game, unsigned object, unsigned block, unsigned answer) {
  records[game].answer(uint16_t(object), block, answer);
}

// The source lines that ran, by the coverage record of GAME so far and the
// source map at MAP: the numbers in output, one a line, in order. An if's
// else counts on its own line once it has run.
int kit_lines_run(const char* map_path, const char* game) {
  return guarded([&](std::ostream& err) {
    kit::SourceMap map;
    std::string error;
    if (!kit::parse_source_map(text_of(map_path), map, error)) {
      err << map_path << ": " << error << "\n";
      return 1;
    }
    kit::CoverageRuns runs;
    if (!kit::add_coverage_record(records[game].text(game), map.fingerprint, runs, error)) {
      err << "the coverage of game " << game << ": " << error << "\n";
      return 1;
    }
    const std::vector<kit::ItemCoverage> items = kit::item_coverage(map, runs);
    std::set<int> lines;
    for (size_t i = 0; i < items.size(); ++i) {
      const kit::MapItem& it = map.items[i];
      if (items[i].runs > 0 && it.line > 0) lines.insert(it.line);
      if (it.kind == kit::MapItem::IF && items[i].else_ran && it.else_line > 0) lines.insert(it.else_line);
    }
    for (int line : lines) output += std::to_string(line) + "\n";
    return 0;
  });
}

// The palette of the PNG at PATH as the kit reads it: its number of entries
// on the first line, then 256 lines of "R G B" (entries it lacks are black).
// A PNG without a palette of its own (true colour) is reported as such.
int kit_png_palette(const char* path) {
  return guarded([&](std::ostream& err) {
    const kit::Image image = kit::read_png(path);
    if (!image.plte) {
      err << path << ": a true-colour PNG, without a palette of its own\n";
      return 1;
    }
    output = std::to_string(image.plte_entries) + "\n";
    for (size_t i = 0; i < 256; ++i)
      output += std::to_string((*image.plte)[i * 3]) + " " + std::to_string((*image.plte)[i * 3 + 1]) + " " +
                std::to_string((*image.plte)[i * 3 + 2]) + "\n";
    return 0;
  });
}

// What the last call printed, one message a line.
const char* kit_messages() { return messages.c_str(); }
// What the last call found (kit_map, kit_lines_run, kit_png_palette, kit_rooms).
const char* kit_output() { return output.c_str(); }
}
