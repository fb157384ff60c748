// Drop files as a crashed BBS, a full disk or a wrong configuration leave
// them: every reader either reads them or stops with a run-time failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "dropfiles/drop_files.h"
#include "services/failure.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::testing {
namespace {

struct Format {
  const char* name;
  int16_t code;
  std::string bytes;  // a realistic file
};

// Lines whose number divides by three hold text and the others hold a number, so the start reads
// "7", "14", "TEXT 3", "28". The pattern ignores what a format expects on a line, so a reader
// meets text in numeric places and numbers in text places.
std::string SampleText(size_t lines) {
  std::vector<std::string> text;
  for (size_t k = 1; k <= lines; ++k) {
    text.push_back(k % 3 ? std::to_string(k * 7) : "TEXT " + std::to_string(k));
  }
  return FileOfLines(text);
}

// DOOR.SYS gets the shared realistic lines instead of the sample pattern, because its reader
// reports a type mismatch for text where a number belongs. GTUSER.BBS is a single line of fields
// parted by spaces, so most cuts fall inside that one line.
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

// 37 is odd, so b * 37 passes through all 256 byte values once per round, in scattered order: 0,
// 37, 74 and so on. The round shifts the start by one, which gives 1024 bytes that include NUL,
// CR, LF and Ctrl-Z.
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
    // Only the path for writing gets forward slashes. The record keeps the name with its
    // backslashes, as in PCB\PCBOARD.SYS, so the reader has to cope with that form itself.
    std::string file = name;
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
      return -1;
    }
    // Reached only after a successful read. After a failure last still holds the record of an
    // earlier read, so check the result before looking at it.
    last = rec;
    return 0;
  }

  TempDir dir;
  FakeHost host;
  CallerRecord last;
};

TEST_F(BrokenFilesTest, TextFilesTruncatedAtEveryLength) {
  for (const Format& f : TextFormats()) {
    for (size_t length = 0; length <= f.bytes.size(); ++length) {
      const int16_t result = ReadAs(f.name, f.code, f.bytes.substr(0, length));
      const bool gt_user_failure = f.code == kGtUserBbs && (result == kIllegalFunctionCall || result == kInputPastEnd);
      const bool expected = result == 0 || gt_user_failure;
      EXPECT_TRUE(expected) << f.name << " cut at " << length << ": failure " << result;
    }
  }
}

TEST_F(BrokenFilesTest, GarbageAndOddFiles) {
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

// Without the stripping, 500 NUL bytes would come back as one long port name. Here the port text
// is empty, and a call without a port counts as local.
TEST_F(BrokenFilesTest, NulBytesAreNoText) {
  ASSERT_EQ(ReadAs("DOOR.SYS", kDoorSys, std::string(500, '\0')), 0);
  EXPECT_EQ(last.ComPortText, "");
  EXPECT_EQ(last.BaudRate, "LOCAL");
  EXPECT_EQ(last.FullName, "");
}

TEST_F(BrokenFilesTest, PcboardSysTruncatedAtEveryLength) {
  std::filesystem::create_directory("PCB");
  TempDir::Write("PCB/PCBOARD.DAT", FileOfLines(PcboardDatLines("PCB\\USERS", "PCB\\CALLER")));
  TempDir::Write("PCB/USERS", UserFileBytes());
  const std::string full = PcboardSysBytes();
  // The other two files are written once before the loop, as ReadAs replaces only PCBOARD.SYS.
  // Cuts of 0 to 18 bytes end the program, 19 to 23 give the bad record number, and from 24 on the
  // file reads.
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
  TempDir::Write("PCB/PCBOARD.SYS", PcboardSysBytes());
  TempDir::Write("PCB/PCBOARD.DAT", FileOfLines(PcboardDatLines("PCB\\USERS", "PCB\\CALLER")));
  TempDir::Write("PCB/USERS", UserFileBytes());
  const std::string full = UsersSysBytes(1500);
  for (size_t length = 0; length <= full.size(); ++length) {
    EXPECT_EQ(ReadAs("PCB\\USERS.SYS", kUsersSys, full.substr(0, length)), 0) << "cut at " << length;
    if (length == full.size()) {
      EXPECT_EQ(last.Alias, "DICEMAN");
    }
  }
}

}  // namespace
}  // namespace knbox::testing
