// Makes a game file for the browser test from a built game's files, with
// the writer the engine's own tests use, so that the page is handed what
// the kit would hand a player.
//
//   write-game-file OUT [NAME=]FILE...
//
// Each FILE goes in under its own name, or as NAME, in the order given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/package.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write-game-file OUT [NAME=]FILE...\n");
    return 2;
  }
  std::vector<format::PackageFile> files;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i], name, file = arg;
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      file = arg.substr(eq + 1);
    } else {
      name = std::filesystem::path(file).filename().string();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "write-game-file: cannot read %s\n", file.c_str());
      return 1;
    }
    files.push_back({name, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
  }
  std::vector<uint8_t> zip;
  std::string error;
  if (!format::write_package(files, zip, error)) {
    std::fprintf(stderr, "write-game-file: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(zip.data()), std::streamsize(zip.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "write-game-file: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
