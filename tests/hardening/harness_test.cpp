// What the fuzz targets rely on in the headless backend: files served from
// memory with the C library's reading rules, exits that come back to the
// caller, and every block still out given back at once.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/memory_files.h"
#include "platform/platform.h"

namespace {

struct Exited {
  int code;
};
[[noreturn]] void throw_exit(int code) { throw Exited{code}; }

}  // namespace

TEST(Harness, FilesInMemoryReadLikeRealOnes) {
  headless::reset();
  memory_files::clear();
  memory_files::put("A.DAT", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  memory_files::use(true);
  EXPECT_EQ(file_open("B.DAT"), nullptr);
  PlatformFile* f = file_open("A.DAT");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(headless::open_files(), 1u);
  uint8_t buffer[16] = {};
  EXPECT_EQ(file_read(buffer, 4, 3, f), 2u) << "two whole items of 4";
  EXPECT_EQ(buffer[9], 10) << "the partial third item is still copied";
  EXPECT_EQ(file_read(buffer, 1, 1, f), 0u) << "at the end";
  EXPECT_TRUE(file_seek(f, 8));
  EXPECT_EQ(file_read(buffer, 1, 4, f), 2u);
  EXPECT_EQ(buffer[1], 10);
  EXPECT_TRUE(file_seek(f, 1000)) << "a seek past the end succeeds";
  EXPECT_EQ(file_read(buffer, 1, 1, f), 0u);
  memory_files::clear();
  EXPECT_TRUE(file_seek(f, 0));
  EXPECT_EQ(file_read(buffer, 10, 1, f), 1u) << "an open file keeps its bytes";
  file_close(f);
  EXPECT_EQ(headless::open_files(), 0u);
  headless::reset();
  EXPECT_EQ(file_open("A.DAT"), nullptr) << "after reset real files are opened again";
}

TEST(Harness, FilesInMemoryAreFoundInAnyLetterCaseLikeOnDisk) {
  headless::reset();
  memory_files::clear();
  memory_files::put("a.dat", {1});
  memory_files::put("A.Dat", {2});
  memory_files::put("b.dat", {3});
  memory_files::put("B.DAT", {4});
  memory_files::use(true);
  struct Case {
    const char* name;
    uint8_t first_byte;  // 0: no file
  } cases[] = {
      {"A.DAT", 2},  // two namesakes: the first in byte order
      {"b.dat", 3},  // the exact name, although a namesake comes first in byte order
      {"C.DAT", 0},
  };
  for (const Case& c : cases) {
    PlatformFile* f = file_open(c.name);
    uint8_t byte = 0;
    EXPECT_EQ(file_read(&byte, 1, 1, f), c.first_byte ? 1u : 0u) << c.name;
    EXPECT_EQ(byte, c.first_byte) << c.name;
    EXPECT_EQ(file_seek(f, 0), c.first_byte != 0) << c.name;
    file_close(f);  // null for C.DAT: a failed open's result reads and seeks nothing
  }
  EXPECT_EQ(headless::open_files(), 0u);
  memory_files::clear();
  headless::reset();
}

TEST(Harness, ExitsComeBackAndEveryBlockCanBeGivenBack) {
  headless::reset();
  headless::set_exit_handler(throw_exit);
  void* a = mem_alloc(100);
  void* b = mem_alloc(200);
  void* c = mem_alloc(300);
  mem_free(b);
  EXPECT_EQ(headless::live_allocations(), 2u);
  try {
    exit_process(7);
  } catch (const Exited& e) {
    EXPECT_EQ(e.code, 7);
  }
  headless::free_all_blocks();  // a and c; the sanitized build would see a double free or a leak
  EXPECT_EQ(headless::live_allocations(), 0u);
  EXPECT_EQ(headless::live_bytes(), 0u);
  (void)a;
  (void)c;
  headless::reset();
}
