/*
 * Checks DOOR.SYS in both directions: ReadDoorSys fills a CallerRecord from up to 52 lines, and
 * WriteDropFile puts the record back over the same file. Changed builds a variant of the shared
 * lines, Read stores and reads it, and WriteBack returns the bytes now on disk. The record carries
 * the path and the line end from reader to writer, so a write-back has to start from a record that
 * Read returned. Line numbers in the tables are the format's own, counted from 1.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dropfiles/drop_files.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/failure_code.h"

namespace knbox::testing {
namespace {

// The shared caller, with the last-call date as the door writes it back.
const std::vector<std::string> kDoorSysLines = [] {
  std::vector<std::string> lines = DoorSysLines();
  lines[16] = "01-15-95";
  return lines;
}();

class DoorSysTest : public ::testing::Test {
 protected:
  // The file with lines changed (line number, text); a line number past the
  // end is ignored, and count cuts the file.
  static std::vector<std::string> Changed(std::vector<std::pair<size_t, std::string>> changes, size_t count = 52) {
    std::vector<std::string> lines = kDoorSysLines;
    // Changes go in before the cut, so each line number must exist in the full list. A change
    // beyond count is made and then dropped by the resize.
    for (auto& [line, text] : changes) lines[line - 1] = text;
    lines.resize(count);
    return lines;
  }
  CallerRecord Read(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    TempDir::Write("DOOR.SYS", FileOfLines(lines, end));
    CallerRecord rec = RecordFor("DOOR.SYS");
    ReadDoorSys(rec, host);
    rec.MinutesLeftNow = rec.MinutesLeft;
    return rec;
  }
  std::string WriteBack(CallerRecord& rec) {
    // ASSERT_TRUE would not compile here, as a fatal assertion returns nothing and this function
    // returns a string.
    EXPECT_TRUE(WriteDropFile(rec, host));
    return TempDir::Read("DOOR.SYS");
  }

  TempDir dir;
  FakeHost host;
};

TEST_F(DoorSysTest, ReadsEveryLineIntoItsField) {
  const CallerRecord rec = Read(kDoorSysLines);
  EXPECT_EQ(rec.DropFileType, kDoorSys);
  ASSERT_EQ(host.checks.size(), 1u);
  // 30 is this reader's location, the counterpart of 32 for DOOR32.SYS.
  EXPECT_EQ(host.checks[0].second, 30);

  const struct {
    // A pointer to member lets one loop visit a different string field of the record in each row.
    std::string CallerRecord::*field;
    const char* expected;
  } texts[] = {
      {&CallerRecord::ComPortText, "COM2:"},
      {&CallerRecord::DoorSysBaud, "9600"},
      {&CallerRecord::BaudRate, "9600"},
      {&CallerRecord::LockedRate, "19200"},
      {&CallerRecord::FullName, "John Doe"},
      {&CallerRecord::City, "Springfield"},
      {&CallerRecord::HomePhone, "555-1234"},
      {&CallerRecord::DataPhone, "555-5678"},
      {&CallerRecord::Password, "SECRET"},
      {&CallerRecord::LastCallDate, "01-15-95"},
      {&CallerRecord::SecondsLeftText, "3600"},
      {&CallerRecord::GraphicsText, "GR"},
      {&CallerRecord::ExpertMode, "Y"},
      {&CallerRecord::Conferences, "1,2,3"},
      {&CallerRecord::ConferenceExited, "1"},
      {&CallerRecord::ExpirationDate, "12/31/99"},
      {&CallerRecord::Protocol, "Z"},
      {&CallerRecord::BirthDate, "01/01/70"},
      {&CallerRecord::MainDirectory, "C:\\BBS\\"},
      {&CallerRecord::GenDirectory, "C:\\BBS\\GEN\\"},
      {&CallerRecord::DoorSysSysopName, "Sam Sysop"},
      {&CallerRecord::Alias, "Johnny"},
      {&CallerRecord::EventTime, "00:00"},
      {&CallerRecord::AnsiNgText, "Y"},
      {&CallerRecord::RecordLockingText, "N"},
      {&CallerRecord::LastScanDate, "01/14/95"},
      {&CallerRecord::LogonTime, "09:30"},
      {&CallerRecord::LastCallTime, "08:00"},
      {&CallerRecord::Comment, "A comment"},
  };
  for (const auto& t : texts) EXPECT_EQ(rec.*t.field, t.expected) << "text " << t.expected;

  const struct {
    const char* name;
    // Narrower fields widen to 32 bits and share the table. A field of more than 32 bits would not
    // compile in these braces, since that is a narrowing conversion.
    int32_t actual, expected;
  } numbers[] = {
      {"ComPort", rec.ComPort, 2},
      {"LocalMode", rec.LocalMode, 0},
      {"DataBits", rec.DataBits, 8},
      {"NodeNumber", rec.NodeNumber, 1},
      {"ScreenDisplay", rec.ScreenDisplay, -1},
      {"PrinterOn", rec.PrinterOn, 0},
      {"PageBell", rec.PageBell, -1},
      {"CallerAlarm", rec.CallerAlarm, -1},
      {"SecurityLevel", rec.SecurityLevel, 100},
      {"TimesOn", rec.TimesOn, 5},
      {"MinutesLeft", rec.MinutesLeft, 60},
      {"AnsiGraphics", rec.AnsiGraphics, -1},
      {"PageLength", rec.PageLength, 23},
      {"UserRecordNo", rec.UserRecordNo, 42},
      {"Uploads", rec.Uploads, 3},
      {"Downloads", rec.Downloads, 7},
      {"DownloadKToday", rec.DownloadKToday, 100},
      {"DownloadKLimit", rec.DownloadKLimit, 1000},
      {"ErrorCorrected", rec.ErrorCorrected, 1},
      {"DefaultColor", rec.DefaultColor, 7},
      {"TimeCredits", rec.TimeCredits, 0},
      {"LogonMinute", rec.LogonMinute, 9 * 60 + 30},
      {"FilesLimit", rec.FilesLimit, 99},
      {"FilesToday", rec.FilesToday, 1},
      {"UploadKTotal", rec.UploadKTotal, 50},
      {"DownloadKTotal", rec.DownloadKTotal, 60},
      {"DoorsOpened", rec.DoorsOpened, 3},
      {"MessagesLeft", rec.MessagesLeft, 12},
  };
  for (const auto& n : numbers) EXPECT_EQ(n.actual, n.expected) << n.name;
}

TEST_F(DoorSysTest, UnchangedCallIsWrittenBackByteForByte) {
  CallerRecord rec = Read(kDoorSysLines);
  EXPECT_EQ(WriteBack(rec), FileOfLines(kDoorSysLines));
}

TEST_F(DoorSysTest, WrittenBackWithTheCallersTimeAndTheSysopsToggles) {
  CallerRecord rec = Read(kDoorSysLines);
  rec.MinutesLeftNow = 48;
  rec.CallerAlarm = 0;
  rec.PrinterOn = -1;
  rec.ErrorCorrected = -1;  // not the format's true value
  // The expected file lists no change for this one: the leading spaces are dropped on writing,
  // which leaves the 1 that was read.
  rec.ConferenceExited = "  1";
  EXPECT_EQ(WriteBack(rec), FileOfLines(Changed({{7, "Y"}, {9, "N"}, {19, "48"}, {38, "N"}})));
}

TEST_F(DoorSysTest, LinesEndingInLfAloneAreReadAndWrittenBackSo) {
  CallerRecord rec = Read(kDoorSysLines, "\n");
  EXPECT_EQ(rec.FullName, "John Doe");
  EXPECT_EQ(rec.MessagesLeft, 12);
  // The line end found while reading travels in the record, so a file with LF alone does not come
  // back with CR LF.
  EXPECT_EQ(WriteBack(rec), FileOfLines(kDoorSysLines, "\n"));
}

// Each row alters one or two lines of an otherwise complete file, so a wrong field points at the
// reading of those lines.
TEST_F(DoorSysTest, LinesReadAs) {
  const struct {
    const char* name;
    std::vector<std::pair<size_t, std::string>> changes;
    std::function<void(const CallerRecord&)> check;
  } cases[] = {
      {"local port in lower case",
       {{1, "local"}},
       [](const CallerRecord& r) {
         EXPECT_EQ(r.ComPortText, "COM0:");
         EXPECT_EQ(r.ComPort, 0);
         EXPECT_EQ(r.BaudRate, "LOCAL");
         EXPECT_EQ(r.DoorSysBaud, "9600");
       }},
      {"port 16 is no port",
       {{1, "COM16:"}},
       [](const CallerRecord& r) {
         // Ports run from 1 to 15. Anything beyond falls to 0 and turns the call local, although
         // the line does name a port.
         EXPECT_EQ(r.ComPort, 0);
         EXPECT_EQ(r.BaudRate, "LOCAL");
         EXPECT_EQ(r.LocalMode, 1);
       }},
      {"bare port number",
       {{1, "1"}},
       [](const CallerRecord& r) {
         EXPECT_EQ(r.ComPort, 1);
         EXPECT_EQ(r.BaudRate, "9600");
       }},
      {"slashed last-call date",
       {{17, "01/15/95"}},
       [](const CallerRecord& r) { EXPECT_EQ(r.LastCallDate, "01-15-95"); }},
      {"four-digit year", {{17, "01-15-1995"}}, [](const CallerRecord& r) { EXPECT_EQ(r.LastCallDate, "01-15-95"); }},
      {"graphics ng",
       {{20, "ng"}},
       [](const CallerRecord& r) {
         // The text is stored in upper case, and NG turns graphics off. RIP below counts as
         // graphics, so it gives -1.
         EXPECT_EQ(r.GraphicsText, "NG");
         EXPECT_EQ(r.AnsiGraphics, 0);
       }},
      {"graphics rip",
       {{20, "rip"}},
       [](const CallerRecord& r) {
         EXPECT_EQ(r.GraphicsText, "RIP");
         EXPECT_EQ(r.AnsiGraphics, -1);
       }},
      {"trailing spaces",
       {{10, "  JOHN DOE   "}, {15, " 100 "}},
       [](const CallerRecord& r) {
         EXPECT_EQ(r.FullName, "JOHN DOE");
         EXPECT_EQ(r.SecurityLevel, 100);
       }},
      {"lower-case flag", {{6, "y"}}, [](const CallerRecord& r) { EXPECT_EQ(r.ScreenDisplay, 0); }},
      {"empty number", {{15, ""}}, [](const CallerRecord& r) { EXPECT_EQ(r.SecurityLevel, 0); }},
      {"no logon time",
       {{44, ""}},
       [](const CallerRecord& r) {
         EXPECT_EQ(r.LogonTime, "14:40");
         EXPECT_EQ(r.LogonMinute, 14 * 60 + 40);
       }},
  };
  for (const auto& c : cases) {
    // The expectations sit inside lambdas, so without the trace a failure would not name its row.
    SCOPED_TRACE(c.name);
    c.check(Read(Changed(c.changes)));
  }
}

TEST_F(DoorSysTest, ShortFilesReadTheirMissingLinesEmpty) {
  CallerRecord rec = Read(Changed({}, 31));
  EXPECT_EQ(rec.DownloadKLimit, 1000);
  EXPECT_EQ(rec.BirthDate, "");
  EXPECT_EQ(rec.MessagesLeft, 0);
  EXPECT_EQ(rec.LogonTime, "14:40");
}

TEST_F(DoorSysTest, ExtraLinesAreIgnored) {
  std::vector<std::string> lines = kDoorSysLines;
  lines.push_back("EXTRA LINE");
  CallerRecord rec = Read(lines);
  EXPECT_EQ(rec.MessagesLeft, 12);
  // The reader does not carry the extra line in the record, so the write-back loses it and the
  // file ends where the format does.
  EXPECT_EQ(WriteBack(rec), FileOfLines(kDoorSysLines));
}

TEST_F(DoorSysTest, WrittenLineCountFollowsTheDirectories) {
  const struct {
    const char* name;
    std::vector<std::string> file;
    std::vector<std::string> written;
  } cases[] = {
      {"31 lines", Changed({}, 31),
       [] {
         auto w = Changed({}, 32);
         w[31] = "";
         return w;
       }()},
      {"no general directory", Changed({{34, ""}}), Changed({}, 33)},
      {"no main directory", Changed({{33, ""}}), Changed({}, 32)},
      {"local port", Changed({{1, "LOCAL"}}), Changed({{1, "COM0:"}})},
      {"conference with a space first", Changed({{24, " 5"}}), Changed({{24, "5"}})},
      {"graphics in lower case", Changed({{20, "ng"}}), Changed({{20, "NG"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallerRecord rec = Read(c.file);
    EXPECT_EQ(LinesOfFile(WriteBack(rec)), c.written);
  }
}

// The cases go over a limit in different ways: 70000 is above 16 bits, 99999999999 above 32 bits,
// -40000 below -32768, and 1E10 shows that an exponent is read as part of the number.
TEST_F(DoorSysTest, NumbersOutOfRangeAreOverflow) {
  const std::pair<size_t, const char*> cases[] = {{3, "70000"}, {15, "99999999999"}, {19, "-40000"}, {52, "1E10"}};
  for (const auto& [line, text] : cases) {
    TempDir::Write("DOOR.SYS", FileOfLines(Changed({{line, text}})));
    CallerRecord rec = RecordFor("DOOR.SYS");
    EXPECT_EQ(FailureCode([&] { ReadDoorSys(rec, host); }), kOverflow) << "line " << line;
  }
}

TEST_F(DoorSysTest, MissingFileIsFileNotFoundAtItsLocation) {
  CallerRecord rec = RecordFor("DOOR.SYS");
  try {
    ReadDoorSys(rec, host);
    FAIL() << "read a missing file";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kFileNotFound);
    EXPECT_EQ(failure.location, 30);
  }
  // The format is noted in the record before the file check throws, so the type is set even after
  // a failed read.
  EXPECT_EQ(rec.DropFileType, kDoorSys);
}

}  // namespace
}  // namespace knbox::testing
