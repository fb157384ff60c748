/*
 * Tests the text format of SFDOORS.DAT, one value per line, by reading a full set of lines into a
 * CallerRecord and writing it back. The shared text fixture supplies Read, which takes the reader
 * function to run, and WriteBack, which returns the rewritten lines. Tests derive their input and
 * expected output from the same list with Changed, so a line not named there must survive the
 * round trip as it was.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/text_drop_file_test.h"

namespace knbox::testing {
namespace {

const std::vector<std::string> kSfDoorsLines = {
    "42",    "JOHN DOE", "SECRET", "JOHN", "2400", "2",    "60",           "3000",
    "L9",    "TRUE",     "100",    "10",   "20",   "90",   "32730",        "5",
    "L17",   "L18",      "L19",    "L20",  "TRUE", "L22",  "L23",          "3",
    "8",     "2",        "1000",   "150",  "500",  "1200", "217-555-1212", "SPRINGFIELD, IL",
    "EXTRA",
};

using SfDoorsTest = TextDropFileTest;

TEST_F(SfDoorsTest, ReadsEveryLine) {
  const CallerRecord rec = Read("SFDOORS.DAT", kSfDoorsLines, ReadSfDoors);
  EXPECT_EQ(rec.DropFileType, kSfDoorsDat);
  EXPECT_EQ(host.checks.at(0).second, 120);
  EXPECT_EQ(rec.UserRecordNo, 42);
  EXPECT_EQ(rec.FullName, "JOHN DOE");
  EXPECT_EQ(rec.Password, "SECRET");
  EXPECT_EQ(rec.FirstName, "JOHN");
  EXPECT_EQ(rec.BaudRate, "2400");
  EXPECT_EQ(rec.ComPort, 2);
  EXPECT_EQ(rec.MinutesLeft, 60);
  EXPECT_EQ(rec.SfDoorsLine8, 3000);
  EXPECT_EQ(rec.SfDoorsLine9, "L9");
  EXPECT_EQ(rec.AnsiDetected, -1);
  EXPECT_EQ(rec.AnsiGraphics, -1);
  EXPECT_EQ(rec.SecurityLevel, 100);
  EXPECT_EQ(rec.Uploads, 10);
  EXPECT_EQ(rec.Downloads, 20);
  EXPECT_EQ(rec.TimeLimit, 90);
  EXPECT_EQ(rec.LogonSeconds, 32730);
  // 32730 seconds after midnight are 9 hours, 5 minutes and 30 seconds. The seconds are dropped
  // and neither part gets a leading zero.
  EXPECT_EQ(rec.LogonTime, "9:5");
  // The host's 14:40 as 14 * 60 + 40, not the 545 that the file's logon time would give.
  EXPECT_EQ(rec.LogonMinute, 880) << "the minute the reader started with";
  EXPECT_EQ(rec.SfDoorsExtraTime, 5);
  EXPECT_EQ(rec.SfDoorsLine20, "L20");
  EXPECT_EQ(rec.ErrorCorrected, 1);
  EXPECT_EQ(rec.NodeNumber, 3);
  EXPECT_EQ(rec.SfDoorsLine25, 8);
  EXPECT_EQ(rec.FilesToday, 2);
  EXPECT_EQ(rec.DownloadKLimit, 1000);
  EXPECT_EQ(rec.DownloadKToday, 150);
  EXPECT_EQ(rec.UploadKTotal, 500);
  EXPECT_EQ(rec.DownloadKTotal, 1200);
  EXPECT_EQ(rec.HomePhone, "217-555-1212");
  EXPECT_EQ(rec.City, "SPRINGFIELD, IL");
  EXPECT_EQ(rec.TrailingLine, "EXTRA");
  EXPECT_EQ(rec.ScreenDisplay, -1);
  // The file has no line for the date or the number of calls: the date is the host's current one
  // and the count is 1.
  EXPECT_EQ(rec.LastCallDate, "01-15-96");
  EXPECT_EQ(rec.TimesOn, 1);
}

TEST_F(SfDoorsTest, UnchangedCallIsWrittenBackByteForByte) {
  CallerRecord rec = Read("SFDOORS.DAT", kSfDoorsLines, ReadSfDoors);
  ASSERT_TRUE(WriteDropFile(rec, host));
  EXPECT_EQ(TempDir::Read("SFDOORS.DAT"), FileOfLines(kSfDoorsLines));
}

TEST_F(SfDoorsTest, LinesReadAndWrittenBack) {
  const struct {
    const char* name;
    std::vector<std::pair<size_t, std::string>> changes;
    std::vector<std::pair<size_t, std::string>> written;
    const char* rate;
    int16_t ansi;
    const char* logon;
  } cases[] = {
      {"rate 0 is local", {{5, "0"}}, {{5, "0"}}, "LOCAL", -1, "9:5"},
      {"ansi in lower case", {{10, "true"}}, {{10, "true"}}, "2400", -1, "9:5"},
      {"no ansi", {{10, "FALSE"}}, {{10, "FALSE"}}, "2400", 0, "9:5"},
      {"logon at one", {{15, "3600"}}, {{15, "3600"}}, "2400", -1, "1:0"},
      {"not error-correcting", {{21, "FALSE"}}, {{21, "FALSE"}}, "2400", -1, "9:5"},
      {"odd flag", {{21, "YES"}}, {{21, "FALSE"}}, "2400", -1, "9:5"},
      {"lower-case true flag", {{21, "true"}}, {{21, "TRUE"}}, "2400", -1, "9:5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallerRecord rec = Read("SFDOORS.DAT", Changed(kSfDoorsLines, c.changes), ReadSfDoors);
    EXPECT_EQ(rec.BaudRate, c.rate);
    EXPECT_EQ(rec.AnsiGraphics, c.ansi);
    EXPECT_EQ(rec.LogonTime, c.logon);
    EXPECT_EQ(WriteBack(rec), Changed(kSfDoorsLines, c.written));
  }
}

TEST_F(SfDoorsTest, WithoutTrailingLineWrites32Lines) {
  std::vector<std::string> lines = kSfDoorsLines;
  lines.resize(32);
  CallerRecord rec = Read("SFDOORS.DAT", lines, ReadSfDoors);
  rec.MinutesLeftNow = 12;
  EXPECT_EQ(WriteBack(rec), Changed(lines, {{7, "12"}}));
}
}  // namespace
}  // namespace knbox::testing
