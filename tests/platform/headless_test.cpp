/*
 * Drives the headless platform through the same calls a program makes and checks it against a
 * simulated clock. Waits, palette writes and key reads move that clock forward, so expected times
 * are worked out in advance. State is shared by the whole process: the headless:: functions script
 * the input (keys, timer words, a failing allocation) and read back what was recorded. Tests that
 * end the process run in a child.
 */
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "art.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

// One frame in milliseconds, about 14.268, which is the time of the first palette write in the
// trace test.
constexpr double FRAME_MS = 1000.0 / 70.086;

// The platform's state is global, so it is reset on both sides of a test; keys, clock or counters
// left by one would otherwise shift the numbers of the next.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override { headless::reset(); }
  void TearDown() override { headless::reset(); }
  // Must stay above dir: members are initialised in the order of declaration, and dir is made from
  // tmp.
  const test_support::TempDir tmp;
  const std::string dir = tmp.path().string();
};

using test_support::read_file;

}  // namespace

TEST_F(Headless, EachDacWriteLandsOnTheNextFrameBoundary) {
  uint8_t palette[768] = {};
  palette[5] = 42;
  dac_write(palette);
  EXPECT_NEAR(headless::now_ms(), FRAME_MS, 1e-9);
  // Straight after a write the retrace under way is let pass: a whole frame more.
  dac_write(palette);
  EXPECT_NEAR(headless::now_ms(), 2 * FRAME_MS, 1e-9);
  // The clock is now 1 ms into the third frame. The write still ends on the boundary at 3 frames,
  // not at 3 frames plus 1 ms.
  wait_ms(1);
  dac_write(palette);
  EXPECT_NEAR(headless::now_ms(), 3 * FRAME_MS, 1e-9);
  EXPECT_EQ(headless::frames(), 3u);

  // A fade's 64 writes are 64 frames, without drift.
  for (int i = 0; i < 64; ++i) dac_write(palette);
  // The 3 writes before the loop and the 64 in it make 67.
  EXPECT_EQ(headless::frames(), 67u);
  EXPECT_NEAR(headless::now_ms(), 67 * FRAME_MS, 1e-6);

  uint8_t back[768];
  dac_read(back);
  EXPECT_EQ(back[5], 42);
}

TEST_F(Headless, WaitsAndKeysAdvanceTheClock) {
  wait_ms(50);
  delay_units(7);
  // A delay unit counts as one millisecond here: 50 + 7 = 57.
  EXPECT_DOUBLE_EQ(headless::now_ms(), 57);
  // Each read_key costs this much time: 57 + 20 = 77, then 97. Queuing a key costs none.
  headless::set_key_ms(20);
  headless::push_key(key::ENTER);
  headless::push_key(key::ESC);
  EXPECT_EQ(headless::keys_left(), 2u);
  EXPECT_EQ(read_key(), key::ENTER);
  EXPECT_DOUBLE_EQ(headless::now_ms(), 77);
  EXPECT_EQ(headless::keys_left(), 1u);
  EXPECT_EQ(read_key(), key::ESC);
  EXPECT_DOUBLE_EQ(headless::now_ms(), 97);
}

TEST_F(Headless, TimerIsADownCounterReadLowThenHigh) {
  // 1 ms is 1,193.182 ticks: the counter has gone from 65,536 down to 64,343 = 0xFB57.
  wait_ms(1);
  // Reading does not move the clock, so both bytes come from the same count.
  EXPECT_EQ(timer_read_byte(), 0x57);
  EXPECT_EQ(timer_read_byte(), 0xFB);
  // No latch: the next pair reads the counter as it stands then.
  wait_ms(10);  // 13,125 ticks: 0xCCBB
  // The clock stands at 11 ms in all: 65,536 - 13,125 = 52,411 = 0xCCBB.
  EXPECT_EQ(timer_read_byte(), 0xBB);
  EXPECT_EQ(timer_read_byte(), 0xCC);
  // The counter wraps after 65,536 ticks (54.9 ms).
  wait_ms(55);  // 78,750 ticks: 0xCC62
  // At 66 ms the count is 78,750 - 65,536 = 13,214 ticks past the wrap, and 65,536 - 13,214 =
  // 52,322 = 0xCC62.
  EXPECT_EQ(timer_read_byte(), 0x62);
  EXPECT_EQ(timer_read_byte(), 0xCC);
}

TEST_F(Headless, RandomWordsComeOutAsTheGivenValuesCycled) {
  // Once words are set, the timer bytes come from them and no longer from the clock, high byte
  // first: 0x1234 is read as 0x12, then 0x34.
  headless::set_random_words({0x1234, 999, 0xFF00});
  auto random_word = [] {
    // Held in a variable to fix the order: within one expression the two calls could run either
    // way round and swap the bytes.
    uint16_t first = timer_read_byte();
    return uint16_t(first * 256 + timer_read_byte());
  };
  std::vector<uint16_t> got;
  for (int i = 0; i < 5; ++i) got.push_back(random_word());
  EXPECT_EQ(got, (std::vector<uint16_t>{0x1234, 999, 0xFF00, 0x1234, 999}));
}

TEST_F(Headless, TheNthAllocationFailsOnceAndBlocksAreCounted) {
  headless::set_fail_alloc(3);
  void* a = mem_alloc(10);
  void* b = mem_alloc(20);
  void* c = mem_alloc(30);
  void* d = mem_alloc(40);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  // A request for zero bytes gives null. It counts as a call, the fifth, but not as a live block.
  EXPECT_EQ(mem_alloc(0), nullptr);
  EXPECT_EQ(headless::alloc_calls(), 5u);
  EXPECT_EQ(headless::live_allocations(), 3u);
  // Only a, b and d are live: 10 + 20 + 40 = 70. The failed 30 is not counted.
  EXPECT_EQ(headless::live_bytes(), 70u);
  // Blocks above 64 KB are ordinary: object blocks may be that large.
  void* big = mem_alloc(1 << 20);
  ASSERT_NE(big, nullptr);
  // Touches the last byte, so the block must really be a megabyte long.
  static_cast<uint8_t*>(big)[(1 << 20) - 1] = 1;
  mem_free(big);
  mem_free(a);
  mem_free(b);
  mem_free(d);
  // Freeing null is allowed and leaves both counters alone.
  mem_free(nullptr);
  EXPECT_EQ(headless::live_allocations(), 0u);
  EXPECT_EQ(headless::live_bytes(), 0u);
  // The largest size there is must give null; adding anything to it for bookkeeping would wrap
  // round to a small number.
  EXPECT_EQ(mem_alloc(SIZE_MAX), nullptr);
}

TEST_F(Headless, FilesAreCountedWhileOpen) {
  std::string path = dir + "/data.bin";
  std::ofstream(path, std::ios::binary) << "abcdefgh";
  // A failed open is not counted: the count below is 1 after two calls.
  EXPECT_EQ(file_open((dir + "/missing").c_str()), nullptr);
  PlatformFile* f = file_open(path.c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(headless::open_files(), 1u);
  char buffer[4];
  // Five of the eight bytes are skipped, which leaves "fgh".
  ASSERT_TRUE(file_seek(f, 5));
  // Items count whole: three bytes left make one item of two.
  EXPECT_EQ(file_read(buffer, 2, 2, f), 1u);
  EXPECT_EQ(std::string(buffer, 2), "fg");
  file_close(f);
  EXPECT_EQ(headless::open_files(), 0u);
}

TEST_F(Headless, TonesAreRecordedWithTheirLength) {
  tone_on(440);
  EXPECT_TRUE(headless::tone_sounding());
  wait_ms(50);
  tone_on(880);  // a new tone ends the one before
  wait_ms(10);
  tone_off();
  tone_off();
  // The second tone_off finds nothing sounding and adds no record.
  ASSERT_EQ(headless::tones().size(), 2u);
  EXPECT_EQ(headless::tones()[0].hz, 440u);
  EXPECT_EQ(headless::tones()[0].ms, 50u);
  EXPECT_EQ(headless::tones()[1].hz, 880u);
  EXPECT_DOUBLE_EQ(headless::tones()[1].t_ms, 50);
  EXPECT_EQ(headless::tones()[1].ms, 10u);
  EXPECT_FALSE(headless::tone_sounding());
}

TEST_F(Headless, SnapshotIsIndexedWithTheDacExpandedToEightBits) {
  uint8_t palette[768] = {};
  const uint8_t components[] = {0, 1, 16, 31, 32, 62, 63};
  // Expansion matches shifting left by two and filling the low bits with the top two: 16 gives 64
  // + 1 = 65, and 63 gives 252 + 3 = 255.
  for (size_t i = 0; i < sizeof components; ++i) palette[i] = components[i];
  dac_write(palette);
  // 7 is odd, so any 256 pixels in a row hold each byte value once.
  for (int i = 0; i < 64000; ++i) video_memory()[i] = uint8_t(i * 7);
  video_memory()[64000] = 99;  // beyond the picture: not part of the image

  std::string path = dir + "/shot.png";
  ASSERT_TRUE(headless::write_snapshot(path));
  const kit::Image png = kit::read_png(path);
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  // Has to stop the test on failure, since the palette is dereferenced below.
  ASSERT_TRUE(png.plte) << "an indexed picture";
  ASSERT_EQ(png.plte_entries, 256u);
  const uint8_t expanded[] = {0, 4, 65, 125, 130, 251, 255};
  EXPECT_TRUE(std::equal(expanded, expanded + 7, png.plte->begin()));
  // Every index from 0 to 255 is there, which no depth below 8 bits holds.
  ASSERT_EQ(png.index.size(), 64000u);
  EXPECT_TRUE(std::equal(png.index.begin(), png.index.end(), video_memory()));

  // Missing folders are not created; the call reports failure.
  EXPECT_FALSE(headless::write_snapshot(dir + "/no/such/folder/x.png"));
}

TEST_F(Headless, TraceHasOneLinePerEvent) {
  std::string path = dir + "/trace.jsonl";
  ASSERT_TRUE(headless::set_trace_file(path));
  set_video_mode(0x13);
  uint8_t palette[768] = {};
  dac_write(palette);
  tone_on(300);
  wait_ms(50);
  tone_off();
  std::string name = dir + "/a\"b";
  std::ofstream(name) << "x";
  file_close(file_open(name.c_str()));
  // Counting starts afresh here, so the very next allocation fails.
  headless::set_fail_alloc(1);
  EXPECT_EQ(mem_alloc(16), nullptr);
  headless::push_key(key::ENTER);
  read_key();
  headless::set_trace_file(dir + "/other.jsonl");  // closes the first one

  std::string escaped = dir + "/a\\\"b";
  // A wait is stamped with its start. A tone is written only when it ends, with its start time and
  // length, and so follows the wait. A key is stamped after its delay: 64.268 + 100, the delay
  // when none is set.
  EXPECT_EQ(read_file(path),
            "{\"t\":0,\"ev\":\"mode\",\"mode\":19}\n"
            "{\"t\":14.268,\"ev\":\"dac\",\"frame\":1}\n"
            "{\"t\":14.268,\"ev\":\"wait\",\"ms\":50}\n"
            "{\"t\":14.268,\"ev\":\"tone\",\"hz\":300,\"ms\":50}\n"
            "{\"t\":64.268,\"ev\":\"open\",\"file\":\"" +
                escaped +
                "\"}\n"
                "{\"t\":64.268,\"ev\":\"close\",\"file\":\"" +
                escaped +
                "\"}\n"
                "{\"t\":64.268,\"ev\":\"alloc_failed\",\"bytes\":16}\n"
                "{\"t\":164.268,\"ev\":\"key\",\"code\":7181}\n");
}

TEST_F(Headless, ResetBringsBackAFreshProcess) {
  set_video_mode(0x13);
  video_memory()[65535] = 5;
  headless::push_key(key::ENTER);
  wait_ms(5);
  headless::reset();
  EXPECT_EQ(current_video_mode(), 3);
  EXPECT_EQ(video_memory()[65535], 0);
  EXPECT_EQ(headless::keys_left(), 0u);
  EXPECT_EQ(headless::now_ms(), 0);
}

using HeadlessDeathTest = Headless;

namespace {
// Returns with the queue still empty, which must count as no key at all.
void give_nothing() {}
}  // namespace

TEST_F(HeadlessDeathTest, RunningOutOfKeysExitsWith3) {
  std::string trace = dir + "/trace.jsonl";
  // Whether a handler is set or not, one that gives no key ends the run.
  for (headless::KeyWantedHandler handler : {headless::KeyWantedHandler(nullptr), give_nothing})
    EXPECT_EXIT(
        {
          headless::set_trace_file(trace);
          headless::set_key_wanted_handler(handler);
          headless::push_key(key::ENTER);
          read_key();
          read_key();
        },
        ::testing::ExitedWithCode(headless::OUT_OF_KEYS), "");
  // The first read takes 100 ms and the second adds no time before the exit. The line must reach
  // the disk before the process ends, as it is read here from the parent.
  std::string lines = read_file(trace);
  EXPECT_NE(lines.find("{\"t\":100,\"ev\":\"exit\",\"code\":3}\n"), std::string::npos) << lines;
}

TEST_F(HeadlessDeathTest, ExitProcessFlushesTheGamesOutput) {
  EXPECT_EXIT(
      {
        console_write("Bye.\n");
        exit_process(1);
      },
      ::testing::ExitedWithCode(1), "");
}

namespace {
// A plain global that headless::reset does not know of; only refill sets it.
bool out_of_keys_called = false;
void refill() {
  out_of_keys_called = true;
  headless::push_key(key::ESC);
}
}  // namespace

TEST_F(Headless, AKeyWantedHandlerMayQueueKeys) {
  headless::set_key_wanted_handler(refill);
  // The queue is empty after SetUp, so read_key calls the handler and then returns the key it
  // queued.
  EXPECT_EQ(read_key(), key::ESC);
  EXPECT_TRUE(out_of_keys_called);
}
