/*
 * Tests the 18-line TRIBBS.SYS text format in both directions: lines become a CallerRecord through
 * ReadTriBbs, and WriteBack turns the record into lines again. Expected output is the input list
 * with a few numbered lines changed, which shows where the writer normalises a value instead of
 * repeating it.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/text_drop_file_test.h"

namespace knbox::testing {
namespace {

const std::vector<std::string> kTriBbsLines = {
    "42",       "JOHN DOE ", "SECRET", "100",  " Y ",   "Y",   "60", "217-555-1212", "SPRINGFIELD, IL",
    "05/12/61", "3",         "2",      "9600", "19200", "L15", "Y",  "THE DICE PIT", "JOE SYSOP",
};

using TriBbsTest = TextDropFileTest;

TEST_F(TriBbsTest, ReadsEveryLineAsItStands) {
  const CallerRecord rec = Read("TRIBBS.SYS", kTriBbsLines, ReadTriBbs);
  EXPECT_EQ(rec.DropFileType, kTriBbsSys);
  EXPECT_EQ(host.checks.at(0).second, 73);
  EXPECT_EQ(rec.UserRecordNo, 42);
  EXPECT_EQ(rec.FullName, "JOHN DOE ");
  EXPECT_EQ(rec.FirstName, "JOHN");
  EXPECT_EQ(rec.Password, "SECRET");
  EXPECT_EQ(rec.SecurityLevel, 100);
  EXPECT_EQ(rec.ExpertMode, "Y");
  EXPECT_EQ(rec.AnsiDetected, -1);
  EXPECT_EQ(rec.MinutesLeft, 60);
  EXPECT_EQ(rec.HomePhone, "217-555-1212");
  EXPECT_EQ(rec.City, "SPRINGFIELD, IL");
  EXPECT_EQ(rec.BirthDate, "05/12/61");
  EXPECT_EQ(rec.NodeNumber, 3);
  EXPECT_EQ(rec.ComPort, 2);
  EXPECT_EQ(rec.BaudRate, "9600");
  EXPECT_EQ(rec.LockedRate, "19200");
  EXPECT_EQ(rec.TriBbsLine15, "L15");
  // An enabled flag is -1 in this format's record, whereas the SFDOORS.DAT and PCBOARD.SYS readers
  // give 1.
  EXPECT_EQ(rec.ErrorCorrected, -1);
  EXPECT_EQ(rec.DropBbsName, "THE DICE PIT");
  EXPECT_EQ(rec.SysopName, "JOE SYSOP");
  EXPECT_EQ(rec.SysopFirstName, "JOE");
  EXPECT_EQ(rec.SysopLastName, "SYSOP");
  EXPECT_EQ(rec.ScreenDisplay, -1);
  // The file has no logon time, so the host's clock supplies it. The last call date below is a
  // fixed 01-01-80, not the host's date.
  EXPECT_EQ(rec.LogonTime, "14:40");
  EXPECT_EQ(rec.TimesOn, 1);
  EXPECT_EQ(rec.LastCallDate, "01-01-80");
}

TEST_F(TriBbsTest, WrittenBack) {
  const struct {
    const char* name;
    std::vector<std::pair<size_t, std::string>> changes;
    std::vector<std::pair<size_t, std::string>> written;
  } cases[] = {
      // Line 5 is trimmed as it is read; line 2 keeps its trailing space.
      {"as read", {}, {{5, "Y"}}},
      {"local rates", {{13, "0"}, {14, "0"}}, {{5, "Y"}, {13, "0"}, {14, "0"}}},
      {"no ansi, not error-correcting", {{6, "N"}, {16, "X"}}, {{5, "Y"}, {6, "N"}, {16, "N"}}},
      {"one-word sysop", {{18, "  JOE  "}}, {{5, "Y"}, {18, "JOE"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = Changed(kTriBbsLines, c.changes);
    CallerRecord rec = Read("TRIBBS.SYS", lines, ReadTriBbs);
    EXPECT_EQ(WriteBack(rec), Changed(lines, c.written));
  }
}

TEST_F(TriBbsTest, LocalRatesAndOneWordSysop) {
  // A single word cannot be split into first and last name, so those two fields keep CONFIG and
  // NAME while SysopName takes JOE.
  CallerRecord rec = Read("TRIBBS.SYS", Changed(kTriBbsLines, {{13, "0"}, {14, "0"}, {18, "JOE"}}), ReadTriBbs);
  EXPECT_EQ(rec.BaudRate, "LOCAL");
  EXPECT_EQ(rec.LockedRate, "LOCAL");
  EXPECT_EQ(rec.SysopName, "JOE");
  EXPECT_EQ(rec.SysopFirstName, "CONFIG");
  EXPECT_EQ(rec.SysopLastName, "NAME");
}

TEST_F(TriBbsTest, TimeLeftIsWrittenBack) {
  CallerRecord rec = Read("TRIBBS.SYS", kTriBbsLines, ReadTriBbs);
  rec.MinutesLeftNow = 33;
  rec.AnsiDetected = 0;
  EXPECT_EQ(WriteBack(rec), Changed(kTriBbsLines, {{5, "Y"}, {6, "N"}, {7, "33"}}));
}
}  // namespace
}  // namespace knbox::testing
