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

TEST(AttrTest, PacksAndSplitsColours) {
  struct Case {
    int foreground;
    int background;
    int attr;
  };
  const Case cases[] = {
      {7, 0, 7},      {15, 1, 31},   {31, 4, 207},  {16, 0, 128},
      {0, 7, 112},    {14, 6, 110},  {23, 2, 167},  {31, 7, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAttr(c.foreground, c.background), c.attr) << "MakeAttr " << c.foreground << "," << c.background;
    int foreground = -1, background = -1;
    SplitAttr(c.attr, foreground, background);
    EXPECT_EQ(foreground, c.foreground) << "SplitAttr " << c.attr;
    EXPECT_EQ(background, c.background) << "SplitAttr " << c.attr;
  }
}

TEST(AttrTest, SplittingThenPackingGivesTheSameAttribute) {
  for (int attr = 0; attr < 256; ++attr) {
    int foreground = 0, background = 0;
    SplitAttr(attr, foreground, background);
    EXPECT_EQ(MakeAttr(foreground, background), attr) << "attribute " << attr;
  }
}

TEST(AttrTest, MakeAttrMasksWhatDoesNotFit) {
  // Background bit 3 lands on the blink bit, as on the PC.
  EXPECT_EQ(MakeAttr(7, 12), 199);
  EXPECT_EQ(MakeAttr(32 + 7, 16 + 1), 23);
}

}  // namespace
}  // namespace knbox
