/*
 * Checks how one space-separated GTUSER.BBS line becomes a CallerRecord, and that the program does
 * not alter the file afterwards. Read writes the line to disk, presets the port and node, and
 * passes the record with the fake host to ReadGtUser. The host's clock, 14:40 unless a test moves
 * it, enters into the minutes left, so the expected times depend on it as much as on the line.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/failure_code.h"

namespace knbox::testing {
namespace {

class GtUserTest : public ::testing::Test {
 protected:
  CallerRecord Read(const std::string& line) {
    TempDir::Write("GTUSER.BBS", line + "\r\n");
    CallerRecord rec = RecordFor("GTUSER.BBS");
    // Preset because the line carries no port or node; the reader has to leave these three values
    // alone.
    rec.ComPortText = "COM1";
    rec.ComPort = 1;
    rec.NodeNumber = 2;
    ReadGtUser(rec, host);
    return rec;
  }

  TempDir dir;
  FakeHost host;  // 14:40
};

TEST_F(GtUserTest, ReadsTheFieldsOfTheLine) {
  const CallerRecord rec = Read("A JOHN DOE X 19200,9600 ANSI 01-15-95 60 45 14:30");
  EXPECT_EQ(rec.DropFileType, kGtUserBbs);
  EXPECT_EQ(host.checks.at(0).second, 45);
  EXPECT_EQ(rec.SecurityLevel, 52);
  EXPECT_EQ(rec.FirstName, "JOHN");
  EXPECT_EQ(rec.LastName, "DOE");
  EXPECT_EQ(rec.FullName, "JOHN DOE");
  EXPECT_EQ(rec.LockedRate, "19200");
  EXPECT_EQ(rec.BaudRate, "9600");
  EXPECT_EQ(rec.AnsiGraphics, -1);
  EXPECT_EQ(rec.LastCallDate, "01-15-95");
  EXPECT_EQ(rec.LogonTime, "14:30");
  EXPECT_EQ(rec.LogonMinute, 870);
  // The smaller of 60 and 45 counts, less the ten minutes between the 14:30 logon and 14:40: 45 -
  // 10 = 35.
  EXPECT_EQ(rec.MinutesLeft, 35);
  EXPECT_EQ(rec.ScreenDisplay, -1);
  EXPECT_EQ(rec.ComPortText, "COM1") << "from the configuration";
  EXPECT_EQ(rec.ComPort, 1);
  EXPECT_EQ(rec.NodeNumber, 2);
}

TEST_F(GtUserTest, SecurityLevelOfTheFirstCharacter) {
  // The level is 62 minus the character's place, counted from 0, in the run 0-9, A-Z, a-z: 'A' at
  // 10 gives 52 and 'z' at 61 gives 1. A character outside the run, such as '#', gives 63.
  const std::pair<char, int32_t> cases[] = {{'0', 62}, {'9', 53}, {'A', 52}, {'Z', 27}, {'a', 26}, {'z', 1}, {'#', 63}};
  for (const auto& [c, level] : cases) {
    EXPECT_EQ(Read(std::string(1, c) + " JOHN DOE X 2400 ANSI 01-15-95 60 45 14:30").SecurityLevel, level) << c;
  }
}

TEST_F(GtUserTest, FieldVariants) {
  // A comma splits the rate into locked rate, then connect rate. A semicolon in place of the last
  // name becomes one space after the joining space, hence two after JOHN. From 23:55 to 14:40 is
  // 880 - 1435 + 1440 = 885 minutes, and the result goes negative instead of stopping at zero.
  const struct {
    const char* line;
    const char* full_name;
    const char* rate;
    const char* locked;
    int16_t ansi;
    int16_t minutes;
  } cases[] = {
      {"A JOHN ; X 2400 ANSI 01-15-95 60 45 14:30", "JOHN  ", "2400", "", -1, 35},
      {"A JOHN DOE X LOCAL NONE 01-15-95 60 45 14:30", "JOHN DOE", "LOCAL", "", 0, 35},
      {"A JOHN DOE X 19200,LOCAL ANSI 01-15-95 20 90 14:30", "JOHN DOE", "LOCAL", "19200", -1, 10},
      // Logged on before midnight, read after it.
      {"A JOHN DOE X 2400 ANSI 01-15-95 60 45 23:55", "JOHN DOE", "2400", "", -1, 45 - 885},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CallerRecord rec = Read(c.line);
    EXPECT_EQ(rec.FullName, c.full_name);
    EXPECT_EQ(rec.BaudRate, c.rate);
    EXPECT_EQ(rec.LockedRate, c.locked);
    EXPECT_EQ(rec.AnsiGraphics, c.ansi);
    EXPECT_EQ(rec.MinutesLeft, c.minutes);
  }
}

TEST_F(GtUserTest, AcrossMidnightCountsOn) {
  host.now.hour = 0;
  host.now.minute = 5;
  // Minute 5 less minute 1435 plus a day of 1440 is 10 minutes, so 45 becomes 35.
  EXPECT_EQ(Read("A JOHN DOE X 2400 ANSI 01-15-95 60 45 23:55").MinutesLeft, 35);
}

TEST_F(GtUserTest, LinesThatCannotBeSplit) {
  // A line of blanks is still a line and fails while being split; an empty file has no line to
  // read and gives the other code.
  const std::pair<const char*, int16_t> cases[] = {
      {"A JOHN DOE X 2400 ANSI 01-15-95 60 45", kIllegalFunctionCall},
      {"A JOHN DOE", kIllegalFunctionCall},
      {"   ", kIllegalFunctionCall},
  };
  for (const auto& [line, code] : cases) {
    TempDir::Write("GTUSER.BBS", std::string(line) + "\r\n");
    CallerRecord rec = RecordFor("GTUSER.BBS");
    EXPECT_EQ(FailureCode([&] { ReadGtUser(rec, host); }), code) << "'" << line << "'";
  }
  TempDir::Write("GTUSER.BBS", "");
  CallerRecord rec = RecordFor("GTUSER.BBS");
  EXPECT_EQ(FailureCode([&] { ReadGtUser(rec, host); }), kInputPastEnd) << "empty file";
}

TEST_F(GtUserTest, NothingIsWrittenBack) {
  const std::string line = "A JOHN DOE X 2400 ANSI 01-15-95 60 45 14:30\r\n";
  TempDir::Write("GTUSER.BBS", line);
  CallerRecord rec = RecordFor("GTUSER.BBS");
  ReadGtUser(rec, host);
  rec.MinutesLeftNow = 1;
  rec.LogoffRequested = 1;
  EXPECT_TRUE(WriteDropFile(rec, host));
  EXPECT_EQ(TempDir::Read("GTUSER.BBS"), line);
}

}  // namespace
}  // namespace knbox::testing
