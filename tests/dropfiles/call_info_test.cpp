/*
 * Checks CALLINFO.BBS in both directions: lines are written to a file and read into a caller
 * record, then the record is written back and the file compared with what was expected. Most cases
 * start from one fixture of 36 lines and change a copy, so that a difference in the result points
 * to the changed line. Reading converts some lines, such as rate codes and times, and writing has
 * to turn them back without disturbing the others. Numbers that do not fit must end the read with
 * an overflow failure.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/failure_code.h"

namespace knbox::testing {
namespace {

const std::vector<std::string> kCallInfoLines = CallInfoLines();

class CallInfoTest : public ::testing::Test {
 protected:
  CallerRecord Read(const std::vector<std::string>& lines) {
    TempDir::Write("CALLINFO.BBS", FileOfLines(lines));
    CallerRecord rec = RecordFor("CALLINFO.BBS");
    ReadCallInfo(rec, host);
    rec.MinutesLeftNow = rec.MinutesLeft;
    return rec;
  }
  std::vector<std::string> WriteBack(CallerRecord& rec) {
    // This cannot be an ASSERT, which returns without a value and so does not compile in a
    // function that returns one. After a failed write the file is still read and compared.
    EXPECT_TRUE(WriteDropFile(rec, host));
    return LinesOfFile(TempDir::Read("CALLINFO.BBS"));
  }

  TempDir dir;
  FakeHost host;
};

// Some lines fill several fields: 09:30 am is kept as text, shortened to 09:30 and counted as
// minute 9 * 60 + 30 = 570. The date of the last call likewise stays as read and is also held with
// dashes.
TEST_F(CallInfoTest, ReadsEveryLineIntoItsField) {
  const CallerRecord rec = Read(kCallInfoLines);
  EXPECT_EQ(rec.DropFileType, kCallInfoBbs);
  EXPECT_EQ(host.checks.at(0).second, 20);
  const struct {
    const char* name;
    std::string actual, expected;
  } texts[] = {
      {"FullName", rec.FullName, "John Doe"},
      {"BaudRate", rec.BaudRate, "9600"},
      {"City", rec.City, "Springfield"},
      {"GraphicsText", rec.GraphicsText, "COLOR"},
      {"Password", rec.Password, "SECRET"},
      {"CallInfoLine10", rec.CallInfoLine10, "line 10"},
      {"LogonTimeText", rec.LogonTimeText, "09:30 am"},
      {"LogonTime", rec.LogonTime, "09:30"},
      {"Conferences", rec.Conferences, "1,2,3"},
      {"HomePhone", rec.HomePhone, "555-1234"},
      {"LastCallDateText", rec.LastCallDateText, "01/14/95"},
      {"LastCallDate", rec.LastCallDate, "01-14-95"},
      {"ExpertMode", rec.ExpertMode, "Y"},
      {"Protocol", rec.Protocol, "Z"},
      {"LastScanDate", rec.LastScanDate, "01/10/95"},
      {"CallInfoLine24", rec.CallInfoLine24, "line 24"},
      {"CallInfoLine27", rec.CallInfoLine27, "line 27"},
      {"CallInfoLine28", rec.CallInfoLine28, "NORMAL"},
      {"ComPortText", rec.ComPortText, "COM2"},
      {"BirthDate", rec.BirthDate, "01/01/70"},
      {"LockedRate", rec.LockedRate, "19200"},
      {"CallInfoLine32", rec.CallInfoLine32, "line 32"},
      {"MnpText", rec.MnpText, "MNP/V42"},
      {"CallInfoLine34", rec.CallInfoLine34, "line 34"},
      {"CallInfoLine36", rec.CallInfoLine36, "line 36"},
  };
  for (const auto& t : texts) EXPECT_EQ(t.actual, t.expected) << t.name;
  const struct {
    const char* name;
    // The wider type holds the record's smaller integers without loss, so one table serves them
    // all.
    int32_t actual, expected;
  } numbers[] = {
      {"SecurityLevel", rec.SecurityLevel, 100},
      {"MinutesLeft", rec.MinutesLeft, 60},
      {"AnsiGraphics", rec.AnsiGraphics, -1},
      {"UserRecordNo", rec.UserRecordNo, 42},
      {"MinutesUsed", rec.MinutesUsed, 30},
      {"LogonMinute", rec.LogonMinute, 570},
      {"FilesToday", rec.FilesToday, 3},
      {"DownloadKLimit", rec.DownloadKLimit, 1000},
      {"DownloadKToday", rec.DownloadKToday, 50},
      {"CallInfoLine16", rec.CallInfoLine16, 7},
      {"TimesOn", rec.TimesOn, 5},
      {"PageLength", rec.PageLength, 23},
      {"Uploads", rec.Uploads, 3},
      {"Downloads", rec.Downloads, 7},
      {"ComPort", rec.ComPort, 2},
      {"LocalMode", rec.LocalMode, 0},
      {"ErrorCorrected", rec.ErrorCorrected, -1},
      {"NodeNumber", rec.NodeNumber, 3},
      {"ScreenDisplay", rec.ScreenDisplay, -1},
  };
  for (const auto& n : numbers) EXPECT_EQ(n.actual, n.expected) << n.name;
}

TEST_F(CallInfoTest, UnchangedCallIsWrittenBackByteForByte) {
  CallerRecord rec = Read(kCallInfoLines);
  ASSERT_TRUE(WriteDropFile(rec, host));
  // The raw bytes are compared instead of split lines, so the line ends count as well.
  EXPECT_EQ(TempDir::Read("CALLINFO.BBS"), FileOfLines(kCallInfoLines));
}

TEST_F(CallInfoTest, WrittenBackWithTheMinutesLeftAndUsed) {
  CallerRecord rec = Read(kCallInfoLines);
  rec.MinutesLeftNow = 48;
  rec.MinutesUsed = 17;
  std::vector<std::string> expected = kCallInfoLines;
  expected[4] = "48";
  expected[8] = "17";
  EXPECT_EQ(WriteBack(rec), expected);
}

TEST_F(CallInfoTest, RateCodes) {
  const struct {
    const char* line2;
    const char* line28;
    const char* rate;
    int16_t local;
    const char* written;
  } cases[] = {
      {"0", "REMOTE", "2400", 0, "0"},
      {"1", "REMOTE", "300", 0, "1"},
      {"2", "REMOTE", "1200", 0, "2"},
      {"3", "REMOTE", "9600", 0, "3"},
      {"4", "REMOTE", "19200", 0, "4"},
      {"5", "REMOTE", "LOCAL", 1, "5"},
      {"3", "local", "LOCAL", 1, "5"},
      // A rate without a code keeps its place and is written as read.
      {"38400", "REMOTE", "38400", 0, "38400"},
      {"7", "REMOTE", "7", 0, "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("line 2 ") + c.line2 + ", line 28 " + c.line28);
    std::vector<std::string> lines = kCallInfoLines;
    lines[1] = c.line2;
    lines[27] = c.line28;
    CallerRecord rec = Read(lines);
    EXPECT_EQ(rec.BaudRate, c.rate);
    EXPECT_EQ(rec.LocalMode, c.local);
    std::vector<std::string> expected = lines;
    expected[1] = c.written;
    EXPECT_EQ(WriteBack(rec), expected);
  }
}

TEST_F(CallInfoTest, ThirtyLineFileIsWrittenBackWithAllThirtySix) {
  std::vector<std::string> lines = kCallInfoLines;
  lines.resize(30);
  CallerRecord rec = Read(lines);
  EXPECT_EQ(rec.NodeNumber, 1);
  EXPECT_EQ(rec.LockedRate, "");
  EXPECT_EQ(rec.ErrorCorrected, 0);
  std::vector<std::string> expected = lines;
  expected.resize(36);
  // The lines that were absent come back empty except for the node, which is written with its
  // default of 1.
  expected[34] = "1";
  EXPECT_EQ(WriteBack(rec), expected);
}

TEST_F(CallInfoTest, LinesReadAs) {
  const struct {
    const char* name;
    size_t line;
    const char* text;
    int16_t port, node, ansi, error_corrected;
    const char* rate;
  } cases[] = {
      {"port COM0", 29, "COM0", 0, 3, -1, -1, "LOCAL"}, {"bare port", 29, "4", 4, 3, -1, -1, "9600"},
      {"node 0", 35, "0", 2, 1, -1, -1, "9600"},        {"graphics in lower case", 6, "color", 2, 3, 0, -1, "9600"},
      {"no MNP", 33, "V42BIS", 2, 3, -1, 0, "9600"},    {"MNP inside", 33, "V32/MNP5", 2, 3, -1, -1, "9600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = kCallInfoLines;
    lines[c.line - 1] = c.text;
    const CallerRecord rec = Read(lines);
    EXPECT_EQ(rec.ComPort, c.port);
    EXPECT_EQ(rec.NodeNumber, c.node);
    EXPECT_EQ(rec.AnsiGraphics, c.ansi);
    EXPECT_EQ(rec.ErrorCorrected, c.error_corrected);
    EXPECT_EQ(rec.BaudRate, c.rate);
  }
}

TEST_F(CallInfoTest, NumbersOutOfRangeAreOverflow) {
  for (size_t line : {4u, 5u, 8u, 13u, 22u, 35u}) {
    std::vector<std::string> lines = kCallInfoLines;
    // Eleven digits exceed even a 32-bit integer, whose largest value is 2147483647, so the value
    // overflows whichever integer width a field has.
    lines[line - 1] = "99999999999";
    TempDir::Write("CALLINFO.BBS", FileOfLines(lines));
    CallerRecord rec = RecordFor("CALLINFO.BBS");
    // Only the read is inside the lambda, so a failure while preparing the file is not mistaken
    // for the overflow. The record is new for each line and nothing carries over from the read
    // before.
    EXPECT_EQ(FailureCode([&] { ReadCallInfo(rec, host); }), kOverflow) << "line " << line;
  }
}

}  // namespace
}  // namespace knbox::testing
