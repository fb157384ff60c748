/*
 * Writes small BBSDEV.DRP files, has the reader turn them into a caller record, and checks the
 * fields, the refusals and that the file stays untouched. The fixture's lines form a valid file,
 * and a case replaces single lines by number before the text is joined and read through
 * ReadDropFile. The fake host supplies a fixed clock, which the minutes left depend on, and
 * records the check made for the file. Refusals arrive as thrown RuntimeFailure objects, which a
 * helper catches so that their code, location and text can be compared.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "dropfiles/drop_files.h"
#include "services/failure.h"
#include "services/file_descriptor.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::testing {
namespace {

class BbsDevDrpTest : public ::testing::Test {
 protected:
  // The file must be written before the read, under the same name that RecordFor puts in the
  // record. A RuntimeFailure from the reader passes through to the caller, so tests of bad files
  // go through FailureOf.
  CallerRecord ReadBytes(const std::string& bytes) {
    TempDir::Write("BBSDEV.DRP", bytes);
    CallerRecord rec = RecordFor("BBSDEV.DRP");
    ReadDropFile(kBbsDevDrp, rec, host);
    return rec;
  }
  CallerRecord Read(const std::vector<std::string>& lines, const std::string& line_end = "\r\n") {
    return ReadBytes(FileOfLines(lines, line_end));
  }
  // BBSDEV.DRP's lines with the changes: line number, then its text.
  static std::vector<std::string> With(const std::vector<std::pair<size_t, std::string>>& changes) {
    std::vector<std::string> lines = BbsDevLines();
    // Line numbers start at 1, as in the failure texts, while the vector starts at 0. There is no
    // range check: a number must lie between 1 and the count of lines in the fixture.
    for (const auto& [line, text] : changes) lines[line - 1] = text;
    return lines;
  }
  // The failure reading lines gives, or a failure with code 0.
  RuntimeFailure FailureOf(const std::string& bytes) {
    try {
      ReadBytes(bytes);
    } catch (const RuntimeFailure& failure) {
      return failure;
    }
    // Reached only when the read succeeded. Code 0 differs from every code the refusal cases
    // expect, so a bad file that is accepted fails its comparison instead of passing unnoticed.
    return RuntimeFailure{0};
  }

  // No test names this member, since Write and Read are static; it is held for its lifetime. Each
  // test gets a fresh fixture, and so its own directory object and host.
  TempDir dir;
  FakeHost host;  // 15 January 1996, 14:40:10, UTC
};

TEST_F(BbsDevDrpTest, FillsTheCallerRecord) {
  const CallerRecord rec = Read(BbsDevLines());
  EXPECT_EQ(rec.DropFileType, kBbsDevDrp);
  // This has to stop the test when it fails, because the next line indexes the first element.
  ASSERT_EQ(host.checks.size(), 1u);
  // 34 is the location number of this format: DropFileLocation returns it, and the refusals below
  // carry it.
  EXPECT_EQ(host.checks[0], (std::pair<std::string, int>{"BBSDEV.DRP", 34}));
  EXPECT_EQ(rec.FullName, "John Doe");
  EXPECT_EQ(rec.Alias, "John Doe");
  EXPECT_EQ(rec.BbsDevCommType, kBbsDevStdio);
  EXPECT_EQ(rec.ScreenColumns, 80);
  EXPECT_EQ(rec.ScreenRows, 25);
  // Yes is stored as -1 and no as 0 in these fields, so a test against 1 would miss a set flag.
  EXPECT_EQ(rec.AnsiGraphics, -1);
  EXPECT_EQ(rec.AnsiDetected, -1);
  EXPECT_EQ(rec.TerminalCharset, "IBM437");
  EXPECT_EQ(rec.DropBbsName, "The Knuckle Board");
  EXPECT_EQ(rec.DropSysopName, "Sam Sysop");
  EXPECT_EQ(rec.SecurityLevel, 40);
  EXPECT_EQ(rec.NodeNumber, 3);
  // The connection type in capitals takes the place of a line speed; the local and socket cases
  // below give LOCAL and SOCKET.
  EXPECT_EQ(rec.BaudRate, "STDIO");
  EXPECT_EQ(rec.ComPort, 1);
  EXPECT_EQ(rec.MinutesLeft, 999) << "no limit from the BBS";
  // This is the time on the fake host's clock, 14:40:10, without its seconds.
  EXPECT_EQ(rec.LogonTime, "14:40");
  EXPECT_EQ(rec.TimesOn, 1);
  EXPECT_EQ(rec.ScreenDisplay, -1);
  EXPECT_EQ(LineOfDropFile(rec).kind, DropFileLine::Kind::kStdio);
}

TEST_F(BbsDevDrpTest, EachLineAsTheBbsesFillIt) {
  // The reader refuses a descriptor number that is not open, so the socket and serial cases need a
  // real one. Any open descriptor will do, as /dev/null is neither a socket nor a serial device.
  // It must stay open until the loop has ended.
  const int open_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(open_fd, 0);
  const FileDescriptor owner(open_fd);
  const std::string fd = std::to_string(open_fd);
  const struct {
    const char* name;
    std::vector<std::pair<size_t, std::string>> lines;
    // A plain function pointer takes only lambdas that capture nothing, which is why the
    // descriptor, known only at run time, is passed in as an argument.
    void (*check)(const CallerRecord& rec, int fd);
  } cases[] = {
      {"a later 1.x version", {{1, "1.3"}}, [](const CallerRecord& r, int) { EXPECT_EQ(r.FullName, "John Doe"); }},
      {"local",
       {{2, "LOCAL"}, {3, "junk"}},
       [](const CallerRecord& r, int) {
         EXPECT_EQ(r.BaudRate, "LOCAL");
         EXPECT_EQ(r.ComPort, 0);
         EXPECT_EQ(LineOfDropFile(r).kind, DropFileLine::Kind::kLocal);
       }},
      {"socket",
       {{2, "socket"}, {3, fd}},
       [](const CallerRecord& r, int f) {
         EXPECT_EQ(LineOfDropFile(r).kind, DropFileLine::Kind::kSocket);
         EXPECT_EQ(LineOfDropFile(r).fd, f);
         EXPECT_EQ(r.BaudRate, "SOCKET");
       }},
      {"serial",
       {{2, "Serial"}, {3, fd}},
       [](const CallerRecord& r, int f) {
         EXPECT_EQ(LineOfDropFile(r).kind, DropFileLine::Kind::kSerial);
         EXPECT_EQ(LineOfDropFile(r).fd, f);
       }},
      {"a UTF-8 alias is kept in CP437",
       {{4, "J\xC3\xBCrgen \xE2\x98\x83"}},
       [](const CallerRecord& r, int) { EXPECT_EQ(r.FullName, "J\x81rgen ?"); }},
      {"UTF-8 names of the board and the sysop",
       {{15, "Caf\xC3\xA9 BBS"}, {16, "Ren\xC3\xA9"}},
       [](const CallerRecord& r, int) {
         // In CP437 the letter é is the single byte 82 hex, down from two bytes in UTF-8. A
         // character that CP437 lacks becomes a question mark, like the snowman in the alias case
         // above.
         EXPECT_EQ(r.DropBbsName, "Caf\x82 BBS");
         EXPECT_EQ(r.DropSysopName, "Ren\x82");
       }},
      {"a small screen",
       {{6, "40"}, {7, "16"}},
       [](const CallerRecord& r, int) {
         EXPECT_EQ(r.ScreenColumns, 40);
         EXPECT_EQ(r.ScreenRows, 16);
       }},
      {"an unknown screen",
       {{6, ""}, {7, "-5"}},
       [](const CallerRecord& r, int) {
         // Both an empty line and a negative number become 0, the value for a size that is not
         // known, so neither stops the read.
         EXPECT_EQ(r.ScreenColumns, 0);
         EXPECT_EQ(r.ScreenRows, 0);
       }},
      {"no ANSI",
       {{8, "N"}},
       [](const CallerRecord& r, int) {
         EXPECT_EQ(r.AnsiGraphics, 0);
         EXPECT_EQ(r.AnsiDetected, 0) << "left for the probe";
       }},
      {"another character set",
       {{12, "windows-1252"}},
       [](const CallerRecord& r, int) { EXPECT_EQ(r.TerminalCharset, "windows-1252"); }},
      {"the sysop", {{17, "sysop"}}, [](const CallerRecord& r, int) { EXPECT_EQ(r.SecurityLevel, 255); }},
      {"a co-sysop", {{17, "CoSysop"}}, [](const CallerRecord& r, int) { EXPECT_EQ(r.SecurityLevel, 254); }},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = With(c.lines);
    SCOPED_TRACE(c.name);
    c.check(Read(lines), open_fd);
  }
}

// Line 11 against the host's clock (14:40:10 UTC): whole minutes to the
// logoff, none once it has passed, and never more than the cap.
TEST_F(BbsDevDrpTest, TheTimeLeftIsCountedToTheLogoff) {
  const struct {
    const char* logoff;
    int16_t minutes;
  } cases[] = {
      {"", 999},
      {"1996-01-15T15:40:10Z", 60},
      {"1996-01-15t15:40:10z", 60},
      {"1996-01-15 15:40:10Z", 60},
      {"1996-01-15T16:40:10+01:00", 60},
      {"1996-01-15T11:40:10-04:00", 60},
      {"1996-01-15T15:40:09.999Z", 59},
      {"1996-01-15T14:40:10Z", 0},
      {"1996-01-15T12:00:00Z", 0},
      {"1995-12-31T23:59:60Z", 0},
      {"1996-01-16T07:19:10Z", 999},
      {"9999-12-31T23:59:59Z", 999},
      {"1996-02-29T00:00:00Z", 999},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(BbsDevLines(c.logoff)).MinutesLeft, c.minutes) << c.logoff;
}

// Every refusal names the file, the line and what it held; the file is
// left as it was.
TEST_F(BbsDevDrpTest, RefusesWhatADoorCannotUse) {
  std::vector<std::string> eighteen = BbsDevLines();
  eighteen.pop_back();
  std::vector<std::string> twenty = BbsDevLines();
  // Even an empty line counts, so one extra line end after the last line is enough for a refusal.
  twenty.push_back("");
  const struct {
    const char* name;
    std::string bytes;
    int16_t code;
    const char* detail;
  } cases[] = {
      {"an empty file", "", kInputPastEnd, "holds 0 lines; the format has exactly 19"},
      {"18 lines", FileOfLines(eighteen), kInputPastEnd, "holds 18 lines; the format has exactly 19"},
      {"20 lines", FileOfLines(twenty), kTypeMismatch, "holds more than 19 lines; the format has exactly 19"},
      {"a byte-order mark", "\xEF\xBB\xBF" + FileOfLines(BbsDevLines()), kTypeMismatch,
       "line 1 starts with a byte-order mark (EF BB BF), which the format never has"},
      {"version 2", FileOfLines(With({{1, "2.0"}})), kTypeMismatch,
       "line 1 holds '2.0': version 2 of the format, which the door does not read (it reads 1.x)"},
      {"version 11", FileOfLines(With({{1, "11.0"}})), kTypeMismatch,
       "line 1 holds '11.0': version 11 of the format, which the door does not read (it reads 1.x)"},
      {"no version", FileOfLines(With({{1, "v1"}})), kTypeMismatch, "line 1 holds 'v1': not a format version (1.0)"},
      {"a DOS port", FileOfLines(With({{2, "fossil"}})), kTypeMismatch,
       "line 2 holds 'fossil': a connection that does not exist on Linux (local, stdio, socket or serial)"},
      {"a Windows port", FileOfLines(With({{2, "winserial"}})), kTypeMismatch,
       "line 2 holds 'winserial': a connection that does not exist on Linux (local, stdio, socket or serial)"},
      {"a UART", FileOfLines(With({{2, "uart"}})), kTypeMismatch,
       "line 2 holds 'uart': a connection that does not exist on Linux (local, stdio, socket or serial)"},
      {"no comm type", FileOfLines(With({{2, "telnet"}})), kTypeMismatch,
       "line 2 holds 'telnet': not a communications type (local, stdio, socket or serial)"},
      {"a socket that is not open", FileOfLines(With({{2, "socket"}, {3, "987"}})), kTypeMismatch,
       "line 3 holds '987': no descriptor 987 is open to the door"},
      {"a socket with no number", FileOfLines(With({{2, "socket"}})), kTypeMismatch,
       "line 3 holds '': not the number of a descriptor"},
      {"a serial device with a word", FileOfLines(With({{2, "serial"}, {3, "COM1"}})), kTypeMismatch,
       "line 3 holds 'COM1': not the number of a descriptor"},
      {"a time stamp without its zone", FileOfLines(BbsDevLines("1996-01-15T15:40:10")), kTypeMismatch,
       "line 11 holds '1996-01-15T15:40:10': not an RFC 3339 time stamp (2026-12-22T11:30:00-05:00)"},
      {"a date that does not exist", FileOfLines(BbsDevLines("1995-02-29T15:40:10Z")), kTypeMismatch,
       "line 11 holds '1995-02-29T15:40:10Z': not an RFC 3339 time stamp (2026-12-22T11:30:00-05:00)"},
      {"minutes past 59", FileOfLines(BbsDevLines("1996-01-15T15:60:10Z")), kTypeMismatch,
       "line 11 holds '1996-01-15T15:60:10Z': not an RFC 3339 time stamp (2026-12-22T11:30:00-05:00)"},
      {"a local time", FileOfLines(BbsDevLines("15:40")), kTypeMismatch,
       "line 11 holds '15:40': not an RFC 3339 time stamp (2026-12-22T11:30:00-05:00)"},
      {"a node too large", FileOfLines(With({{18, "40000"}})), kOverflow, "line 18 holds a number too large for it"},
  };
  for (const auto& c : cases) {
    const RuntimeFailure failure = FailureOf(c.bytes);
    EXPECT_EQ(failure.code, c.code) << c.name;
    // A number too large is the number readers' own failure, at no location.
    EXPECT_EQ(failure.location, c.code == kOverflow ? 0 : 34) << c.name;
    EXPECT_EQ(failure.subject, "BBSDEV.DRP") << c.name;
    EXPECT_EQ(failure.detail, c.detail) << c.name;
    // The bytes are compared after the failure, so a reader that changed or emptied the file
    // before refusing it would be caught.
    EXPECT_EQ(TempDir::Read("BBSDEV.DRP"), c.bytes) << c.name;
  }
}

// The logoff is 20 minutes after the host's 14:40:10. A carriage return is therefore not needed
// for the time stamp or the numbers to be read.
TEST_F(BbsDevDrpTest, LfLineEndsRead) {
  const CallerRecord rec = Read(BbsDevLines("1996-01-15T15:00:10Z"), "\n");
  EXPECT_EQ(rec.FullName, "John Doe");
  EXPECT_EQ(rec.NodeNumber, 3);
  EXPECT_EQ(rec.MinutesLeft, 20);
}

TEST_F(BbsDevDrpTest, AMissingFileIsFileNotFoundAtItsLocation) {
  CallerRecord rec = RecordFor("BBSDEV.DRP");
  try {
    ReadDropFile(kBbsDevDrp, rec, host);
    // Without this line a read that returned normally would skip the handler and the test would
    // pass with nothing checked.
    FAIL() << "read a missing file";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kFileNotFound);
    EXPECT_EQ(failure.location, 34);
  }
}

TEST_F(BbsDevDrpTest, NothingIsWrittenBack) {
  const std::string bytes = FileOfLines(BbsDevLines());
  CallerRecord rec = Read(BbsDevLines());
  // Both values are changed first so that a write would show up in the bytes. WriteDropFile still
  // returns true: having nothing to write back counts as success.
  rec.MinutesLeftNow = 5;
  rec.SecurityLevel = 99;
  EXPECT_TRUE(WriteDropFile(rec, host));
  EXPECT_EQ(TempDir::Read("BBSDEV.DRP"), bytes);
  EXPECT_FALSE(DropFileWrittenBack(kBbsDevDrp));
}

// The directory and the letter case of the path play no part in the choice, and no file has to
// exist for it.
TEST(BbsDevSelection, TheNameSelectsTheReader) {
  EXPECT_EQ(SelectDropFile("/tmp/node1/bbsdev.drp"), kBbsDevDrp);
  EXPECT_EQ(SelectDropFile("BBSDEV.DRP"), kBbsDevDrp);
  EXPECT_EQ(DropFileKindName(kBbsDevDrp), "BBSDEV.DRP");
  EXPECT_EQ(DropFileLocation(kBbsDevDrp), 34);
}

}  // namespace
}  // namespace knbox::testing
