/*
 * Reads DOOR32.SYS files through ReadDropFile and compares the resulting CallerRecord with the
 * lines that went in. The Read helper puts the lines on disk first, because the reader opens the
 * path held in the record; the missing-file test leaves that step out on purpose. The shared
 * FakeHost logs the path and location of each file check and supplies the clock behind the default
 * logon time. Bad numbers and missing files surface as a RuntimeFailure, while a write-back must
 * report success and leave the bytes alone.
 */
#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "services/failure.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/failure_code.h"

namespace knbox::testing {
namespace {

// As a telnet BBS writes it for a caller on socket 7.
const std::vector<std::string> kTelnetLines = {
    "2", "7", "38400", "Synchronet BBS 3.19", "12", "John Doe", "Johnny", "50", "45", "1", "3",
};

class Door32SysTest : public ::testing::Test {
 protected:
  CallerRecord Read(const std::vector<std::string>& lines, const std::string& line_end = "\r\n") {
    TempDir::Write("DOOR32.SYS", FileOfLines(lines, line_end));
    CallerRecord rec = RecordFor("DOOR32.SYS");
    ReadDropFile(kDoor32Sys, rec, host);
    return rec;
  }
  // The line number counts from 1, so With(10, "0") changes lines[9]. It must lie between 1 and
  // 11, or the index leaves the vector.
  static std::vector<std::string> With(size_t line, const std::string& text) {
    std::vector<std::string> lines = kTelnetLines;
    lines[line - 1] = text;
    return lines;
  }

  TempDir dir;
  FakeHost host;
};

TEST_F(Door32SysTest, ReadsEveryLine) {
  const CallerRecord rec = Read(kTelnetLines);
  EXPECT_EQ(rec.DropFileType, kDoor32Sys);
  ASSERT_EQ(host.checks.size(), 1u);
  // 32 is the location this reader hands to the host, and the one a missing file's failure
  // carries.
  EXPECT_EQ(host.checks[0], (std::pair<std::string, int>{"DOOR32.SYS", 32}));
  EXPECT_EQ(rec.Door32CommType, 2);
  EXPECT_EQ(rec.Door32CommHandle, 7);
  EXPECT_EQ(rec.BaudRate, "38400");
  EXPECT_EQ(rec.LockedRate, "38400");
  // The port does not come from the handle: handles 4, 7, 9 and -1 in the comm type cases all give
  // port 1.
  EXPECT_EQ(rec.ComPort, 1);
  EXPECT_EQ(rec.DropBbsName, "Synchronet BBS 3.19");
  EXPECT_EQ(rec.UserRecordNo, 12);
  EXPECT_EQ(rec.FullName, "John Doe");
  EXPECT_EQ(rec.Alias, "Johnny");
  EXPECT_EQ(rec.SecurityLevel, 50);
  EXPECT_EQ(rec.MinutesLeft, 45);
  EXPECT_EQ(rec.GraphicsText, "1");
  EXPECT_EQ(rec.NodeNumber, 3);
}

TEST_F(Door32SysTest, GivesWhatTheFormatLacksTheUsualDefaults) {
  const CallerRecord rec = Read(kTelnetLines);
  EXPECT_EQ(rec.LogonTime, "14:40");
  // The file holds no logon time, so the host's clock supplies 14:40, which is 880 minutes after
  // midnight.
  EXPECT_EQ(rec.LogonMinute, 14 * 60 + 40);
  EXPECT_EQ(rec.TimesOn, 1);
  EXPECT_EQ(rec.ScreenDisplay, -1);
  EXPECT_EQ(rec.LastCallDate, "01-01-80");
}

// Comm type 0 makes the call local, with port 0 and a BaudRate of LOCAL. A handle of -1 is kept as
// it stands and does not make a line local, and spaces around either number are ignored.
TEST_F(Door32SysTest, CommTypeDecidesBetweenALocalCallAndALine) {
  const struct {
    const char* comm_type;
    const char* handle;
    int16_t type;
    int32_t handle_value;
    int16_t port;
    const char* rate;
  } cases[] = {
      {"0", "0", 0, 0, 0, "LOCAL"},   {"1", "4", 1, 4, 1, "38400"},     {"2", "7", 2, 7, 1, "38400"},
      {"2", "-1", 2, -1, 1, "38400"}, {" 2 ", " 9 ", 2, 9, 1, "38400"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = With(1, c.comm_type);
    lines[1] = c.handle;
    const CallerRecord rec = Read(lines);
    EXPECT_EQ(rec.Door32CommType, c.type) << "comm type " << c.comm_type;
    EXPECT_EQ(rec.Door32CommHandle, c.handle_value) << "comm type " << c.comm_type;
    EXPECT_EQ(rec.ComPort, c.port) << "comm type " << c.comm_type;
    EXPECT_EQ(rec.BaudRate, c.rate) << "comm type " << c.comm_type;
    EXPECT_EQ(rec.LockedRate, "38400") << "comm type " << c.comm_type << ": line 3 as written";
  }
}

TEST_F(Door32SysTest, EveryEmulationButAsciiIsAnsi) {
  const struct {
    const char* emulation;
    int16_t ansi;
  } cases[] = {{"0", 0}, {"1", -1}, {"2", -1}, {"3", -1}, {"4", -1}, {"", 0}};
  for (const auto& c : cases) {
    const CallerRecord rec = Read(With(10, c.emulation));
    EXPECT_EQ(rec.AnsiGraphics, c.ansi) << "emulation '" << c.emulation << "'";
    EXPECT_EQ(rec.AnsiDetected, c.ansi) << "emulation '" << c.emulation << "'";
  }
}

TEST_F(Door32SysTest, AnEmptyRealNameGivesTheAlias) {
  EXPECT_EQ(Read(With(6, "")).FullName, "Johnny");
  EXPECT_EQ(Read(With(6, "  ")).FullName, "Johnny") << "a blank line is trimmed to nothing";
}

TEST_F(Door32SysTest, ShortAndUnusualFilesRead) {
  const std::vector<std::string> three = {"2", "7", "19200"};
  const CallerRecord short_file = Read(three);
  EXPECT_EQ(short_file.BaudRate, "19200");
  EXPECT_EQ(short_file.NodeNumber, 0);
  EXPECT_EQ(short_file.FullName, "");
  // Linux BBSes end their lines with LF alone.
  const CallerRecord lf_file = Read(kTelnetLines, "\n");
  EXPECT_EQ(lf_file.Door32CommHandle, 7);
  EXPECT_EQ(lf_file.FullName, "John Doe");
  EXPECT_EQ(lf_file.NodeNumber, 3);
}

TEST_F(Door32SysTest, NumbersTooLargeForTheirFieldsAreOverflow) {
  const struct {
    size_t line;
    const char* text;
  } cases[] = {{1, "40000"}, {5, "70000"}, {8, "99999999999"}, {9, "40000"}, {11, "40000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FailureCode([&] { Read(With(c.line, c.text)); }), kOverflow) << "line " << c.line << " " << c.text;
  }
}

TEST_F(Door32SysTest, AMissingFileIsFileNotFoundAtItsLocation) {
  CallerRecord rec = RecordFor("DOOR32.SYS");
  try {
    ReadDropFile(kDoor32Sys, rec, host);
    // FAIL returns from the test, so a read that throws nothing is reported here and never reaches
    // the checks below.
    FAIL() << "read a missing file";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kFileNotFound);
    EXPECT_EQ(failure.location, 32);
  }
}

TEST_F(Door32SysTest, NothingIsWrittenBack) {
  const std::string bytes = FileOfLines(kTelnetLines);
  CallerRecord rec = Read(kTelnetLines);
  rec.MinutesLeftNow = 5;
  rec.SecurityLevel = 99;
  EXPECT_TRUE(WriteDropFile(rec, host)) << "a read-only format is no write failure";
  EXPECT_EQ(TempDir::Read("DOOR32.SYS"), bytes);
}

}  // namespace
}  // namespace knbox::testing
