#include "services/text_helpers.h"

#include <string>

#include <gtest/gtest.h>

namespace knbox {
namespace {

TEST(TextHelpersTest, TrimmingRemovesSpacesOnly) {
  struct Case {
    std::string text;
    std::string trim;
    std::string left;
    std::string right;
    std::string padding;
  };
  const Case cases[] = {
      {"  ab c  ", "ab c", "ab c  ", "  ab c", "ab c"},
      {"", "", "", "", ""},
      {"   ", "", "", "", ""},
      {"\tx\t", "\tx\t", "\tx\t", "\tx\t", "\tx\t"},
      {std::string("JOHN\0\0\0", 7), std::string("JOHN\0\0\0", 7), std::string("JOHN\0\0\0", 7),
       std::string("JOHN\0\0\0", 7), "JOHN"},
      {std::string("\0 JOHN \0 ", 9), std::string("\0 JOHN \0", 8), std::string("\0 JOHN \0 ", 9),
       std::string("\0 JOHN \0", 8), "JOHN"},
      {std::string(" A\0B ", 5), std::string("A\0B", 3), std::string("A\0B ", 4), std::string(" A\0B", 4),
       std::string("A\0B", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.text), c.trim) << "case \"" << c.text << "\"";
    EXPECT_EQ(TrimLeft(c.text), c.left) << "case \"" << c.text << "\"";
    EXPECT_EQ(TrimRight(c.text), c.right) << "case \"" << c.text << "\"";
    EXPECT_EQ(TrimPadding(c.text), c.padding) << "case \"" << c.text << "\"";
  }
}

TEST(TextHelpersTest, CaseChangesTouchAsciiLettersOnly) {
  // The characters @ [ ` { are the direct neighbours of A-Z and a-z, so a range that is one too
  // wide would change them. The three high bytes must come back as they are.
  const std::string text = "aZ09@[`{ \x84\x8E\xE1 m";
  EXPECT_EQ(UpperCase(text), "AZ09@[`{ \x84\x8E\xE1 M");
  EXPECT_EQ(LowerCase(text), "az09@[`{ \x84\x8E\xE1 m");
}

TEST(TextHelpersTest, PiecesByPosition) {
  struct Case {
    const char* name;
    std::string got;
    std::string expected;
  };
  const std::string text = "KNUCKLEBOX";
  const Case cases[] = {
      {"Left 3", Left(text, 3), "KNU"},  {"Left 0", Left(text, 0), ""},         {"Left -1", Left(text, -1), ""},
      {"Left 99", Left(text, 99), text}, {"Right 3", Right(text, 3), "BOX"},    {"Right 0", Right(text, 0), ""},
      {"Right -5", Right(text, -5), ""}, {"Right 99", Right(text, 99), text},   {"Mid 2,3", Mid(text, 2, 3), "NUC"},
      {"Mid 8", Mid(text, 8), "BOX"},    {"Mid 8,99", Mid(text, 8, 99), "BOX"}, {"Mid 10,1", Mid(text, 10, 1), "X"},
      {"Mid 11", Mid(text, 11), ""},     {"Mid 99,2", Mid(text, 99, 2), ""},    {"Mid 0,2", Mid(text, 0, 2), "KN"},
      {"Mid -4", Mid(text, -4), text},   {"Mid 3,0", Mid(text, 3, 0), ""},      {"Mid of empty", Mid("", 1, 1), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << "case " << c.name;
  EXPECT_TRUE(EndsWith("C:\\PCB\\DOOR.SYS", "DOOR.SYS"));
  EXPECT_FALSE(EndsWith("SYS", "DOOR.SYS"));
  EXPECT_TRUE(Contains("PCBOARD.SYS", "BOARD"));
  EXPECT_FALSE(Contains("PCBOARD.SYS", "board"));
}

TEST(TextHelpersTest, DateAndTimeTexts) {
  struct Case {
    ClockReading now;
    std::string date;
    std::string time;
    // Seconds since midnight, after rounding.
    int32_t seconds;
  };
  // The last clock field is hundredths of a second: 49 rounds down, 50 rounds up. The carry runs
  // through minutes and hours, so 10:59:59.50 reads 11:00:00. TimeText and SecondsOfDay must round
  // alike, or a time shown and a time reckoned would differ by a second.
  const Case cases[] = {
      {{2026, 3, 7, 9, 5, 4, 0}, "03-07-2026", "09:05:04", 9 * 3600 + 5 * 60 + 4},
      {{1999, 12, 31, 13, 0, 0, 49}, "12-31-1999", "13:00:00", 13 * 3600},
      {{2000, 1, 1, 13, 0, 0, 50}, "01-01-2000", "13:00:01", 13 * 3600 + 1},
      {{2000, 1, 1, 10, 59, 59, 50}, "01-01-2000", "11:00:00", 11 * 3600},
      {{2000, 1, 1, 8, 14, 59, 99}, "01-01-2000", "08:15:00", 8 * 3600 + 15 * 60},
      {{2000, 1, 1, 0, 0, 0, 0}, "01-01-2000", "00:00:00", 0},
      {{2000, 1, 1, 23, 59, 59, 49}, "01-01-2000", "23:59:59", 86399},
      // The last half second of the day stays on that day.
      {{2000, 1, 1, 23, 59, 59, 50}, "01-01-2000", "23:59:59", 86399},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateText(c.now), c.date) << "case " << c.time;
    EXPECT_EQ(TimeText(c.now), c.time) << "case " << c.time;
    EXPECT_EQ(SecondsOfDay(c.now), c.seconds) << "case " << c.time;
  }
}

TEST(TextHelpersTest, CapitaliseWords) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // A letter becomes a capital at the start and after any byte that is not an ASCII letter, and
  // small otherwise. Digits and high bytes therefore begin a new word too: 3rd turns into 3Rd.
  const Case cases[] = {
      {"JOHN o'REILLY-SMITH III", "John O'Reilly-Smith Iii"},
      {"3rd", "3Rd"},
      {"mary ann", "Mary Ann"},
      {"", ""},
      {"a", "A"},
      {"x\x81y", "X\x81Y"},
      {"  dOUBLE  sPACE ", "  Double  Space "},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    CapitaliseWords(text);
    EXPECT_EQ(text, c.expected) << "case \"" << c.text << "\"";
  }
}

struct NameCaseCase {
  std::string name, proper;
};

TEST(TextHelpersTest, NameCaseWritesNamesInProperCase) {
  // Works like CapitaliseWords, except that a closing II, III or IV stays in capitals if two
  // spaces come before it in the name. JOHN IV has one space, so IV is taken for a surname and
  // becomes Iv; JOHN SMITH IV has two, and so has JOHN  IV with its double blank. VI and IIII are
  // not among the numerals kept.
  const NameCaseCase cases[] = {
      {"JOHN DOE", "John Doe"},
      {"JOHN Q PUBLIC III", "John Q Public III"},
      {"john smith ii", "John Smith II"},
      {"JOHN SMITH IV", "John Smith IV"},
      {"JOHN IV", "John Iv"},
      {"JOHN  IV", "John  IV"},
      {"JOHN SMITH IIII", "John Smith Iiii"},
      {"JOHN SMITH VI", "John Smith Vi"},
      {"SEAN O'BRIEN", "Sean O'Brien"},
      {"MARY-JANE WATSON", "Mary-Jane Watson"},
      {"MCDONALD", "Mcdonald"},
      {"3RD BASE", "3Rd Base"},
      {"", ""},
  };
  for (const NameCaseCase& c : cases) {
    std::string name = c.name;
    NameCase(name);
    EXPECT_EQ(name, c.proper) << "name \"" << c.name << "\"";
  }
}

TEST(TextHelpersTest, ControlsToBlanksLeavesOnlyPrintableBytes) {
  using namespace std::string_literals;
  const struct {
    std::string text, plain;
  } cases[] = {
      {"John Doe", "John Doe"},
      {"", ""},
      {"\x1B[2JBob", " [2JBob"},
      {"\x1B]0;pwned\x07"
       "Eve",
       " ]0;pwned Eve"},
      {"\x1BP$q\x1B\\x", " P$q \\x"},
      {"a\0b\tc\rd\ne\x7F"
       "f"s,
       "a b c d e f"},
      {"\x01\x1F\x20\x7E", "  \x20\x7E"},
      {"\x80\x9B\xCD\xFF", "\x80\x9B\xCD\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(ControlsToBlanks(c.text), c.plain) << "case \"" << c.text << "\"";
}

}  // namespace
}  // namespace knbox
