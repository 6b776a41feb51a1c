// The game file reader on the fuzzer's bytes as a zip. A package it takes
// must keep to its limits and rules, and read the same again once written
// out anew.
#include "format/package.h"

namespace {

// Traps rather than asserts, so a broken rule stops the run in builds with NDEBUG too.
void require(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const format::PackageLimits limits;
  format::Package package;
  std::string error;
  if (!format::read_package(format::ByteView{data, size}, "fuzz.veldrask", package, error, limits)) {
    require(package.files.empty() && !error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  require(package.files.size() <= limits.entries);
  size_t total = 0;
  for (const format::PackageFile& f : package.files) {
    require(f.bytes.size() <= limits.entry_bytes);
    total += f.bytes.size();
    require(f.name.front() != '/' && f.name.find('\\') == std::string::npos);
    // The added slashes let one search catch a leading, middle or trailing part: ".." becomes
    // "/../" and is caught, while "a..b" passes.
    require(("/" + f.name + "/").find("/../") == std::string::npos);
    // Comparing addresses also rules out duplicate names, since find could return only one of the
    // two entries.
    require(package.find(f.name) == &f);
  }
  require(total <= limits.total_bytes);
  for (unsigned f = 0; f < format::GAME_FILE_COUNT; ++f) require(package.find(format::GAME_FILE_NAMES[f]));
  require(!package.card.ifid.empty() && !package.card.title.empty());

  std::vector<uint8_t> again;
  require(format::write_package(package.files, again, error));
  format::Package reread;
  require(format::read_package(format::ByteView{again.data(), again.size()}, "again", reread, error, limits));
  require(reread.files.size() == package.files.size());
  // Matching by index makes the order of the files count too; the size check above keeps the index
  // in range.
  for (size_t i = 0; i < package.files.size(); ++i)
    require(reread.files[i].name == package.files[i].name && reread.files[i].bytes == package.files[i].bytes);
  // write_package was given only the files, so the card must come back from them.
  require(reread.card.ifid == package.card.ifid && reread.card.title == package.card.title &&
          reread.card.author == package.card.author);
  return 0;
}
