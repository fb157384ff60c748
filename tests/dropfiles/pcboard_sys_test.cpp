/*
 * Tests the PCBoard exchange in both directions: reading PCBOARD.SYS with the files it leads to,
 * and writing the outcome of the call back. A record number in PCBOARD.SYS picks the caller's
 * entry in the users file, while PCBOARD.DAT supplies the paths of that file and of the caller
 * log. SetUp lays down the input files, Read and ReadWith load a CallerRecord from them, and Write
 * hands it back so that files can be compared byte by byte. Changes to the files or the host's
 * environment must come before the read, which takes its paths from them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dropfiles/drop_files.h"
#include "services/files/record_file.h"
#include "services/number_text.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"
#include "tests/support/failure_code.h"

namespace knbox::testing {
namespace {

// Works on its own copy, so the caller's bytes stay as they are. The part replaces as many bytes
// as it holds, which keeps later offsets valid as long as it ends within the string; an offset
// beyond the end throws.
std::string Patched(std::string bytes, size_t offset, const std::string& part) {
  bytes.replace(offset, part.size(), part);
  return bytes;
}

// 62 characters plus CR and LF make a 64-byte record. Longer text would be cut at 62.
std::string LogRecord(const std::string& text) {
  std::string record = text;
  record.resize(62, ' ');
  return record + "\r\n";
}

class PcboardSysTest : public ::testing::Test {
 protected:
  // Some tests call this again inside a loop to undo the damage of the previous case. That works
  // because create_directory does not fail on a directory that already exists.
  void SetUp() override {
    std::filesystem::create_directory("PCB");
    TempDir::Write("PCB/PCBOARD.SYS", PcboardSysBytes());
    TempDir::Write("PCB/PCBOARD.DAT", FileOfLines(PcboardDatLines("PCB\\USERS", "PCB\\CALLER")));
    TempDir::Write("PCB/USERS", UserFileBytes());
  }
  CallerRecord Read() {
    CallerRecord rec = RecordFor("PCB\\PCBOARD.SYS");
    ReadDropFile(kPcboardSys, rec, host);
    // The writer stores MinutesLeftNow, not MinutesLeft, so this copy stands for a call in which
    // no time has passed. The byte-for-byte comparisons depend on it.
    rec.MinutesLeftNow = rec.MinutesLeft;
    return rec;
  }
  CallerRecord ReadWith(size_t offset, const std::string& bytes) {
    // Starts from the standard bytes on each call, so patches from earlier calls do not add up.
    TempDir::Write("PCB/PCBOARD.SYS", Patched(PcboardSysBytes(), offset, bytes));
    return Read();
  }
  // A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
  void Write(CallerRecord& rec) { ASSERT_TRUE(WriteDropFile(rec, host)); }

  TempDir dir;
  FakeHost host;
};

TEST_F(PcboardSysTest, ReadsPcboardSysThenTheCallersUserRecord) {
  const CallerRecord rec = Read();
  EXPECT_EQ(rec.DropFileType, kPcboardSys);
  EXPECT_EQ(host.checks.at(0), (std::pair<std::string, int>{"PCB\\PCBOARD.SYS", 50}));
  // LanguageExt and Comment keep their trailing spaces. LastCallDate is held as month-day-year,
  // whereas LastScanDate and ExpirationDate stay in year-first order.
  const struct {
    const char* name;
    std::string actual, expected;
  } texts[] = {
      {"SysopNext", rec.SysopNext, ""},
      {"GraphicsText", rec.GraphicsText, "Y"},
      {"NodeChat", rec.NodeChat, "U"},
      {"LockedRate", rec.LockedRate, "19200"},
      {"BaudRate", rec.BaudRate, "9600"},
      {"FirstName", rec.FirstName, "JOHN"},
      {"Password", rec.Password, "SECRET"},
      {"LogonTime", rec.LogonTime, "09:30"},
      {"ConferenceExited", rec.ConferenceExited, "\x03"},
      {"LanguageExt", rec.LanguageExt, "ENG "},
      {"FullName", rec.FullName, "JOHN DOE"},
      {"PcbDatPath", rec.PcbDatPath, "PCB\\PCBOARD.DAT"},
      {"UsersFilePath", rec.UsersFilePath, "PCB\\USERS"},
      {"CallerLogPath", rec.CallerLogPath, "PCB\\CALLER"},
      {"City", rec.City, "SPRINGFIELD, IL"},
      {"DataPhone", rec.DataPhone, "217-555-3434"},
      {"HomePhone", rec.HomePhone, "217-555-1212"},
      {"LastCallDate", rec.LastCallDate, "01-15-95"},
      {"ExpertMode", rec.ExpertMode, "Y"},
      {"Protocol", rec.Protocol, "Z"},
      {"LastScanDate", rec.LastScanDate, "950114"},
      {"Comment", rec.Comment, "Nice guy" + std::string(22, ' ')},
      {"ExpirationDate", rec.ExpirationDate, "251231"},
  };
  for (const auto& t : texts) EXPECT_EQ(t.actual, t.expected) << t.name;
  // An enabled toggle is -1, as is AnsiGraphics, but ErrorCorrected is 1. LogonMinute is the 09:30
  // logon as 9 * 60 + 30 = 570.
  const struct {
    const char* name;
    int32_t actual, expected;
  } numbers[] = {
      {"ScreenDisplay", rec.ScreenDisplay, -1},
      {"PrinterOn", rec.PrinterOn, 0},
      {"PageBell", rec.PageBell, -1},
      {"CallerAlarm", rec.CallerAlarm, 0},
      {"ErrorCorrected", rec.ErrorCorrected, 1},
      {"AnsiGraphics", rec.AnsiGraphics, -1},
      {"UserRecordNo", rec.UserRecordNo, 2},
      {"LogonMinute", rec.LogonMinute, 570},
      {"MinutesUsed", rec.MinutesUsed, 5},
      {"TimeLimit", rec.TimeLimit, 90},
      {"DownloadLimitBytes", rec.DownloadLimitBytes, 100 * 1024},
      {"MinutesLeft", rec.MinutesLeft, 60},
      {"NodeNumber", rec.NodeNumber, 3},
      {"ComPort", rec.ComPort, 2},
      {"SecurityLevel", rec.SecurityLevel, 100},
      {"TimesOn", rec.TimesOn, 57},
      {"PageLength", rec.PageLength, 23},
      {"Uploads", rec.Uploads, 10},
      {"Downloads", rec.Downloads, 20},
      {"TimeUsedToday", rec.TimeUsedToday, 20},
  };
  for (const auto& n : numbers) EXPECT_EQ(n.actual, n.expected) << n.name;
}

TEST_F(PcboardSysTest, UnchangedReturnWritesEveryByteBackAsRead) {
  CallerRecord rec = Read();
  Write(rec);
  EXPECT_EQ(TempDir::Read("PCB/PCBOARD.SYS"), PcboardSysBytes());
  EXPECT_EQ(TempDir::Read("PCB/USERS"), UserFileBytes());
}

TEST_F(PcboardSysTest, ReturnWritesTheCallersTimeTogglesAndAccount) {
  CallerRecord rec = Read();
  rec.MinutesLeftNow = 48;
  rec.MinutesUsed = 17;
  rec.PrinterOn = -1;
  rec.CallerAlarm = -1;
  rec.SysopNext = "X";
  rec.SecurityLevel = 101;
  rec.Uploads = 11;
  rec.LastCallDate = "02-03-96";
  Write(rec);

  // Offsets 2 and 6 hold the printer and alarm toggles as two characters, 8 the one-character
  // SysopNext, and 54 and 109 the minutes used and left as two-byte integers. Bytes outside these
  // must come back unchanged.
  std::string sys = PcboardSysBytes();
  sys = Patched(sys, 2, "-1");
  sys = Patched(sys, 6, "-1");
  sys = Patched(sys, 8, "X");
  sys = Patched(sys, 54, IntToTwoBytes(17));
  sys = Patched(sys, 109, IntToTwoBytes(48));
  EXPECT_EQ(TempDir::Read("PCB/PCBOARD.SYS"), sys);

  // The date is stored year first, so 02-03-96 becomes 960203. The security level takes a single
  // byte, 101 being 0x65, and uploads take two. The records on either side must stay intact.
  std::string user = UserRecordBytes(2);
  user = Patched(user, 87, "960203");
  user = Patched(user, 107, "\x65");
  user = Patched(user, 111, IntToTwoBytes(11));
  EXPECT_EQ(TempDir::Read("PCB/USERS"), UserRecordBytes(1) + user + UserRecordBytes(3));
}

TEST_F(PcboardSysTest, LogoffBlanksPcboardSysAndAppendsToTheCallerLog) {
  const std::string old_entry = LogRecord("EARLIER CALL");
  // The log's name is the path from PCBOARD.DAT with the node number added: CALLER and node 3 give
  // CALLER3.
  TempDir::Write("PCB/CALLER3", old_entry);
  CallerRecord rec = Read();
  rec.LogoffRequested = 1;
  rec.MinutesUsed = 17;
  rec.SysopNext = "";
  Write(rec);
  // The four toggles keep their two characters each and SysopNext leaves one blank, which makes 9
  // bytes; 119 spaces fill the file up to 128.
  EXPECT_EQ(TempDir::Read("PCB/PCBOARD.SYS"), "-1 0-1 0 " + std::string(119, ' '));
  EXPECT_EQ(TempDir::Read("PCB/CALLER3"),
            old_entry + LogRecord("      Logged off from (KNUCKLEBOX)") + LogRecord("      Minutes Used: 17") +
                LogRecord("01-15-96 (14:40) (3) JOHN DOE Off Normally") + LogRecord(std::string(62, '*')));
  // The 17 minutes used reach the log but not the users file.
  EXPECT_EQ(TempDir::Read("PCB/USERS"), UserFileBytes());
}

TEST_F(PcboardSysTest, CallerLogRecordsGoAfterTheLastWholeRecord) {
  // 70 bytes are one whole record and six stray bytes. Appending starts at 64, over the strays, so
  // four new records bring the size to 5 * 64 = 320.
  TempDir::Write("PCB/CALLER3", std::string(70, 'x'));
  CallerRecord rec = Read();
  rec.LogoffRequested = 1;
  Write(rec);
  const std::string log = TempDir::Read("PCB/CALLER3");
  ASSERT_EQ(log.size(), 5u * 64);
  EXPECT_EQ(log.substr(0, 64), std::string(64, 'x'));
  EXPECT_EQ(log.substr(64, 64), LogRecord("      Logged off from (KNUCKLEBOX)"));
}

TEST_F(PcboardSysTest, CallerLogOfNodeZeroHasNoNodeDigits) {
  // The node is the single byte at offset 111. Zero adds no suffix, so the four logoff records go
  // to CALLER itself.
  CallerRecord rec = ReadWith(111, std::string(1, '\0'));
  rec.LogoffRequested = 1;
  Write(rec);
  EXPECT_EQ(TempDir::Read("PCB/CALLER").size(), 4u * 64);
  EXPECT_FALSE(TempDir::Exists("PCB/CALLER0"));
}

TEST_F(PcboardSysTest, FieldsReadAs) {
  // The connect rate is turned to upper case, but the graphics flag is matched exactly, so a
  // lower-case y counts as N. NUL padding is dropped from both names.
  const struct {
    const char* name;
    size_t offset;
    std::string bytes;
    // A pointer to member lets one loop check a different text field in each case.
    std::string CallerRecord::*text;
    const char* expected;
  } cases[] = {
      {"local connect rate", 18, "LOCAL", &CallerRecord::BaudRate, "LOCAL"},
      {"connect rate in lower case", 18, "local", &CallerRecord::BaudRate, "LOCAL"},
      {"graphics off", 11, "N", &CallerRecord::GraphicsText, "N"},
      {"graphics in lower case", 11, "y", &CallerRecord::GraphicsText, "N"},
      {"first name padded with NULs", 25, std::string("JOHN\0\0\0\0\0\0\0\0\0\0\0", 15), &CallerRecord::FirstName,
       "JOHN"},
      {"full name padded with NULs", 84, "JOHN DOE" + std::string(17, '\0'), &CallerRecord::FullName, "JOHN DOE"},
      {"sysop next", 8, "N", &CallerRecord::SysopNext, "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadWith(c.offset, c.bytes).*c.text, c.expected);
  }
  EXPECT_EQ(ReadWith(18, "LOCAL").ComPort, 2) << "the port digit is still read";
  EXPECT_EQ(ReadWith(0, " 0").ScreenDisplay, 0);
  EXPECT_EQ(ReadWith(11, "N").AnsiGraphics, 0);
}

TEST_F(PcboardSysTest, NulPaddingGoesBackAsRead) {
  // FullName is trimmed when read, yet the file's own padding has to return. Writing the trimmed
  // name padded with spaces would change 17 bytes.
  const std::string padded = Patched(PcboardSysBytes(), 84, "JOHN DOE" + std::string(17, '\0'));
  TempDir::Write("PCB/PCBOARD.SYS", padded);
  CallerRecord rec = Read();
  Write(rec);
  EXPECT_EQ(TempDir::Read("PCB/PCBOARD.SYS"), padded);
}

// The language extension is read as its four bytes and written back
// trimmed of spaces and NULs and padded with spaces; a NUL-padded name
// beside it goes back as read.
TEST_F(PcboardSysTest, LanguageExtensionGoesBackTrimmedAndSpacePadded) {
  using namespace std::string_literals;
  // The s suffix keeps the full length of each literal; a plain one beginning with a NUL would
  // convert to an empty string. Trimming works on the ends alone: NUL, E, NUL, G loses the first
  // NUL, keeps the inner one and gains a space.
  const struct {
    std::string read, written;
  } cases[] = {
      {"\0\0\0\0"s, "    "}, {"ENG\0"s, "ENG "}, {"\0ENG"s, "ENG "},    {" \0FR"s, "FR  "},
      {"ENG "s, "ENG "},     {" SP "s, "SP  "},  {"\0E\0G"s, "E\0G "s},
  };
  for (const auto& c : cases) {
    const std::string name = "JOHN DOE" + std::string(17, '\0');
    const std::string read = Patched(Patched(PcboardSysBytes(), 80, c.read), 84, name);
    TempDir::Write("PCB/PCBOARD.SYS", read);
    CallerRecord rec = Read();
    EXPECT_EQ(rec.LanguageExt, c.read) << ::testing::PrintToString(c.read);
    Write(rec);
    EXPECT_EQ(TempDir::Read("PCB/PCBOARD.SYS"), Patched(read, 80, c.written)) << ::testing::PrintToString(c.read);
  }
}

TEST_F(PcboardSysTest, SysopNextFromPcboardDat) {
  const struct {
    const char* line78;
    std::string sysop_next_byte;
    const char* expected;
  } cases[] = {{"-1", " ", "X"}, {"-1", "N", "N"}, {"0", " ", " "}, {" -1 ", " ", "X"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("line 78 '") + c.line78 + "', byte '" + c.sysop_next_byte + "'");
    TempDir::Write("PCB/PCBOARD.DAT", FileOfLines(PcboardDatLines("PCB\\USERS", "PCB\\CALLER", c.line78)));
    CallerRecord rec = ReadWith(8, c.sysop_next_byte);
    Write(rec);
    EXPECT_EQ(TempDir::Read("PCB/PCBOARD.SYS").substr(8, 1), c.expected);
  }
}

TEST_F(PcboardSysTest, PcbdatInTheEnvironmentNamesPcboardDat) {
  TempDir::Write("OTHER.DAT", FileOfLines(PcboardDatLines("OTHERUSR", "OTHERLOG")));
  // PCBOARD.SYS still asks for record 2, so this users file holds two records. The PCBOARD.DAT
  // from SetUp is also still there, which shows that the environment takes precedence.
  TempDir::Write("OTHERUSR", UserRecordBytes(5) + UserRecordBytes(6));
  host.env["PCBDAT"] = "OTHER.DAT";
  const CallerRecord rec = Read();
  EXPECT_EQ(rec.PcbDatPath, "OTHER.DAT");
  EXPECT_EQ(rec.UsersFilePath, "OTHERUSR");
  EXPECT_EQ(rec.CallerLogPath, "OTHERLOG");
}

TEST_F(PcboardSysTest, DownloadLimitIsKilobytesInTheFile) {
  // 250 * 1024 = 256000 does not fit the two-byte field, so the writer has to turn bytes back into
  // kilobytes before storing.
  CallerRecord rec = ReadWith(63, IntToTwoBytes(250));
  EXPECT_EQ(rec.DownloadLimitBytes, 250 * 1024);
  Write(rec);
  EXPECT_EQ(GetInt16(TempDir::Read("PCB/PCBOARD.SYS"), 63), 250);
}

TEST_F(PcboardSysTest, UserRecordPastTheEndReadsAsZerosAndIsWrittenThere) {
  // Records are 400 bytes and numbered from 1, so record 5 starts at 4 * 400 = 1600, beyond the
  // 1200 bytes present. Reading it gives zeros instead of a failure, and writing it extends the
  // file to 2000 bytes with the city at offset 25 of the record.
  CallerRecord rec = ReadWith(23, IntToTwoBytes(5));
  EXPECT_EQ(rec.City, "");
  EXPECT_EQ(rec.SecurityLevel, 0);
  EXPECT_EQ(rec.UserRecordNo, 5);
  rec.City = "CHICAGO";
  Write(rec);
  const std::string users = TempDir::Read("PCB/USERS");
  ASSERT_EQ(users.size(), 5u * 400);
  EXPECT_EQ(users.substr(0, 1200), UserFileBytes());
  EXPECT_EQ(users.substr(1600 + 25, 24), "CHICAGO" + std::string(17, ' '));
}

TEST_F(PcboardSysTest, FailuresWhileReading) {
  const struct {
    const char* name;
    void (*arrange)();
    int16_t code;
  } cases[] = {
      {"PCBOARD.DAT of 50 lines",
       [] {
         auto lines = PcboardDatLines("PCB\\USERS", "PCB\\CALLER");
         lines.resize(50);
         TempDir::Write("PCB/PCBOARD.DAT", FileOfLines(lines));
       },
       kInputPastEnd},
      {"user record 0", [] { TempDir::Write("PCB/PCBOARD.SYS", Patched(PcboardSysBytes(), 23, IntToTwoBytes(0))); },
       kBadRecordNumber},
      {"user record -1", [] { TempDir::Write("PCB/PCBOARD.SYS", Patched(PcboardSysBytes(), 23, IntToTwoBytes(-1))); },
       kBadRecordNumber},
      {"no PCBOARD.SYS", [] { std::filesystem::remove("PCB/PCBOARD.SYS"); }, kFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the input files, since each case damages one of them.
    SetUp();
    c.arrange();
    CallerRecord rec = RecordFor("PCB\\PCBOARD.SYS");
    EXPECT_EQ(FailureCode([&] { ReadPcboardSys(rec, host); }), c.code);
  }
}

TEST_F(PcboardSysTest, BlankConnectRateEndsTheProgramSilently) {
  // The rate sits at offset 18, so files of ten bytes or none do not reach it. Their missing bytes
  // count as a blank rate.
  const std::pair<const char*, std::string> cases[] = {
      {"blank rate", Patched(PcboardSysBytes(), 18, "     ")},
      {"10 bytes", PcboardSysBytes().substr(0, 10)},
      {"empty file", ""},
  };
  for (const auto& [name, bytes] : cases) {
    TempDir::Write("PCB/PCBOARD.SYS", bytes);
    CallerRecord rec = RecordFor("PCB\\PCBOARD.SYS");
    // The end of the program arrives as a ProgramEnd exception with exit code 0, not as a runtime
    // failure code. The empty users path afterwards shows that the stop comes before PCBOARD.DAT
    // is opened.
    try {
      ReadPcboardSys(rec, host);
      ADD_FAILURE() << name << ": read on";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exit_code, 0) << name;
    }
    EXPECT_EQ(rec.UsersFilePath, "") << name << ": PCBOARD.DAT not read";
  }
}

TEST_F(PcboardSysTest, ShortPcboardSysReadsItsMissingBytesAsZeros) {
  // Thirty bytes cover the rate at 18 and the user number at 23, but not the full name at 84 or
  // the minutes at 109.
  TempDir::Write("PCB/PCBOARD.SYS", PcboardSysBytes().substr(0, 30));
  CallerRecord rec = RecordFor("PCB\\PCBOARD.SYS");
  ReadPcboardSys(rec, host);
  EXPECT_EQ(rec.BaudRate, "9600");
  EXPECT_EQ(rec.UserRecordNo, 2);
  EXPECT_EQ(rec.FullName, "");
  EXPECT_EQ(rec.MinutesLeft, 0);
}

TEST_F(PcboardSysTest, WithoutPcboardDatTheCallGoesOnFromPcboardSysAlone) {
  // A missing PCBOARD.DAT is tolerated, unlike one that is too short. With no paths from it, no
  // user record is read or created and no log is written, while logoff still blanks PCBOARD.SYS.
  std::filesystem::remove("PCB/PCBOARD.DAT");
  std::filesystem::remove("PCB/USERS");
  CallerRecord rec = Read();
  EXPECT_EQ(rec.FullName, "JOHN DOE");
  EXPECT_EQ(rec.UsersFilePath, "");
  EXPECT_EQ(rec.City, "");
  rec.LogoffRequested = 1;
  Write(rec);
  EXPECT_EQ(TempDir::Read("PCB/PCBOARD.SYS"), "-1 0-1 0 " + std::string(119, ' '));
  EXPECT_FALSE(TempDir::Exists("PCB/USERS"));
  EXPECT_FALSE(TempDir::Exists("PCB/CALLER3"));
}

TEST_F(PcboardSysTest, ValuesTooLargeForTheirFieldsFailTheWrite) {
  // The transfer counts are signed two-byte integers with a range of -32768 to 32767. The level
  // has one byte, so 256 is one too many, and a negative page length is refused as well.
  const struct {
    const char* name;
    void (*change)(CallerRecord&);
  } cases[] = {
      {"uploads", [](CallerRecord& r) { r.Uploads = 40000; }},
      {"downloads", [](CallerRecord& r) { r.Downloads = -40000; }},
      {"security level", [](CallerRecord& r) { r.SecurityLevel = 256; }},
      {"page length", [](CallerRecord& r) { r.PageLength = -1; }},
  };
  for (const auto& c : cases) {
    CallerRecord rec = Read();
    c.change(rec);
    EXPECT_EQ(FailureCode([&] { WriteDropFile(rec, host); }), kOverflow) << c.name;
    // The overflow has to surface before the users file is touched; the next round also reads its
    // record from that file.
    EXPECT_EQ(TempDir::Read("PCB/USERS"), UserFileBytes()) << c.name;
  }
}

}  // namespace
}  // namespace knbox::testing
