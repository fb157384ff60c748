// The plain and the ANSI bulletin made from the top-ten list, byte by
// byte, and where the ANSI one goes beside the plain one.
#include <gtest/gtest.h>

#include <string>

#include "bulletin/top_ten.h"
#include "tests/support/top_ten_lists.h"

namespace knbox {
namespace {

using testing::Context;
using testing::ListOf;

// Builds the expected line by the layout's rules: the name starts after 14 columns, the score
// after 56.
std::string PlainLine(int place, const std::string& name, const std::string& score) {
  // Place 10 has one digit more and so one blank less, which keeps its name in line with the
  // others: 10 + 4 = 14 and 9 + 5 = 14.
  std::string line = std::string(place == 10 ? 9 : 10, ' ') + " " + std::to_string(place) + ". " + name;
  // A name of 50 characters reaches column 64, past the score's column, so the score moves to the
  // next line.
  if (line.size() > 56) return line + "\r\n" + std::string(56, ' ') + score + "\r\n";
  return line + std::string(56 - line.size(), ' ') + score + "\r\n";
}

TEST(Bulletins, PlainBytes) {
  const std::string long_name(50, 'x');
  TopTenList list = ListOf({{123456, "John Doe"}, {-5, long_name}});
  std::string want = std::string(27, ' ') + "KNUCKLEBOX Top Ten Scores\r\n" + std::string(22, ' ') +
                     "Last updated on 12-22-2026 at 10:05\r\n" + std::string(79, '=') + "\r\n";
  // Scores are right-aligned in ten characters, so the digits end in the same column.
  want += PlainLine(1, "John Doe", "    123456");
  want += PlainLine(2, long_name, "        -5");
  for (int place = 3; place <= 10; ++place) want += PlainLine(place, "NO NAME", "         0");
  want += std::string(79, '=') + "\r\n";
  EXPECT_EQ(PlainBulletinText(list, Context("JOHN DOE")), want);
  // The line that reaches past column 56 goes on a line of its own.
  EXPECT_NE(want.find(long_name + "\r\n" + std::string(56, ' ') + "        -5\r\n"), std::string::npos);
}

TEST(Bulletins, AnsiBytes) {
  const std::string long_name(50, 'x');
  TopTenList list = ListOf({{123456, "John Doe"}, {-5, long_name}});
  const std::string esc = "\x1b";
  const std::string rule = esc + "[1;33;40m" + std::string(79, '\xCD') + "\r\n";
  std::string want = esc + "[1;37;40m" + esc + "[27CKNUCKLEBOX Top Ten Scores\r\n" + esc + "[1;32;40m" + esc +
                     "[22CLast updated on 12-22-2026 at 10:05\r\n" + rule;
  // Red marks first place and cyan the other nine.
  const std::string red = esc + "[1;31;40m", cyan = esc + "[1;36;40m";
  // The second move fills up to column 60: 11 + 4 + 8 = 23 columns are used for John Doe, which
  // leaves 37. NO NAME is one character shorter and gets 38.
  want += red + esc + "[11C 1. John Doe" + red + esc + "[37C    123456\r\n";
  want += cyan + esc + "[11C 2. " + long_name + cyan + esc + "[-5C        -5\r\n";
  for (int place = 3; place <= 9; ++place) {
    want += cyan + esc + "[11C " + std::to_string(place) + ". NO NAME" + cyan + esc + "[38C         0\r\n";
  }
  // Starts one column further left, to make room for the second digit.
  want += cyan + esc + "[10C 10. NO NAME" + cyan + esc + "[38C         0\r\n";
  want += rule;
  EXPECT_EQ(AnsiBulletinText(list, Context("JOHN DOE")), want);
}

TEST(Bulletins, AnsiBulletinNames) {
  struct Case {
    const char* plain;
    // The G goes behind the base name, or in place of its last letter when the base has exactly
    // eight: TOPSCORE becomes TOPSCORG, while the ten letters of LONGERNAME just gain one. A dot
    // in a folder's name does not start an extension, and of several dots in the file name the
    // first one does.
    const char* ansi;
  } cases[] = {
      {"KNBOX.BLT", "KNBOXG.BLT"},
      {"TOPSCORE.BLT", "TOPSCORG.BLT"},
      {"TOP.BLT", "TOPG.BLT"},
      {"C:\\BBS\\GEN\\BLT5", "C:\\BBS\\GEN\\BLT5G"},
      {"C:\\BBS\\GEN\\BULLETIN", "C:\\BBS\\GEN\\BULLETIG"},
      {"C:\\BBS.DIR\\TOPS", "C:\\BBS.DIR\\TOPSG"},
      {"/bbs/gen.d/KNBOX.BLT", "/bbs/gen.d/KNBOXG.BLT"},
      {"LONGERNAME.TXT", "LONGERNAMEG.TXT"},
      {"A.B.C", "AG.B.C"},
      {"", "G"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiBulletinPath(c.plain), c.ansi) << "plain " << c.plain;
}

}  // namespace
}  // namespace knbox
