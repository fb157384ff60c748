/*
 * Tests USERINFO.DAT, which is read on top of the DOOR.SYS in the same directory: DOOR.SYS is
 * loaded first, then USERINFO.DAT overrides what both supply. On the way back, USERINFO.DAT alone
 * is rewritten. SetUp creates both files, and Read loads them through ReadDropFile and sets the
 * remaining time as if none had passed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dropfiles/drop_files.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::testing {
namespace {

const std::vector<std::string> kUserInfoLines = {
    "JOHN Q DOE", "14400", "L3", "Y",   "Y",   "14:25 extra", "L7",     "45",      "L9",         "11",
    "-12",        "L12",   "13", "L14", "JQD", "N",           "170000", "-180000", "  01/14/95",
};

class UserInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("BBS");
    TempDir::Write("BBS/DOOR.SYS", FileOfLines(DoorSysLines()));
    TempDir::Write("BBS/USERINFO.DAT", FileOfLines(kUserInfoLines));
  }
  CallerRecord Read() {
    CallerRecord rec = RecordFor("BBS\\USERINFO.DAT");
    ReadDropFile(kUserInfoDat, rec, host);
    rec.MinutesLeftNow = rec.MinutesLeft;
    return rec;
  }

  TempDir dir;
  FakeHost host;
};

TEST_F(UserInfoTest, ReadsDoorSysFirstAndLetsUserInfoWin) {
  const CallerRecord rec = Read();
  ASSERT_EQ(host.checks.size(), 2u);
  EXPECT_EQ(host.checks[0], (std::pair<std::string, int>{"BBS\\DOOR.SYS", 30}));
  EXPECT_EQ(host.checks[1], (std::pair<std::string, int>{"BBS\\USERINFO.DAT", 75}));
  EXPECT_EQ(rec.DropFileType, kUserInfoDat);
  // The DOOR.SYS pass must not leave its own type or path behind in the record.
  EXPECT_EQ(rec.DropFilePath, "BBS\\USERINFO.DAT");
  EXPECT_EQ(rec.SavedDropPath, "BBS\\USERINFO.DAT");
  EXPECT_EQ(rec.ComPort, 2) << "from DOOR.SYS";
  EXPECT_EQ(rec.FullName, "JOHN Q DOE");
  EXPECT_EQ(rec.BaudRate, "14400");
  EXPECT_EQ(rec.MinutesLeft, 45);
  EXPECT_EQ(rec.CallInfoLine27, "L3");
  EXPECT_EQ(rec.AnsiNgText, "Y");
  EXPECT_EQ(rec.ErrorCorrected, 1);
  // The whole line is kept for writing back, while LogonTime takes the time alone: 14:25 gives 14
  // * 60 + 25 = 865.
  EXPECT_EQ(rec.LogonTimeText, "14:25 extra");
  EXPECT_EQ(rec.LogonTime, "14:25");
  EXPECT_EQ(rec.LogonMinute, 865);
  EXPECT_EQ(rec.CallInfoLine10, "L7");
  EXPECT_EQ(rec.UserInfoLine9, "L9");
  EXPECT_EQ(rec.UserInfoLine10, 11);
  EXPECT_EQ(rec.UserInfoLine11, -12);
  EXPECT_EQ(rec.UserInfoLine12, "L12");
  EXPECT_EQ(rec.UserInfoLine13, 13);
  EXPECT_EQ(rec.CallInfoLine36, "L14");
  EXPECT_EQ(rec.Alias, "JQD");
  EXPECT_EQ(rec.UserInfoLine16, "N");
  EXPECT_EQ(rec.UserInfoLine17, 170000);
  EXPECT_EQ(rec.UserInfoLine18, -180000);
  EXPECT_EQ(rec.LastScanDate, "01/14/95");
}

TEST_F(UserInfoTest, OnlyUserInfoIsWrittenBack) {
  const struct {
    const char* name;
    int16_t logoff;
    int16_t minutes_left;
    const char* line8;
    const char* line16;
  } cases[] = {
      {"return to the BBS", 0, 45, "45", "N"},
      {"logoff", 1, 30, "30", "Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the files that the previous case rewrote.
    SetUp();
    CallerRecord rec = Read();
    rec.LogoffRequested = c.logoff;
    rec.MinutesLeftNow = c.minutes_left;
    ASSERT_TRUE(WriteDropFile(rec, host));
    std::vector<std::string> expected = kUserInfoLines;
    expected[7] = c.line8;
    expected[15] = c.line16;
    expected[18] = "01/14/95";
    EXPECT_EQ(LinesOfFile(TempDir::Read("BBS/USERINFO.DAT")), expected);
    EXPECT_EQ(TempDir::Read("BBS/DOOR.SYS"), FileOfLines(DoorSysLines()));
  }
}

TEST_F(UserInfoTest, MissingDoorSysStopsTheReadAtItsLocation) {
  std::filesystem::remove("BBS/DOOR.SYS");
  CallerRecord rec = RecordFor("BBS\\USERINFO.DAT");
  try {
    ReadDropFile(kUserInfoDat, rec, host);
    FAIL() << "read without DOOR.SYS";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kFileNotFound);
    // The same number that the host's first check reports for DOOR.SYS, so the failure is placed
    // in that step and not in the USERINFO.DAT read.
    EXPECT_EQ(failure.location, 30);
  }
}

}  // namespace
}  // namespace knbox::testing
