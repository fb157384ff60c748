/*
 * Takes DORINFO files through ReadDorInfo and back out through WriteDropFile, comparing fields
 * after the read and bytes or lines after the write. Read also sets MinutesLeftNow and LocalMode,
 * which ReadDorInfo leaves to the program's start-up, so the write-back tests go through it first.
 * The file name counts as well as the contents, because the node number is taken from it.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/failure_code.h"

namespace knbox::testing {
namespace {

// Twelve lines belong to the format and the thirteenth is a trailing extra. The space before 100
// and 45 matters: the writer puts one in the sign place of a number that is not negative, and the
// byte comparison relies on it.
const std::vector<std::string> kDorInfoLines = {
    "THE DICE PIT BBS", "JOE", "SYSOP", "COM2", "2400 BAUD,N,8,1", "0", "JOHN", "DOE",
    "SPRINGFIELD, IL",  "1",   " 100",  " 45",  "EXTRA",
};

class DorInfoTest : public ::testing::Test {
 protected:
  CallerRecord Read(const std::vector<std::string>& lines, const std::string& name = "DORINFO1.DEF",
                    const std::string& end = "\r\n") {
    TempDir::Write(name, FileOfLines(lines, end));
    CallerRecord rec = RecordFor(name);
    ReadDorInfo(rec, host);
    rec.MinutesLeftNow = rec.MinutesLeft;
    // The start-up makes the call local exactly when the rate says so.
    rec.LocalMode = rec.BaudRate == "LOCAL" ? 1 : 0;
    return rec;
  }
  static std::vector<std::string> Changed(std::vector<std::pair<size_t, std::string>> changes, size_t count = 13) {
    std::vector<std::string> lines = kDorInfoLines;
    for (auto& [line, text] : changes) lines[line - 1] = text;
    // A count of 12 drops just the trailing line, since the changes above are made on all
    // thirteen.
    lines.resize(count);
    return lines;
  }

  TempDir dir;
  FakeHost host;
};

TEST_F(DorInfoTest, ReadsTheCallerAndSuppliesWhatTheFormatLacks) {
  const CallerRecord rec = Read(kDorInfoLines);
  EXPECT_EQ(rec.DropFileType, kDorInfoDef);
  EXPECT_EQ(host.checks.at(0).second, 40);
  EXPECT_EQ(rec.DropBbsName, "THE DICE PIT BBS");
  EXPECT_EQ(rec.DorInfoSysopFirst, "JOE");
  EXPECT_EQ(rec.DorInfoSysopLast, "SYSOP");
  EXPECT_EQ(rec.ComPort, 2);
  // The rate is the part of "2400 BAUD,N,8,1" before the first space, and both rate fields receive
  // it.
  EXPECT_EQ(rec.BaudRate, "2400");
  EXPECT_EQ(rec.LockedRate, "2400");
  EXPECT_EQ(rec.RecordLockingText, "0");
  EXPECT_EQ(rec.FullName, "JOHN DOE");
  EXPECT_EQ(rec.LastName, "DOE");
  EXPECT_EQ(rec.City, "SPRINGFIELD, IL");
  EXPECT_EQ(rec.AnsiGraphics, -1);
  EXPECT_EQ(rec.SecurityLevel, 100);
  EXPECT_EQ(rec.MinutesLeft, 45);
  EXPECT_EQ(rec.TrailingLine, "EXTRA");
  // No line holds the node; the 1 comes from DORINFO1.DEF.
  EXPECT_EQ(rec.NodeNumber, 1);
  EXPECT_EQ(rec.ScreenDisplay, -1);
  EXPECT_EQ(rec.LogonTime, "14:40");
  EXPECT_EQ(rec.LogonMinute, 880);
  EXPECT_EQ(rec.TimesOn, 1);
  EXPECT_EQ(rec.LastCallDate, "01-01-80");
}

TEST_F(DorInfoTest, UnchangedCallIsWrittenBackByteForByte) {
  CallerRecord rec = Read(kDorInfoLines);
  ASSERT_TRUE(WriteDropFile(rec, host));
  EXPECT_EQ(TempDir::Read("DORINFO1.DEF"), FileOfLines(kDorInfoLines));
}

TEST_F(DorInfoTest, WrittenBackWithTheSignPlaceBeforeLevelAndMinutes) {
  CallerRecord rec = Read(kDorInfoLines);
  rec.MinutesLeftNow = 7;
  rec.SecurityLevel = -3;
  ASSERT_TRUE(WriteDropFile(rec, host));
  // The minus of -3 takes the sign place itself, while 7 gets a space there.
  EXPECT_EQ(LinesOfFile(TempDir::Read("DORINFO1.DEF")), Changed({{11, "-3"}, {12, " 7"}}));
}

// A digit after DORINFO is the node number; a letter or nothing in that place gives node 1.
TEST_F(DorInfoTest, NodeComesFromTheFileName) {
  const std::pair<const char*, int16_t> cases[] = {
      {"DORINFO1.DEF", 1}, {"DORINFO3.DEF", 3}, {"DORINFOA.DEF", 1}, {"DORINFO.DEF", 1}};
  for (const auto& [name, node] : cases) {
    EXPECT_EQ(Read(kDorInfoLines, name).NodeNumber, node) << name;
  }
}

TEST_F(DorInfoTest, PortRateAndGraphicsLines) {
  const struct {
    const char* name;
    std::vector<std::pair<size_t, std::string>> changes;
    int16_t port;
    const char* rate;
    int16_t graphics;
    const char* written_port;
  } cases[] = {
      {"remote", {}, 2, "2400", -1, "COM2"},
      {"port 0 is local", {{4, "COM0"}}, 0, "LOCAL", -1, "COM0"},
      {"bare port number", {{4, "3"}}, 3, "2400", -1, "3"},
      {"rate without a space", {{5, "9600"}}, 2, "", -1, "COM2"},
      {"graphics 0", {{10, "0"}}, 2, "2400", 0, "COM2"},
      {"graphics 2", {{10, "2"}}, 2, "2400", -1, "COM2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallerRecord rec = Read(Changed(c.changes));
    EXPECT_EQ(rec.ComPort, c.port);
    // A line of 9600 with no space after it yields an empty rate. That is not LOCAL, so the call
    // keeps port 2.
    EXPECT_EQ(rec.BaudRate, c.rate);
    // Port 0 turns both rates to LOCAL, unlike a local DOOR32.SYS call, whose LockedRate stays as
    // read.
    EXPECT_EQ(rec.LockedRate, c.rate);
    EXPECT_EQ(rec.AnsiGraphics, c.graphics);
    ASSERT_TRUE(WriteDropFile(rec, host));
    const std::vector<std::string> written = LinesOfFile(TempDir::Read("DORINFO1.DEF"));
    EXPECT_EQ(written.at(3), c.written_port);
    EXPECT_EQ(written.at(4), Changed(c.changes).at(4)) << "line 5 as read";
  }
}

TEST_F(DorInfoTest, TrailingLineIsWrittenOnlyWhenThere) {
  // With no thirteenth line read, the write-back must stop after twelve and not add an empty one.
  CallerRecord rec = Read(Changed({}, 12));
  ASSERT_TRUE(WriteDropFile(rec, host));
  EXPECT_EQ(TempDir::Read("DORINFO1.DEF"), FileOfLines(Changed({}, 12)));
}

TEST_F(DorInfoTest, LfOnlyFileReadsLineByLine) {
  CallerRecord rec = Read(kDorInfoLines, "DORINFO1.DEF", "\n");
  EXPECT_EQ(rec.FullName, "JOHN DOE");
  EXPECT_EQ(rec.MinutesLeft, 45);
  ASSERT_TRUE(WriteDropFile(rec, host));
  EXPECT_EQ(TempDir::Read("DORINFO1.DEF"), FileOfLines(kDorInfoLines, "\n"));
}

TEST_F(DorInfoTest, MinutesOutOfRangeAreOverflow) {
  // 40000 is above the 16-bit limit of 32767.
  TempDir::Write("DORINFO1.DEF", FileOfLines(Changed({{12, "40000"}})));
  CallerRecord rec = RecordFor("DORINFO1.DEF");
  EXPECT_EQ(FailureCode([&] { ReadDorInfo(rec, host); }), kOverflow);
}

}  // namespace
}  // namespace knbox::testing
