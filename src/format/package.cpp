#include "format/package.h"

#include <zip.h>

#include <memory>
#include <utility>

#include "platform/file_names.h"

namespace format {

namespace {

std::string quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// Why a name inside the zip may not stand for a file of the game, or empty.
// The zip's names are paths with '/' between parts; every other spelling of
// "elsewhere" (a leading slash, a drive, a backslash that Windows would take
// for one, a part that climbs out) is refused rather than guessed at.
std::string name_fault(std::string_view name) {
  if (name.empty()) return "has an entry without a name";
  for (unsigned char c : name) {
    if (c == '\\') return "entry " + quoted(name) + " has a backslash in its name";
    if (c < 0x20 || c == 0x7f) return "entry " + quoted(name) + " has a control character in its name";
  }
  if (name.front() == '/') return "entry " + quoted(name) + " is an absolute path";
  if (name.size() >= 2 && name[1] == ':') return "entry " + quoted(name) + " names a drive";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part == "..") return "entry " + quoted(name) + " leaves the package";
    if (part == "." || (part.empty() && end != name.size()))
      return "entry " + quoted(name) + " has an empty or '.' part in its path";
    start = end + 1;
  }
  return "";
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

const PackageFile* Package::find(std::string_view name) const {
  for (const PackageFile& f : files)
    if (file_names::same_but_case(f.name, name)) return &f;
  return nullptr;
}

bool write_package(const std::vector<PackageFile>& files, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  zip_t* zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr) : nullptr;
  if (!zip) {
    error = zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    if (buffer) zip_source_free(buffer);
    return false;
  }
  zip_error_fini(&zerr);
  // Kept past zip_close, which would free it, to read the archive back.
  zip_source_keep(buffer);
  auto fail = [&](zip_error_t* e) {
    error = zip_error_strerror(e);
    zip_discard(zip);
    zip_source_free(buffer);
    return false;
  };
  for (const PackageFile& f : files) {
    zip_source_t* data = zip_source_buffer(zip, f.bytes.data(), f.bytes.size(), 0);
    if (!data) return fail(zip_get_error(zip));
    zip_int64_t at = zip_file_add(zip, f.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (at < 0) {
      zip_source_free(data);
      return fail(zip_get_error(zip));
    }
    // The same files give the same bytes, whenever and wherever they are
    // packed: the zip's earliest time (1980-01-01, 00:00) and plain file
    // attributes, not the clock's and the system's.
    const zip_uint64_t index = zip_uint64_t(at);
    if (zip_set_file_compression(zip, index, ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_dostime(zip, index, 0, (1 << 5) | 1, 0) != 0 ||
        zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100644) << 16) != 0)
      return fail(zip_get_error(zip));
  }
  if (zip_close(zip) != 0) return fail(zip_get_error(zip));
  zip_stat_t st;
  zip_stat_init(&st);
  bool ok = zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0;
  if (ok) {
    out.resize(size_t(st.size));
    ok = zip_source_read(buffer, out.data(), st.size) == zip_int64_t(st.size);
    zip_source_close(buffer);
  }
  if (!ok) error = zip_error_strerror(zip_source_error(buffer));
  zip_source_free(buffer);
  if (!ok) out.clear();
  return ok;
}

bool read_package(ByteView bytes, std::string_view label, Package& out, std::string& error,
                  const PackageLimits& limits, PackageRead read) {
  out = Package{};
  auto refuse = [&](const std::string& rule) {
    out = Package{};
    error = std::string(label) + ": " + rule;
    return false;
  };

  // libzip takes no bytes at all for an empty archive; a zip file has its
  // end record at least.
  if (bytes.size == 0) return refuse("not a zip file");
  zip_error_t zerr;
  zip_error_init(&zerr);
  // libzip reads the buffer in place; the bytes outlive the archive, which
  // is closed before this function returns.
  zip_source_t* src = zip_source_buffer_create(bytes.data, bytes.size, 0, &zerr);
  if (!src) {
    zip_error_fini(&zerr);
    return refuse("cannot be read (out of memory)");
  }
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
  if (!zip) {
    zip_source_free(src);
    int code = zip_error_code_zip(&zerr);
    std::string why = zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    if (code == ZIP_ER_NOZIP) return refuse("not a zip file");
    // libzip finds names that are the very same before the reader sees any.
    if (code == ZIP_ER_EXISTS) return refuse("two entries have the same name");
    return refuse("a damaged zip file (" + why + ")");
  }
  zip_error_fini(&zerr);

  zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || zip_uint64_t(count) > limits.entries)
    return refuse(std::to_string(count) + " entries, more than the " + std::to_string(limits.entries) +
                  " a game file may hold");

  size_t total = 0;
  for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      return refuse("entry " + std::to_string(i + 1) + " cannot be read (" + zip_strerror(zip.get()) + ")");
    const std::string name = st.name;
    if (std::string fault = name_fault(name.back() == '/' ? name.substr(0, name.size() - 1) : name);
        !fault.empty())
      return refuse(fault);
    // Folders count against the entries but hold nothing to serve.
    const bool folder = name.back() == '/';
    size_t same = 0;
    for (zip_uint64_t j = 0; j < zip_uint64_t(count); ++j) {
      const char* other = zip_get_name(zip.get(), j, ZIP_FL_ENC_RAW);
      if (other && file_names::same_but_case(other, name)) ++same;
    }
    if (same > 1) return refuse(std::to_string(same) + " entries named " + name);
    if (folder) {
      if (st.size != 0) return refuse("folder entry " + quoted(name) + " holds data");
      continue;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      return refuse("entry " + quoted(name) + " is encrypted");
    // Every build of the reader has deflate; other methods only some.
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE &&
        st.comp_method != ZIP_CM_DEFLATE)
      return refuse("entry " + quoted(name) + " is compressed with method " + std::to_string(st.comp_method) +
                    ", not deflate");
    if (st.size > limits.entry_bytes)
      return refuse("entry " + quoted(name) + " is " + std::to_string(st.size) + " bytes, more than the " +
                    std::to_string(limits.entry_bytes) + " an entry may hold");
    if (st.size > limits.total_bytes - total)
      return refuse("its entries come to more than the " + std::to_string(limits.total_bytes) +
                    " bytes a game file may hold");
    total += size_t(st.size);
    if (read == PackageRead::CARD && !file_names::same_but_case(name, PACKAGE_CARD_NAME)) {
      out.files.push_back(PackageFile{name, {}});
      continue;
    }

    PackageFile file{name, std::vector<uint8_t>(size_t(st.size))};
    std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(zip.get(), i, 0));
    if (!in) return refuse("entry " + quoted(name) + " cannot be read (" + zip_strerror(zip.get()) + ")");
    // The size is the zip's word: read one byte past it, so that an entry
    // whose data runs longer is caught rather than cut short. libzip checks
    // the CRC when the data ends.
    uint8_t extra = 0;
    zip_int64_t got = file.bytes.empty() ? 0 : zip_fread(in.get(), file.bytes.data(), file.bytes.size());
    zip_int64_t more = got == zip_int64_t(file.bytes.size()) ? zip_fread(in.get(), &extra, 1) : -1;
    if (got != zip_int64_t(file.bytes.size()) || more != 0)
      return refuse("entry " + quoted(name) + " is damaged (" + zip_file_strerror(in.get()) + ")");
    out.files.push_back(std::move(file));
  }

  for (unsigned f = 0; f < GAME_FILE_COUNT; ++f)
    if (!out.find(GAME_FILE_NAMES[f])) return refuse(std::string("no ") + GAME_FILE_NAMES[f]);
  const PackageFile* card = out.find(PACKAGE_CARD_NAME);
  if (!card) return refuse(std::string("no ") + PACKAGE_CARD_NAME);
  if (card->bytes.size() > limits.card_bytes)
    return refuse(std::string(PACKAGE_CARD_NAME) + " is " + std::to_string(card->bytes.size()) +
                  " bytes, more than the " + std::to_string(limits.card_bytes) + " a card may hold");
  std::string reason;
  PackageCard fields;
  if (!read_package_card(ByteView{card->bytes.data(), card->bytes.size()}, fields, reason))
    return refuse(std::string(PACKAGE_CARD_NAME) + " is broken: " + reason);
  out.card = std::move(fields);
  return true;
}

}  // namespace format
