#include "services/dos.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_clock.h"

namespace knbox {
namespace {

TEST(DelayTest, WaitsEighteenTicksAUnit) {
  struct Case {
    unsigned n;
    int64_t ms;
  };
  // n x 18 ticks at 18.2065 ticks a second, to the nearest millisecond.
  const Case cases[] = {{0, 0}, {1, 989}, {2, 1977}, {10, 9887}, {65535, 64791695}};
  for (const Case& c : cases) {
    testing::FakeClock clock;
    Delay(clock, c.n);
    EXPECT_EQ(clock.slept_ms, c.ms) << "Delay " << c.n;
    EXPECT_EQ(DelayMs(c.n), c.ms) << "DelayMs " << c.n;
    EXPECT_EQ(clock.waits, 0) << "Delay " << c.n << " sleeps rather than polls";
  }
}

}  // namespace
}  // namespace knbox
