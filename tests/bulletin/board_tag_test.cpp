// Which board a name plays for: the tags door servers put in front of
// their member boards' callers, and everything that only looks like one.
#include "bulletin/board_tag.h"

#include <gtest/gtest.h>

#include <string>

namespace knbox {
namespace {

TEST(BoardOf, ReadsTheTagInFrontOfAName) {
  // A tag is one to eight letters or digits in brackets at the front, with something left after it
  // to be the handle. Some literals below are split because a following C or A would be read as
  // part of the hex escape.
  const struct {
    const char* name;
    // An empty board means the home board.
    std::string full_name, board;
  } cases[] = {
      {"three letters and a blank", "[ABC] alias", "ABC"},
      {"three letters, no blank", "[ABC]alias", "ABC"},
      {"one letter", "[A] Ann", "A"},
      {"eight letters and digits", "[DOORS123] Ann", "DOORS123"},
      {"digits only", "[42]Ann", "42"},
      {"lower case is the same board", "[abc] Ann", "ABC"},
      {"mixed case after the top ten's NameCase", "[Abc] Ann", "ABC"},
      {"dashes for blanks stay in the handle", "[ABC]-Ann-Smith", "ABC"},
      {"blanks before the tag", "  [XYZ] Ann", "XYZ"},
      {"nine characters", "[ABCDEFGHI] Ann", ""},
      {"empty tag", "[] Ann", ""},
      {"a tag alone", "[ABC]", ""},
      {"a tag and blanks", "[ABC]   ", ""},
      {"brackets in the middle", "Ann [ABC] Arbor", ""},
      {"brackets at the end", "Ann [ABC]", ""},
      {"no closing bracket", "[ABC Ann", ""},
      {"a dash in the tag", "[A-B] Ann", ""},
      {"a blank in the tag", "[A B] Ann", ""},
      {"a nested bracket", "[[ABC]] Ann", ""},
      {"no tag", "CAROL", ""},
      {"empty name", "", ""},
      // Control bytes are blanks before the tag is looked for.
      {"control byte inside the tag",
       "[AB\x01"
       "C] Ann",
       ""},
      {"control byte after the tag",
       "[ABC]\x1b"
       "Ann",
       "ABC"},
      {"control byte before the tag", "\x07[ABC]Ann", "ABC"},
      {"escape sequence as the handle", "[ABC]\x1b[2J", "ABC"},
  };
  // ShownText turns control bytes into blanks first: one inside the brackets spoils the tag, while
  // one before or after it does no harm.
  for (const auto& c : cases) EXPECT_EQ(BoardOf(ShownText(c.full_name)), c.board) << "case " << c.name;
}

TEST(IsBoardTag, OneToEightLettersOrDigits) {
  // Either case is accepted; BoardOf is what gives the tag in capitals.
  for (const char* tag : {"A", "abc", "Z9", "12345678"}) EXPECT_TRUE(IsBoardTag(tag)) << tag;
  // Tags become part of file names such as KNBOX-ABC.BLT, so dots, slashes and bytes beyond ASCII
  // must be refused.
  for (const char* tag : {"", "123456789", "A_B", "../X", "A.B", "\xC9"}) EXPECT_FALSE(IsBoardTag(tag)) << tag;
}

}  // namespace
}  // namespace knbox
