#include "services/clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "services/signals.h"

namespace knbox {
namespace {

int PollTimeout(int64_t ms) {
  if (ms <= 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

class SystemClock : public Clock {
 public:
  // The local time of a second is worked out once: a burst of input reads
  // the clock several times a byte.
  ClockReading Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != second_) {
      tm local{};
      localtime_r(&now.tv_sec, &local);
      local_ = {local.tm_year + 1900,
                local.tm_mon + 1,
                local.tm_mday,
                local.tm_hour,
                local.tm_min,
                local.tm_sec,
                0,
                static_cast<int>(local.tm_gmtoff)};
      second_ = now.tv_sec;
    }
    ClockReading reading = local_;
    reading.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    return reading;
  }

  int64_t MonotonicMs() override { return MonotonicNowMs(); }

  // A hang-up cuts the sleep short (or skips it) so the door reacts at once;
  // any other signal only interrupts it.
  void SleepMs(int64_t ms) override {
    if (ms <= 0 || HangupSignalled()) return;
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    while (nanosleep(&left, &left) != 0) {
      if (errno != EINTR || HangupSignalled()) return;
    }
  }

  void WaitReadable(std::span<const int> fds, int64_t ms) override {
    std::vector<pollfd> watched;
    for (int fd : fds) {
      if (fd >= 0) watched.push_back({fd, POLLIN, 0});
    }
    const int wake_fd = HangupWakeFd();
    if (wake_fd >= 0) watched.push_back({wake_fd, POLLIN, 0});
    poll(watched.data(), watched.size(), PollTimeout(ms));
    // The flag keeps the hang-up; the pipe only has to end this one wait.
    if (wake_fd >= 0 && (watched.back().revents & POLLIN) != 0) DrainHangupWake();
  }

 private:
  time_t second_ = -1;
  ClockReading local_;
};

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t DaysSinceEpoch(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

int64_t MonotonicNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

int64_t SecondsSinceEpoch(const ClockReading& reading) {
  const int64_t days = DaysSinceEpoch(reading.year, reading.month, reading.day);
  return days * kSecondsPerDay + (reading.hour * 60 + reading.minute) * 60 + reading.second -
         reading.utc_offset_seconds;
}

int64_t SecondsBetween(const ClockReading& from, const ClockReading& to) {
  return SecondsSinceEpoch(to) - SecondsSinceEpoch(from);
}

std::unique_ptr<Clock> MakeSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace knbox
