#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "services/failure.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::testing {
namespace {

TEST(SelectDropFileTest, ByTheEndOfThePath) {
  const std::pair<const char*, int16_t> cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", kPcboardSys},
      {"C:\\PCB\\USERS.SYS", kUsersSys},
      {"c:\\bbs\\door.sys", kDoorSys},
      {"DOOR.SYS", kDoorSys},
      {"C:\\BBS\\CALLINFO.BBS", kCallInfoBbs},
      {"C:\\BBS\\DORINFO1.DEF", kDorInfoDef},
      {"C:\\BBS\\DORINFO.DEF", kDorInfoDef},
      {"C:\\BBS\\DORINFOA.DEF", kDorInfoDef},
      {"C:\\BBS\\SFDOORS.DAT", kSfDoorsDat},
      {"C:\\BBS\\USERINFO.DAT", kUserInfoDat},
      {"C:\\GT\\GTUSER.BBS", kGtUserBbs},
      {"C:\\TRI\\TRIBBS.SYS", kTriBbsSys},
      {"/bbs/node1/door32.sys", kDoor32Sys},
      {"DOOR32.SYS", kDoor32Sys},
      {"DOOR32.SYS.BAK", 0},
      // Earlier tests win: a DOOR.SYS in a DORINFO folder is a DOOR.SYS.
      {"C:\\DORINFO\\DOOR.SYS", kDoorSys},
      // Only the last 12 characters count for DORINFO.
      {"C:\\DORINFO\\A.B", kDorInfoDef},
      {"C:\\DORINFO1\\CALLS.TXT", 0},
      {"C:\\PCB\\PCBOARD.SYS.BAK", 0},
      {"C:\\BBS\\CHAIN.TXT", 0},
      {"", 0},
  };
  for (const auto& [path, code] : cases) EXPECT_EQ(SelectDropFile(path), code) << path;
}

class DispatchTest : public ::testing::Test {
 protected:
  TempDir dir;
  FakeHost host;
};

TEST_F(DispatchTest, ReadDropFileRunsTheReaderOfTheCode) {
  const struct {
    int16_t code;
    const char* name;
    std::string bytes;
  } cases[] = {
      {kDoorSys, "DOOR.SYS", "COM1:\r\n2400\r\n"},
      {kCallInfoBbs, "CALLINFO.BBS", "JOHN DOE\r\n"},
      {kDorInfoDef, "DORINFO1.DEF", "BBS\r\n"},
      {kSfDoorsDat, "SFDOORS.DAT", "1\r\n"},
      {kTriBbsSys, "TRIBBS.SYS", "1\r\n"},
      {kGtUserBbs, "GTUSER.BBS", "A J D X 2400 ANSI 01-01-96 60 45 14:30\r\n"},
  };
  for (const auto& c : cases) {
    TempDir::Write(c.name, c.bytes);
    CallerRecord rec = RecordFor(c.name);
    ReadDropFile(c.code, rec, host);
    EXPECT_EQ(rec.DropFileType, c.code) << c.name;
  }
}

TEST_F(DispatchTest, WriteDropFileByType) {
  const struct {
    int16_t type;
    bool written;
  } cases[] = {{0, false}, {5, true}, {kGtUserBbs, true}, {kDoor32Sys, true}, {12, false}, {-1, false}};
  for (const auto& c : cases) {
    TempDir::Write("DROP.TXT", "AS THE BBS WROTE IT\r\n");
    CallerRecord rec = RecordFor("DROP.TXT");
    rec.DropFileType = c.type;
    EXPECT_EQ(WriteDropFile(rec, host), c.written) << "type " << c.type;
    EXPECT_EQ(TempDir::Read("DROP.TXT"), "AS THE BBS WROTE IT\r\n") << "type " << c.type;
  }
}

// One format's file under the other's name is told by a number line that
// holds text; text past the lines that tell (line 46 here) is read as 0.
TEST_F(DispatchTest, AFileOfAnotherFormatIsRefusedByItsNumberLines) {
  std::vector<std::string> odd_door_sys = DoorSysLines();
  odd_door_sys[45] = "UNLIMITED";
  const struct {
    const char* name;
    int16_t code;
    std::vector<std::string> lines;
    int failure;  // 0: read
    const char* detail;
  } cases[] = {
      {"DOOR32.SYS", kDoor32Sys, DoorSysLines(), kTypeMismatch, "line 1 holds text where a number belongs"},
      {"DOOR.SYS",
       kDoorSys,
       {"2", "7", "38400", "Synchronet BBS 3.19", "12", "John Doe", "Johnny", "50", "45", "1", "3"},
       kTypeMismatch,
       "line 4 holds text where a number belongs"},
      {"DOOR.SYS", kDoorSys, odd_door_sys, 0, ""},
      {"DOOR.SYS", kDoorSys, {"COM1:", "9600", "8", "40000"}, kOverflow, "line 4 holds a number too large for it"},
      {"DOOR.SYS",
       kDoorSys,
       {"COM1:", "9600", "-8", "+1", "19200", "Y", "N", "Y", "Y", "Jo", "X", "1", "2", "P", " .5"},
       0,
       ""},
  };
  for (const auto& c : cases) {
    TempDir::Write(c.name, FileOfLines(c.lines));
    CallerRecord rec = RecordFor(c.name);
    try {
      ReadDropFile(c.code, rec, host);
      EXPECT_EQ(c.failure, 0) << c.name << " " << c.detail << ": read";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.code, c.failure) << c.name << " " << c.detail;
      if (c.failure == kTypeMismatch) {
        EXPECT_EQ(failure.location, c.code == kDoorSys ? 30 : 32) << c.name;
      }
      EXPECT_EQ(failure.subject, c.name) << c.name;
      EXPECT_EQ(failure.detail.substr(0, std::string(c.detail).size()), c.detail) << c.name;
    }
  }
}

TEST(NamesNoCallerTest, ANameBlankOnceItsControlBytesAreBlanks) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},          {"   ", true},  {"\t\r\x01 \x1b", true}, {"\x7f", true},
      {"John Doe", false}, {" J ", false}, {"\x1b[2J", false},
  };
  for (const auto& [name, none] : cases) EXPECT_EQ(NamesNoCaller(name), none) << "'" << name << "'";
}

}  // namespace
}  // namespace knbox::testing
