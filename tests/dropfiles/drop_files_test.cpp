// Choosing a drop file's format by its name, the dispatch to each format's
// reader and writer, and every reader given broken files.
#include "dropfiles/drop_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "services/failure.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::testing {
namespace {

// Case is ignored, and the end of the path decides, so a .BAK after a known name gives 0. For
// DORINFO the last 12 characters are searched: "C:\DORINFO\A.B" leaves "\DORINFO\A.B", which
// matches, while "C:\DORINFO1\CALLS.TXT" leaves "O1\CALLS.TXT", which does not.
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

// A line or two is enough in most rows, since missing lines read as empty and the type left in the
// record shows which reader ran. GTUSER.BBS gets all its fields because its reader fails when they
// are cut short.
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
    // This is the return value, not a change on disk: true also covers known formats that are
    // never written back. The file must keep its text in all rows, including those with a type
    // that is no format.
    bool written;
  } cases[] = {{0, false},         {5, true},          {kGtUserBbs, true},
               {kDoor32Sys, true}, {kBbsDevDrp, true}, {kBbsDevDrp + 1, false},
               {-1, false}};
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
      // Reached when nothing was thrown, so a row that expects a failure is reported here.
      EXPECT_EQ(c.failure, 0) << c.name << " " << c.detail << ": read";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.code, c.failure) << c.name << " " << c.detail;
      // The mismatch rows must carry their reader's own location; the overflow row leaves it open.
      if (c.failure == kTypeMismatch) {
        EXPECT_EQ(failure.location, c.code == kDoorSys ? 30 : 32) << c.name;
      }
      EXPECT_EQ(failure.subject, c.name) << c.name;
      // Just the beginning is compared, so the message may go on after the expected words.
      EXPECT_EQ(failure.detail.substr(0, std::string(c.detail).size()), c.detail) << c.name;
    }
  }
}

// Control bytes and 0x7F count as blanks, so tabs and a lone escape name nobody. In "\x1b[2J" the
// visible "[2J" remains, so it passes as a name here and is caught by NameHoldsControlBytes
// instead.
TEST(NamesNoCallerTest, ANameBlankOnceItsControlBytesAreBlanks) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},          {"   ", true},  {"\t\r\x01 \x1b", true}, {"\x7f", true},
      {"John Doe", false}, {" J ", false}, {"\x1b[2J", false},
  };
  for (const auto& [name, none] : cases) EXPECT_EQ(NamesNoCaller(name), none) << "'" << name << "'";
}

// Bytes from 0x80 up are letters in the DOS code pages, as \x81 and \x94 are here, and must not
// count as control bytes. Where char is signed they are negative, so a plain comparison with 0x20
// would reject such names.
TEST(NameHoldsControlBytesTest, AnyOfThemBreaksAName) {
  const std::pair<std::string, bool> cases[] = {
      {"JOHN DOE", false},
      {"J\x81rgen M\x94ller", false},
      {"", false},
      {"[ABC] Ann", false},
      {"JOHN\x01"
       "DOE",
       true},
      {"\x1b[2JJOHN", true},
      {"JOHN\tDOE", true},
      {"JOHN DOE\x7f", true},
  };
  for (const auto& [name, broken] : cases) EXPECT_EQ(NameHoldsControlBytes(name), broken) << "'" << name << "'";
}

// Drop files as a crashed BBS, a full disk or a wrong configuration leave
// them: every reader either reads them or stops with a run-time failure.
struct Format {
  const char* name;
  int16_t code;
  std::string bytes;  // a realistic file
};

std::string SampleText(size_t lines) {
  std::vector<std::string> text;
  for (size_t k = 1; k <= lines; ++k) {
    text.push_back(k % 3 ? std::to_string(k * 7) : "TEXT " + std::to_string(k));
  }
  return FileOfLines(text);
}

// DOOR.SYS gets the realistic lines because its reader refuses text on the number lines that tell
// its format. GTUSER.BBS is one line of fields set apart by spaces.
std::vector<Format> TextFormats() {
  return {
      {"DOOR.SYS", kDoorSys, FileOfLines(DoorSysLines())},
      {"CALLINFO.BBS", kCallInfoBbs, SampleText(36)},
      {"DORINFO1.DEF", kDorInfoDef, SampleText(13)},
      {"SFDOORS.DAT", kSfDoorsDat, SampleText(33)},
      {"TRIBBS.SYS", kTriBbsSys, SampleText(18)},
      {"GTUSER.BBS", kGtUserBbs, "A JOHN DOE X 19200,9600 ANSI 01-15-95 60 45 14:30\r\n"},
  };
}

// 37 is odd, so b * 37 meets each byte value once per round, and the 1024 bytes are the same on
// every run. Ctrl-Z comes up at b = 146 in the first round (146 * 37 = 5402, low byte 0x1A), so a
// reader that stops at Ctrl-Z sees just the 146 bytes before it.
std::string Garbage() {
  std::string bytes;
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>((b * 37 + round) & 0xFF);
  }
  return bytes;
}

class BrokenFilesTest : public ::testing::Test {
 protected:
  // Reads the file as the drop file of code; 0 when it read, else the code
  // of the failure. Anything else thrown fails the test.
  int16_t ReadAs(const std::string& name, int16_t code, const std::string& bytes) {
    std::string file = name;
    // The file is created with forward slashes while the record keeps the DOS path, so the readers
    // also have to cope with backslashes.
    for (char& ch : file) {
      if (ch == '\\') ch = '/';
    }
    TempDir::Write(file, bytes);
    CallerRecord rec = RecordFor(name);
    try {
      ReadDropFile(code, rec, host);
    } catch (const RuntimeFailure& failure) {
      return failure.code;
    } catch (const ProgramEnd&) {
      // ProgramEnd is the stop for a PCBOARD.SYS that is too short, not a run-time failure, so it
      // gets a value of its own.
      return -1;
    }
    // A failed read returns earlier and leaves the record of a previous call here, so check the
    // result before looking at it.
    last = rec;
    return 0;
  }

  TempDir dir;
  FakeHost host;
  CallerRecord last;
};

TEST_F(BrokenFilesTest, TextFilesTruncatedAtEveryLength) {
  for (const Format& f : TextFormats()) {
    // Both ends are included: 0 is an empty file and the last round is the whole one.
    for (size_t length = 0; length <= f.bytes.size(); ++length) {
      const int16_t result = ReadAs(f.name, f.code, f.bytes.substr(0, length));
      // A cut can leave GTUSER.BBS with too few spaces to split at, or with no line at all. The
      // other formats must read at any length.
      const bool gt_user_failure = f.code == kGtUserBbs && (result == kIllegalFunctionCall || result == kInputPastEnd);
      const bool expected = result == 0 || gt_user_failure;
      EXPECT_TRUE(expected) << f.name << " cut at " << length << ": failure " << result;
    }
  }
}

TEST_F(BrokenFilesTest, GarbageAndOddFiles) {
  // The 200000 sevens are plain text to a format whose first line is text, and far too large a
  // number to one that starts with a number, so both outcomes are accepted below.
  const std::pair<const char*, std::string> files[] = {
      {"garbage", Garbage()},
      {"all NUL bytes", std::string(500, '\0')},
      {"only line ends", std::string(100, '\r')},
      {"only Ctrl-Z", "\x1A"},
      {"one very long line", std::string(200000, '7') + "\r\n"},
  };
  for (const Format& f : TextFormats()) {
    for (const auto& [what, bytes] : files) {
      const int16_t result = ReadAs(f.name, f.code, bytes);
      // Numbers too long for their fields overflow; GTUSER.BBS needs its
      // spaces; DOOR.SYS wants numbers where it has them.
      const bool expected = result == 0 || result == kOverflow || (f.code == kDoorSys && result == kTypeMismatch) ||
                            (f.code == kGtUserBbs && result == kIllegalFunctionCall) ||
                            (f.code == kGtUserBbs && result == kInputPastEnd);
      EXPECT_TRUE(expected) << f.name << ", " << what << ": failure " << result;
    }
  }
}

TEST_F(BrokenFilesTest, NulBytesAreNoText) {
  // The NUL bytes are dropped, so this reads like an empty file: no port text means port 0 and a
  // rate of LOCAL. The assertion is fatal because last is not filled by a failed read.
  ASSERT_EQ(ReadAs("DOOR.SYS", kDoorSys, std::string(500, '\0')), 0);
  EXPECT_EQ(last.ComPortText, "");
  EXPECT_EQ(last.BaudRate, "LOCAL");
  EXPECT_EQ(last.FullName, "");
}

TEST_F(BrokenFilesTest, PcboardSysTruncatedAtEveryLength) {
  std::filesystem::create_directory("PCB");
  // The reader needs the caller's user record as well, so PCBOARD.DAT, which names the user file,
  // and that file itself are in place before the first cut.
  TempDir::Write("PCB/PCBOARD.DAT", FileOfLines(PcboardDatLines("PCB\\USERS", "PCB\\CALLER")));
  TempDir::Write("PCB/USERS", UserFileBytes());
  const std::string full = PcboardSysBytes();
  for (size_t length = 0; length <= full.size(); ++length) {
    const int16_t result = ReadAs("PCB\\PCBOARD.SYS", kPcboardSys, full.substr(0, length));
    // Without the connect rate the program ends; without the record number
    // the user record cannot be read.
    const int16_t expected = length <= 18 ? -1 : length < 24 ? kBadRecordNumber : 0;
    EXPECT_EQ(result, expected) << "cut at " << length;
  }
}

TEST_F(BrokenFilesTest, UsersSysTruncatedAtEveryLength) {
  std::filesystem::create_directory("PCB");
  // The companion files stay whole throughout, so any failure comes from the cut in USERS.SYS.
  TempDir::Write("PCB/PCBOARD.SYS", PcboardSysBytes());
  TempDir::Write("PCB/PCBOARD.DAT", FileOfLines(PcboardDatLines("PCB\\USERS", "PCB\\CALLER")));
  TempDir::Write("PCB/USERS", UserFileBytes());
  const std::string full = UsersSysBytes(1500);
  for (size_t length = 0; length <= full.size(); ++length) {
    EXPECT_EQ(ReadAs("PCB\\USERS.SYS", kUsersSys, full.substr(0, length)), 0) << "cut at " << length;
    // A cut file may lack the alias, so its text is checked for the whole file alone; shorter ones
    // just have to read.
    if (length == full.size()) {
      EXPECT_EQ(last.Alias, "DICEMAN");
    }
  }
}

}  // namespace
}  // namespace knbox::testing
