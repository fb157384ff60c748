/*
 * Checks date arithmetic on clock readings against fixed tables, and the system clock against the
 * machine's own time calls. The two tables need no real clock. The system clock tests read the
 * time before and after a call and accept what can lie between, so a second that turns in the
 * middle does not fail them. The waiting tests share a fixture of two pipes and measure with
 * MonotonicMs, since wall time may be set while a test runs.
 */
#include "services/clock.h"

#include <time.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

namespace knbox {
namespace {

// tm counts years from 1900 and months from 0, so December 2026 arrives as 126 and 11. A time_t
// has no fractions, hence hundredths of 0.
ClockReading LocalReading(time_t seconds) {
  tm local{};
  localtime_r(&seconds, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
}

// Leaves out the hundredths, which LocalReading can only give as 0.
bool SameSecond(const ClockReading& a, const ClockReading& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

TEST(SecondsBetween, CountsAcrossMidnightsMonthsAndLeapDays) {
  const struct {
    ClockReading from, to;
    // Signed, from first to second: 10:00 back to 9:55 is -300. Hundredths are dropped, so 6.50
    // seconds count as 6.
    int64_t seconds;
  } cases[] = {
      {{2026, 12, 22, 10, 0, 0, 0}, {2026, 12, 22, 10, 0, 6, 50}, 6},
      {{2026, 12, 31, 23, 59, 30, 0}, {2027, 1, 1, 0, 0, 30, 0}, 60},
      {{2028, 2, 28, 12, 0, 0, 0}, {2028, 3, 1, 12, 0, 0, 0}, 2 * 86400},
      {{2027, 2, 28, 12, 0, 0, 0}, {2027, 3, 1, 12, 0, 0, 0}, 86400},
      {{2026, 12, 22, 10, 0, 0, 0}, {2026, 12, 22, 9, 55, 0, 0}, -300},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsBetween(c.from, c.to), c.seconds) << c.seconds;
}

TEST(SystemClockTest, NowIsTheLocalTime) {
  auto clock = MakeSystemClock();
  // time() reads a coarser clock that can still show the last second just
  // after it has turned; read the same clock as the door does.
  auto seconds = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec;
  };
  // Now() must sit between the two reads: if the second turns meanwhile, it matches one of them.
  time_t before = seconds();
  ClockReading now = clock->Now();
  time_t after = seconds();
  EXPECT_TRUE(SameSecond(now, LocalReading(before)) || SameSecond(now, LocalReading(after)))
      << now.year << "-" << now.month << "-" << now.day << " " << now.hour << ":" << now.minute << ":" << now.second;
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LE(now.hundredths, 99);
}

// A pipe that holds a byte, and one that holds nothing.
class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(ready_), 0);
    ASSERT_EQ(pipe(idle_), 0);
    // The cases of a test share this one byte, so WaitReadable must leave it unread.
    ASSERT_EQ(write(ready_[1], "x", 1), 1);
  }
  void TearDown() override {
    for (int fd : {ready_[0], ready_[1], idle_[0], idle_[1]}) close(fd);
  }
  int ready_[2];
  // The write end stays open until TearDown; closing it sooner would wake a poll on the read end
  // with a hang-up.
  int idle_[2];
};

constexpr int64_t kLongWaitMs = 20'000;

TEST(SecondsSinceEpoch, CountsFromNewYear1970InUtc) {
  const struct {
    ClockReading reading;
    // The offset is taken off the local time: 11:00 at +3600 and 5:00 at -18000 are both 10:00
    // UTC. Times before 1970 are negative.
    int64_t seconds;
  } cases[] = {
      {{.year = 1970, .month = 1, .day = 1}, 0},
      {{.year = 1970, .month = 1, .day = 2, .hour = 0, .minute = 0, .second = 1}, 86401},
      {{.year = 2000, .month = 3, .day = 1}, 951868800},
      {{.year = 2026, .month = 12, .day = 22, .hour = 10, .minute = 0, .second = 0}, 1797933600},
      {{.year = 2026, .month = 12, .day = 22, .hour = 11, .utc_offset_seconds = 3600}, 1797933600},
      {{.year = 2026, .month = 12, .day = 22, .hour = 5, .utc_offset_seconds = -5 * 3600}, 1797933600},
      {{.year = 1969, .month = 12, .day = 31, .hour = 23, .minute = 59, .second = 59}, -1},
      {{.year = 9999, .month = 12, .day = 31}, 253402214400},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsSinceEpoch(c.reading), c.seconds) << c.seconds;
}

TEST(SystemClockTest, NowCountsAsTheSystemsSeconds) {
  auto clock = MakeSystemClock();
  const time_t before = time(nullptr);
  const int64_t now = SecondsSinceEpoch(clock->Now());
  const time_t after = time(nullptr);
  EXPECT_GE(now, before - 1);
  // Now() may already show a new second while time() still shows the last one.
  EXPECT_LE(now, after + 1);
}

TEST_F(WaitTest, ReturnsWhenADescriptorIsReadable) {
  struct Case {
    const char* name;
    std::vector<int> fds;
  };
  // An entry of -1 is passed over, and must not hide a ready descriptor behind it.
  const Case cases[] = {
      {"alone", {ready_[0]}},
      {"after a skipped entry", {-1, ready_[0]}},
      {"after an idle one", {idle_[0], -1, ready_[0]}},
  };
  auto clock = MakeSystemClock();
  for (const Case& c : cases) {
    int64_t start = clock->MonotonicMs();
    clock->WaitReadable(c.fds, kLongWaitMs);
    // Half the wait, 10 seconds, tells an early return from a timeout even on a slow machine.
    EXPECT_LT(clock->MonotonicMs() - start, kLongWaitMs / 2) << "case " << c.name;
  }
}

TEST_F(WaitTest, WaitsOutTheTimeWhenNothingIsReadable) {
  struct Case {
    const char* name;
    std::vector<int> fds;
  };
  const Case cases[] = {
      {"idle descriptor", {idle_[0]}},
      {"only skipped entries", {-1, -1}},
      {"no descriptors", {}},
  };
  constexpr int64_t kWaitMs = 30;
  auto clock = MakeSystemClock();
  for (const Case& c : cases) {
    int64_t start = clock->MonotonicMs();
    clock->WaitReadable(c.fds, kWaitMs);
    // No upper bound, as a busy machine may wake late.
    EXPECT_GE(clock->MonotonicMs() - start, kWaitMs - 1) << "case " << c.name;
  }
}

TEST(SystemClockTest, SleepTakesItsTimeAndNeverGoesBack) {
  auto clock = MakeSystemClock();
  int64_t start = clock->MonotonicMs();
  clock->SleepMs(30);
  int64_t slept = clock->MonotonicMs() - start;
  EXPECT_GE(slept, 29);
  clock->SleepMs(0);
  clock->SleepMs(-5);
  // The right side is the reading taken just after the first sleep.
  EXPECT_GE(clock->MonotonicMs(), start + slept);
}

}  // namespace
}  // namespace knbox
