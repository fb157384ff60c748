// The clock service: local time of the system clock, a monotonic clock, and
// waiting (sleeping, or until a descriptor is readable). Logic takes "now"
// from here so tests can drive time with a fake.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace knbox {

constexpr int kMinutesPerDay = 24 * 60;
constexpr int32_t kSecondsPerDay = kMinutesPerDay * 60;

struct ClockReading {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  // How far the local time is ahead of UTC.
  int utc_offset_seconds = 0;

  // Minutes since midnight, 0 to kMinutesPerDay - 1.
  int MinuteOfDay() const { return hour * 60 + minute; }
};

// The reading as seconds since 1970-01-01 00:00:00 UTC (its hundredths
// dropped), for comparing it with a time stamp from outside.
int64_t SecondsSinceEpoch(const ClockReading& reading);
// Whole seconds from one reading to a later one, across midnights and
// months (negative when the clock was set back).
int64_t SecondsBetween(const ClockReading& from, const ClockReading& to);

// Milliseconds of the system's monotonic clock, which no setting of the
// time moves.
int64_t MonotonicNowMs();

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading Now() = 0;
  virtual int64_t MonotonicMs() = 0;
  virtual void SleepMs(int64_t ms) = 0;
  // Returns when one of fds (entries of -1 are skipped) is readable, when a
  // signal arrives, or after ms milliseconds.
  virtual void WaitReadable(std::span<const int> fds, int64_t ms) = 0;
};

std::unique_ptr<Clock> MakeSystemClock();

}  // namespace knbox
