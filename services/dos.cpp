/*
 * Turns delay units into milliseconds and sleeps that long on the given clock.
 */
#include "services/dos.h"

#include <cmath>

namespace knbox {

namespace {
constexpr unsigned kTicksPerUnit = 18;
}  // namespace

// One unit: 18000 / 18.2065 = 988.66, rounded to 989.
int64_t DelayMs(unsigned n) { return std::llround(n * kTicksPerUnit * 1000.0 / kTicksPerSecond); }

void Delay(Clock& clock, unsigned n) {
  if (n == 0) return;
  clock.SleepMs(DelayMs(n));
}

DosVersionNumber DosVersion() { return {5, 0}; }

}  // namespace knbox
