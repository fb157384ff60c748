/*
 * Tests the helpers beneath the format readers: finding a port number in a text, settling port and
 * rate, working out the logon minute, and splitting a file into a fixed number of lines. The first
 * three need no file and work on plain texts or a record filled by hand. DropLinesTest writes raw
 * bytes and keeps the record as a member, because ReadDropLines returns the lines but leaves the
 * line end for a later write in the record.
 */
#include "dropfiles/drop_file_lines.h"

#include <gtest/gtest.h>

#include "dropfiles/drop_files.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::testing {
namespace {

// The number may follow COM, a space or nothing, and a colon ends it. COM16: still gives 16, as
// the limit of 15 is applied by TakeComPort; a number with too many digits gives 0 instead of a
// failure.
TEST(PortNumberTest, PortTexts) {
  const std::pair<const char*, int16_t> cases[] = {
      {"COM1:", 1},
      {"COM2", 2},
      {"COM15:", 15},
      {"COM16:", 16},
      {"COM0:", 0},
      {"1", 1},
      {"2:", 2},
      {"LOCAL", 0},
      {"", 0},
      {"COM", 0},
      {"C", 0},
      {"COM 3", 3},
      {"COM99999999999:", 0},
      {"99999999999", 0},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(PortNumberOf(text), port) << "'" << text << "'";
}

TEST(PortNumberTest, OnlyPortsOneToFifteenKeepTheCallRemote) {
  const struct {
    const char* text;
    int16_t port;
    const char* rate;
    int16_t local;
  } cases[] = {
      {"COM1:", 1, "9600", 0},  {"COM15", 15, "9600", 0}, {"COM16:", 0, "LOCAL", 1},
      {"COM0:", 0, "LOCAL", 1}, {"3", 3, "9600", 0},      {"", 0, "LOCAL", 1},
  };
  for (const auto& c : cases) {
    CallerRecord rec;
    rec.ComPortText = c.text;
    // No row expects port 9, so a port that TakeComPort failed to set would show.
    rec.ComPort = 9;
    rec.BaudRate = "9600";
    TakeComPort(rec);
    EXPECT_EQ(rec.ComPort, c.port) << c.text;
    EXPECT_EQ(rec.BaudRate, c.rate) << c.text;
    EXPECT_EQ(rec.LocalMode, c.local) << c.text;
  }
}

// 14:25 is 14 * 60 + 25 = 865, and a one-digit hour works too: 9 * 60 + 5 = 545. An empty time
// gives 0, as this function does not turn to the clock.
TEST(LogonMinuteTest, HoursAndMinutesOfTheLogonTime) {
  const std::pair<const char*, int16_t> cases[] = {
      {"14:25", 865}, {"00:00", 0}, {"23:59", 1439}, {"9:05", 545}, {"", 0}};
  for (const auto& [time, minute] : cases) {
    CallerRecord rec;
    rec.LogonTime = time;
    TakeLogonMinute(rec);
    EXPECT_EQ(rec.LogonMinute, minute) << time;
  }
}

class DropLinesTest : public ::testing::Test {
 protected:
  std::vector<std::string> Read(const std::string& bytes, size_t count, bool trim) {
    TempDir::Write("DROP.TXT", bytes);
    // A fresh record for each file keeps the line end of the previous one out of the next check.
    rec = RecordFor("DROP.TXT");
    return ReadDropLines(rec, host, 99, count, trim);
  }

  TempDir dir;
  FakeHost host;
  CallerRecord rec;
};

// Four lines are asked for each time, so shorter files are filled up with empty lines and longer
// ones are cut. LF is kept for the row whose lines all end in LF alone; CR alone, mixed ends and
// an empty file give CR LF.
TEST_F(DropLinesTest, LineEndsAndWhatIsKeptForTheWriteBack) {
  const struct {
    const char* name;
    // A std::string can hold a NUL byte, but its constructor needs the length of 8 to read past
    // it. The Ctrl-Z literal is split because C would otherwise count as a hex digit of \x1A.
    std::string bytes;
    std::vector<std::string> lines;
    const char* line_end;
  } cases[] = {
      {"CR LF", "A\r\nB\r\nC\r\n", {"A", "B", "C", ""}, "\r\n"},
      {"LF alone", "A\nB\nC\n", {"A", "B", "C", ""}, "\n"},
      {"CR alone", "A\rB\rC\r", {"A", "B", "C", ""}, "\r\n"},
      {"mixed", "A\r\nB\nC\n", {"A", "B", "C", ""}, "\r\n"},
      {"no last line end", "A\r\nB", {"A", "B", "", ""}, "\r\n"},
      {"NUL bytes dropped", std::string("A\0B\r\nC\r\n", 8), {"AB", "C", "", ""}, "\r\n"},
      {"Ctrl-Z ends the file",
       "A\r\nB\r\n\x1A"
       "C\r\n",
       {"A", "B", "", ""},
       "\r\n"},
      {"extra lines ignored", "A\r\nB\r\nC\r\nD\r\nE\r\n", {"A", "B", "C", "D"}, "\r\n"},
      {"empty file", "", {"", "", "", ""}, "\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.bytes, 4, true), c.lines) << c.name;
    EXPECT_EQ(rec.DropLineEnd, c.line_end) << c.name;
  }
}

TEST_F(DropLinesTest, TrimmedOnlyWhenAsked) {
  EXPECT_EQ(Read("  A  \r\n B\r\n", 2, true), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Read("  A  \r\n B\r\n", 2, false), (std::vector<std::string>{"  A  ", " B"}));
}

TEST_F(DropLinesTest, MissingFileIsFileNotFoundAtTheReadersLocation) {
  rec = RecordFor("NOSUCH.TXT");
  try {
    ReadDropLines(rec, host, 120, 3, true);
    FAIL() << "read a missing file";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kFileNotFound);
    EXPECT_EQ(failure.location, 120);
  }
}

}  // namespace
}  // namespace knbox::testing
