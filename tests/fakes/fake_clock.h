// A settable clock for unit tests: time moves only when the code sleeps or
// waits, or when the test advances it.
#pragma once

#include <cstdint>
#include <functional>

#include "services/clock.h"

namespace knbox::testing {

class FakeClock : public Clock {
 public:
  // Starts at 12-22-2026 10:00:00.00.
  FakeClock() { Set(2026, 12, 22, 10, 0, 0); }

  void Set(int year, int month, int day, int hour, int minute, int second, int hundredths = 0) {
    base_ = {year, month, day, 0, 0, 0, 0};
    ms_of_day_ = ((hour * 60 + minute) * 60 + second) * 1000LL + hundredths * 10;
  }
  void AdvanceMs(int64_t ms) {
    mono_ms_ += ms;
    ms_of_day_ += ms;
    if (on_advance) on_advance(ms);
  }
  void AdvanceSeconds(int64_t s) { AdvanceMs(s * 1000); }

  ClockReading Now() override {
    ClockReading r = base_;
    int64_t ms = ms_of_day_;
    int64_t days = ms / 86400000;
    ms %= 86400000;
    r.day += static_cast<int>(days);  // tests stay within a month
    r.hour = static_cast<int>(ms / 3600000);
    r.minute = static_cast<int>(ms / 60000 % 60);
    r.second = static_cast<int>(ms / 1000 % 60);
    r.hundredths = static_cast<int>(ms / 10 % 100);
    return r;
  }
  int64_t MonotonicMs() override { return mono_ms_; }
  void SleepMs(int64_t ms) override {
    slept_ms += ms;
    AdvanceMs(ms);
  }
  void WaitReadable(std::span<const int>, int64_t ms) override {
    waits++;
    AdvanceMs(ms > 0 ? ms : 0);
  }

  int64_t slept_ms = 0;
  int64_t waits = 0;
  // Called after every advance, e.g. to feed the line at a given moment.
  std::function<void(int64_t)> on_advance;

 private:
  ClockReading base_;
  int64_t ms_of_day_ = 0;
  int64_t mono_ms_ = 0;
};

}  // namespace knbox::testing
