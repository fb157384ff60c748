/*
 * Checks that a foreground of 0 to 31 and a background of 0 to 7 pack into one attribute byte and
 * split back out of it unchanged.
 */
#include "services/console/pc_colours.h"

#include <gtest/gtest.h>

namespace knbox {
namespace {

TEST(AttrTest, PacksAndSplitsColours) {
  struct Case {
    int foreground;
    int background;
    int attr;
  };
  // Foreground bit 4 is the blink and lands on bit 7 of the attribute: 31 on 4 is 128 + 4 * 16 +
  // 15 = 207.
  const Case cases[] = {
      {7, 0, 7}, {15, 1, 31}, {31, 4, 207}, {16, 0, 128}, {0, 7, 112}, {14, 6, 110}, {23, 2, 167}, {31, 7, 255},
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
  // 39 keeps its low five bits (7) and 17 its low four (1), so the result is 1 * 16 + 7 = 23.
  EXPECT_EQ(MakeAttr(32 + 7, 16 + 1), 23);
}

TEST(AttrTest, NamedAttributesAreThePlainTextColours) {
  EXPECT_EQ(kLightGreyOnBlack, 0x07);
  EXPECT_EQ(kWhiteOnBlack, 0x0F);
}

}  // namespace
}  // namespace knbox
