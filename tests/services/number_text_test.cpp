/*
 * Checks the conversions between numbers and text in both directions, and the rounding that brings
 * a double into 16 or 32 bits. Most tests walk a table of inputs and expected results, and they
 * share no state. Parsing is lenient: it keeps the number it can read and gives 0 when there is
 * none. Strictness comes with the integer conversions, which round first and then report a value
 * out of range as an overflow failure.
 */
#include "services/number_text.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "services/failure.h"
#include "tests/support/failure_code.h"

namespace knbox {
namespace {

using testing::FailureCode;

// NumberText keeps one place for the sign, a blank when the number is not negative; PlainDigits
// leaves that blank out. NumberItem adds a blank after the number as well.
TEST(NumberTextTest, IntegersHaveASignPlace) {
  struct Case {
    int64_t value;
    std::string text;
    std::string plain;
  };
  const Case cases[] = {
      {0, " 0", "0"},
      {5, " 5", "5"},
      {-5, "-5", "-5"},
      {32767, " 32767", "32767"},
      {-2147483648LL, "-2147483648", "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.text) << "case " << c.value;
    EXPECT_EQ(PlainDigits(c.value), c.plain) << "case " << c.value;
  }
  EXPECT_EQ(NumberItem(5), " 5 ");
}

// At most seven significant digits are shown, with no zero before the point. 9999999 still fits as
// it is, while 10000000 takes an exponent. 9999999.5f is already 10000000 as a float, because
// floats of that size are 1 apart, so it prints as 1E+07.
TEST(NumberTextTest, SinglePrecisionForms) {
  struct Case {
    float value;
    std::string text;
  };
  const Case cases[] = {
      {0.5f, " .5"},
      {12.5f, " 12.5"},
      {1000000.0f, " 1000000"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {1.5e-8f, " 1.5E-08"},
      {-1.5e-8f, "-1.5E-08"},
      {1e-7f, " .0000001"},
      {123456789.0f, " 1.234568E+08"},
      {0.1f, " .1"},
      {100.0f, " 100"},
      {-0.25f, "-.25"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {9999999.5f, " 1E+07"},
      {1e20f, " 1E+20"},
      {-3.4028235e38f, "-3.402823E+38"},
      {1e-30f, " 1E-30"},
  };
  for (const Case& c : cases) EXPECT_EQ(SingleText(c.value), c.text) << "case " << c.text;
}

// Blanks, tabs and line ends are skipped even between digits, so " 12 34x" is 1234. The first
// character that cannot continue the number ends it: "&o789" stops at the 8 and gives 7. D works
// like E, and an exponent without digits is dropped, so "1e+" is 1.
TEST(NumberTextTest, TextToNumber) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {" 12 34x", 1234},
      {"  2.5  ", 2.5},
      {"-0", 0},
      {"1e9", 1e9},
      {"1E+3", 1000},
      {"1D3", 1000},
      {"2.5d-1", 0.25},
      {"&HFFFF", 65535},
      {"&hff", 255},
      {"&O17", 15},
      {"&o789", 7},
      {"&X12", 0},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"E5", 0},
      {"--5", 0},
      {"+7", 7},
      {"-.5", -0.5},
      {"3.", 3},
      {"12,34", 12},
      {"1 2\t3\r\n4", 1234},
      {"1e", 1},
      {"1e+", 1},
      {"1.2.3", 1.2},
      {"38400 BPS", 38400},
      {"5E-3x", 0.005},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.value) << "case \"" << c.text << "\"";
}

TEST(NumberTextTest, TextToNumberSurvivesHugeTexts) {
  std::string thousand_digits(1000, '9');
  EXPECT_TRUE(std::isinf(TextToNumber(thousand_digits)));
  EXPECT_DOUBLE_EQ(TextToNumber("1" + std::string(300, '0')), 1e300);
  // The 1 stands at decimal place 1001, so the value is 10 to the power 1005 - 1001, or 1e4.
  // Working out the digits as a double before applying the exponent would give 0, as 1e-1001 is
  // too small for one.
  EXPECT_DOUBLE_EQ(TextToNumber("0." + std::string(1000, '0') + "1E1005"), 1e4);
  EXPECT_TRUE(std::isinf(TextToNumber("1e999")));
  EXPECT_TRUE(std::isinf(TextToNumber("-1e999")) && TextToNumber("-1e999") < 0);
  EXPECT_EQ(TextToNumber("1e-999"), 0.0);
  // The exponent itself is too large for any built-in integer type, and must still end in infinity
  // and not wrap round.
  EXPECT_EQ(TextToNumber("1e99999999999999999999999"), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isinf(TextToNumber("&H" + std::string(1000, 'F'))));
  EXPECT_THROW(Int16Of(thousand_digits), RuntimeFailure);
}

// A value halfway between two integers goes to the even one: 2.5 to 2, 3.5 to 4, -32768.5 to
// -32768.
TEST(NumberTextTest, RoundingIntoFieldsIsHalfToEven) {
  struct Case {
    double value;
    int32_t rounded;
  };
  const Case cases[] = {
      {2.5, 2},    {3.5, 4},  {-2.5, -2},       {-3.5, -4},       {0.5, 0},           {1.5, 2},   {2.4999, 2},
      {2.5001, 3}, {-0.4, 0}, {32767.4, 32767}, {-32768, -32768}, {-32768.5, -32768}, {-7.6, -8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToInt32(c.value), c.rounded) << "case " << c.value;
    // The expected values all fit 16 bits, so this cast loses nothing.
    EXPECT_EQ(ToInt16(c.value), static_cast<int16_t>(c.rounded)) << "case " << c.value;
  }
}

// The range is checked after rounding. 32767.5 becomes 32768 and is too large for 16 bits, while
// -2147483648.5 becomes -2147483648 and just fits 32.
TEST(NumberTextTest, OutOfRangeIsOverflow) {
  struct Case {
    double value;
    bool fits_16;
    bool fits_32;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {32768, false, true},         {32767.5, false, true},       {-32768.6, false, true},
      {-32769, false, true},        {2147483647.0, false, true},  {2147483647.5, false, false},
      {2147483648.0, false, false}, {-2147483648.5, false, true}, {-2147483649.0, false, false},
      {nan, false, false},          {inf, false, false},          {-inf, false, false},
  };
  for (const Case& c : cases) {
    // 0 is what FailureCode gives when the call does not fail.
    EXPECT_EQ(FailureCode([&] { ToInt16(c.value); }), c.fits_16 ? 0 : kOverflow) << "case " << c.value;
    EXPECT_EQ(FailureCode([&] { ToInt32(c.value); }), c.fits_32 ? 0 : kOverflow) << "case " << c.value;
  }
  EXPECT_EQ(Int16Of(" 1 2"), 12);
  EXPECT_EQ(Int32Of("&HFFFF"), 65535);
}

// Stricter than TextToNumber: blanks are skipped only in front, and exponents are not read. "1 2"
// is 1 here and 12 there; "1E5" is 1 here.
TEST(NumberTextTest, LeadingNumber) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"38400", 38400}, {"  19200 BPS", 19200}, {"-12.5x", -12.5}, {"1 2", 1},
      {"1E5", 1},       {"LOCAL", 0},           {"", 0},           {"+3", 3},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << "case \"" << c.text << "\"";
}

// The template's length, commas included, is the width to fill from the right. Decimals are
// rounded away, and a minus sign takes up a place: -12 fills "###", while -123 is too wide and is
// written in full after a percent sign. -0.2 rounds to 0 and loses its sign.
TEST(NumberTextTest, Templates) {
  struct Case {
    std::string tmpl;
    double value;
    std::string text;
  };
  const Case cases[] = {
      {"##,###", 1234, " 1,234"},
      {"##,###", 12345, "12,345"},
      {"##,###", 123, "   123"},
      {"##,###", 123456, "%123,456"},
      {"##,###", -1234, "-1,234"},
      {"#,###", 1234, "1,234"},
      {"###", 5, "  5"},
      {"###", 999, "999"},
      {"###", 1000, "%1000"},
      {"###", -12, "-12"},
      {"###", -123, "%-123"},
      {"##", 0, " 0"},
      {"###", 2.6, "  3"},
      {"###", -0.2, "  0"},
      {"##########", 1234567890, "1234567890"},
      {"##########", 9876, "      9876"},
      {"###,###,###", 1234567, "  1,234,567"},
      {"##,###", 1000000, "%1,000,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTemplate(c.tmpl, c.value), c.text) << "case " << c.tmpl << " " << c.value;
  }
}

}  // namespace
}  // namespace knbox
