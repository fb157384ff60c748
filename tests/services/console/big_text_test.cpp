/*
 * Checks the 8 by 8 font and the banners drawn from it on a screen model. The font tests go
 * through glyph bytes directly; the banner tests draw over a screen full of dots and then compare
 * cells, so both a missing pixel and a stray one show up. Lit links the two halves: it reads from
 * the font which cells a banner should have filled.
 */
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "services/console/big_text.h"
#include "services/console/screen_model.h"

namespace knbox {
namespace {

// Bit 7 is the leftmost pixel: a row byte of 0x18 is lit at columns 3 and 4. Row and column run
// from 0 to 7.
bool Lit(uint8_t ch, int row, int column) { return (FontGlyph(ch)[row] & (0x80 >> column)) != 0; }

bool Blank(uint8_t ch) {
  for (int row = 0; row < 8; ++row) {
    if (FontGlyph(ch)[row] != 0) return false;
  }
  return true;
}

TEST(FontTest, EveryPrintableCharacterHasItsOwnGlyph) {
  std::set<std::string> seen;
  for (int ch = 33; ch <= 126; ++ch) {
    const uint8_t* glyph = FontGlyph(static_cast<uint8_t>(ch));
    EXPECT_FALSE(Blank(static_cast<uint8_t>(ch))) << "character " << static_cast<char>(ch);
    // insert reports false for a glyph already in the set. The string is built from a range, so
    // zero rows do not cut it short.
    EXPECT_TRUE(seen.insert(std::string(glyph, glyph + 8)).second)
        << "character " << static_cast<char>(ch) << " looks like another";
  }
}

TEST(FontTest, OtherCharactersAreBlank) {
  for (int ch : {0, 1, 13, 31, 32, 127, 128, 176, 219, 255})
    EXPECT_TRUE(Blank(static_cast<uint8_t>(ch))) << "code " << ch;
}

// A drawn screen to lay banners over: every cell '.' in attribute 1.
class BigTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Screen rows and columns count from 1, glyph rows and pixels from 0.
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) screen_.PutCell(row, column, '.', 1);
    }
  }
  ScreenModel screen_;
};

TEST_F(BigTextTest, LitPixelsBecomeFillCellsAndTheRestIsLeftAlone) {
  const std::string text = "ERROR!";
  const int top = 8, left = 20;
  BigText(screen_, text, "", top, left, 0x4F);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      int glyph_row = row - top, offset = column - left;
      bool inside = glyph_row >= 0 && glyph_row < 8 && offset >= 0 && offset < 8 * static_cast<int>(text.size());
      // Column 33 is offset 13: pixel 5 of the second letter. Testing inside first keeps the index
      // within the text.
      bool lit = inside && Lit(static_cast<uint8_t>(text[offset / 8]), glyph_row, offset % 8);
      ScreenCell expected = lit ? ScreenCell{0xDB, 0x4F} : ScreenCell{'.', 1};
      EXPECT_EQ(screen_.Cell(row, column), expected) << "row " << row << " column " << column;
    }
  }
}

TEST_F(BigTextTest, BannerSpansEightRowsAndEightColumnsACharacter) {
  BigText(screen_, "ERROR!", "", 8, 20, 0x4F);
  int top = 99, bottom = 0, first = 99, last = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (screen_.Cell(row, column).ch != 0xDB) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      first = std::min(first, column);
      last = std::max(last, column);
    }
  }
  EXPECT_EQ(top, 8);
  // Eight rows from 8 end at 15, and six letters of eight columns from 20 end at 67. These are
  // upper limits because a glyph may leave its outer pixels blank.
  EXPECT_LE(bottom, 15);
  EXPECT_EQ(first, 20);
  EXPECT_GT(last, 60);
  EXPECT_LE(last, 67);
}

TEST_F(BigTextTest, FillCharacter) {
  struct Case {
    const char* name;
    std::string fill;
    uint8_t expected;
  };
  const Case cases[] = {
      {"empty fill is a full block", "", 0xDB},
      {"first character of the fill", "*#", '*'},
      {"a CP437 fill", "\xB1", 0xB1},
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    BigText(screen, "I", c.fill, 1, 1, 7);
    EXPECT_EQ(screen.Cell(1, 2).ch, c.expected) << "case " << c.name;
  }
}

TEST_F(BigTextTest, NothingIsDrawnForEmptyOrUnprintableText) {
  ScreenModel before = screen_;
  BigText(screen_, "", "", 5, 5, 0x4F);
  BigText(screen_, "\x01\xC9\xFF", "", 5, 5, 0x4F);
  EXPECT_EQ(screen_.CopyScreen(), before.CopyScreen());
}

TEST_F(BigTextTest, ABannerRunningOffTheScreenIsCut) {
  BigText(screen_, "MM", "", 22, 75, 0x1E);
  EXPECT_EQ(screen_.Cell(22, 75).ch, 0xDB);
  // The whole banner would need rows 22 to 29 and columns 75 to 90. The cells just left of it and
  // above it show that cutting does not shift it.
  EXPECT_EQ(screen_.Cell(22, 74).ch, '.');
  EXPECT_EQ(screen_.Cell(21, 75).ch, '.');
}

}  // namespace
}  // namespace knbox
