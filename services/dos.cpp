#include "services/dos.h"

#include <cmath>

namespace knbox {

namespace {
constexpr unsigned kTicksPerUnit = 18;
}  // namespace

int64_t DelayMs(unsigned n) { return std::llround(n * kTicksPerUnit * 1000.0 / kTicksPerSecond); }

void Delay(Clock& clock, unsigned n) {
  if (n == 0) return;
  clock.SleepMs(DelayMs(n));
}

int MakeAttr(int foreground, int background) {
  return (foreground & 16) * 8 | (background & 15) * 16 | (foreground & 15);
}

// Bit 7 of an attribute is blink, which the colour numbers carry as 16.
void SplitAttr(int attr, int& foreground, int& background) {
  foreground = (attr & 15) | (attr / 8 & 16);
  background = attr / 16 & 7;
}

DosVersionNumber DosVersion() { return {5, 0}; }

}  // namespace knbox
