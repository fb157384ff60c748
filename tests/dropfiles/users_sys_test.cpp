/*
 * Exercises reading a USERS.SYS call and writing it back, byte for byte, against files built in a
 * PCB directory. Reading combines PCBOARD.SYS, the PCBOARD.DAT that gives the user file and caller
 * log paths, the caller's USERS record and USERS.SYS itself into one CallerRecord. Writing puts
 * changed fields back into the three record files and, at a logoff of a remote caller, starts a
 * caller log. Tests usually take a record from the fixture's Read, change a few fields, pass it to
 * Write and compare fixed offsets with the fixture bytes. The fake host supplies the clock and
 * time adjustment.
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

// Overwrites in place, so the record keeps its length as long as offset plus the part's size stays
// inside it. Offsets count from 0; one past the end makes replace throw.
std::string Patched(std::string bytes, size_t offset, const std::string& part) {
  bytes.replace(offset, part.size(), part);
  return bytes;
}

// Day numbers are stored as their low 16 bits.
int32_t DayAt(const std::string& record, size_t offset) { return static_cast<uint16_t>(GetInt16(record, offset)); }

// The unsigned step keeps the low 16 bits of numbers above 32767: 46021 is stored with the same
// two bytes as -19515.
std::string Day(int32_t n) { return IntToTwoBytes(static_cast<int16_t>(static_cast<uint16_t>(n))); }

// PCBOARD.SYS of a USERS.SYS call: its password, name, minutes used and
// language are not the door's for this call.
std::string UsersCallPcboardSys() {
  // The password and language planted here must not show up in the result: the read test expects
  // SECRET, and an empty LanguageExt.
  std::string sys = PcboardSysBytes();
  sys = Patched(sys, 40, "PCBPASS     ");
  sys = Patched(sys, 80, " en ");
  return sys;
}

// The city field is 25 bytes from offset 66, 13 of text and 12 of padding, right after the 26-byte
// name at 40.
std::string UsersSysOf(int16_t version) {
  return Patched(UsersSysBytes(version), 66, "CHAMPAIGN, IL" + std::string(12, ' '));
}

class UsersSysTest : public ::testing::Test {
 protected:
  // Tests with several cases call this again to restore the four input files. It neither resets
  // the host nor removes a caller log, so those cases do that themselves.
  void SetUp() override {
    std::filesystem::create_directory("PCB");
    TempDir::Write("PCB/PCBOARD.SYS", UsersCallPcboardSys());
    TempDir::Write("PCB/PCBOARD.DAT", FileOfLines(PcboardDatLines("PCB\\USERS", "PCB\\CALLER")));
    TempDir::Write("PCB/USERS", UserFileBytes());
    TempDir::Write("PCB/USERS.SYS", UsersSysOf(1500));
  }
  // The alias is preset so that a test can tell an alias left alone (PRESET) from one read as
  // empty. The fields set after the read are ones the tests need before writing: no time has
  // passed yet, and the call is local only if the baud rate reads LOCAL.
  CallerRecord Read() {
    CallerRecord rec = RecordFor("PCB\\USERS.SYS");
    rec.Alias = "PRESET";
    ReadDropFile(kUsersSys, rec, host);
    rec.MinutesLeftNow = rec.MinutesLeft;
    rec.LocalMode = rec.BaudRate == "LOCAL" ? 1 : 0;
    return rec;
  }
  // A failed ASSERT here leaves only this helper; the calling test runs on.
  void Write(CallerRecord& rec) { ASSERT_TRUE(WriteDropFile(rec, host)); }

  TempDir dir;
  FakeHost host;  // 01-15-1996 14:40
};

// The fields come from different files, and some are derived: logon time 09:30 gives LogonMinute 9
// * 60 + 30 = 570. EXPECT rather than ASSERT lets one run report every field that is off.
TEST_F(UsersSysTest, ReadsPcboardSysTheUserFileAndUsersSys) {
  const CallerRecord rec = Read();
  EXPECT_EQ(rec.DropFileType, kUsersSys);
  EXPECT_TRUE(host.checks.empty()) << "USERS.SYS gets no presence check";
  const struct {
    const char* name;
    std::string actual, expected;
  } texts[] = {
      {"BaudRate", rec.BaudRate, "9600"},
      {"LockedRate", rec.LockedRate, "19200"},
      {"GraphicsText", rec.GraphicsText, "Y"},
      {"NodeChat", rec.NodeChat, "U"},
      {"FirstName", rec.FirstName, "JOHN"},
      {"LogonTime", rec.LogonTime, "09:30"},
      {"ConferenceExited", rec.ConferenceExited, "\x03"},
      {"LanguageExt", rec.LanguageExt, ""},
      {"PcbDatPath", rec.PcbDatPath, "PCB\\PCBOARD.DAT"},
      {"LastScanDate", rec.LastScanDate, "950114"},
      {"ExpirationDate", rec.ExpirationDate, "251231"},
      {"LastCallDate", rec.LastCallDate, "01-15-95"},
      {"FullName", rec.FullName, "JOHN DOE"},
      {"City", rec.City, "CHAMPAIGN, IL"},
      {"Password", rec.Password, "SECRET"},
      {"DataPhone", rec.DataPhone, "217-555-3434"},
      {"HomePhone", rec.HomePhone, "217-555-1212"},
      {"ExpertMode", rec.ExpertMode, "Y"},
      {"Protocol", rec.Protocol, "Z"},
      {"UsersSys154", rec.UsersSys154, "\x01\x02\x03\x04"},
      {"Comment", rec.Comment, "Plays dice"},
      {"UsersSys232", rec.UsersSys232, "ABCD"},
      {"Alias", rec.Alias, "DICEMAN"},
  };
  for (const auto& t : texts) EXPECT_EQ(t.actual, t.expected) << t.name;
  const struct {
    const char* name;
    int32_t actual, expected;
  } numbers[] = {
      {"ScreenDisplay", rec.ScreenDisplay, -1},
      {"PageBell", rec.PageBell, -1},
      {"ErrorCorrected", rec.ErrorCorrected, 1},
      {"AnsiGraphics", rec.AnsiGraphics, -1},
      {"UserRecordNo", rec.UserRecordNo, 2},
      {"DownloadLimitBytes", rec.DownloadLimitBytes, 102400},
      {"LogonMinute", rec.LogonMinute, 570},
      {"TimeLimit", rec.TimeLimit, 90},
      {"MinutesLeft", rec.MinutesLeft, 60},
      {"NodeNumber", rec.NodeNumber, 3},
      {"ComPort", rec.ComPort, 2},
      {"MinutesUsed", rec.MinutesUsed, 0},
      {"UsersSysVersion", rec.UsersSysVersion, 1500},
      {"SecurityLevel", rec.SecurityLevel, 110},
      {"TimesOn", rec.TimesOn, 58},
      {"PageLength", rec.PageLength, 24},
      {"Uploads", rec.Uploads, 11},
      {"Downloads", rec.Downloads, 21},
      {"TimeUsedToday", rec.TimeUsedToday, 20},
      {"UserInfoLine10", rec.UserInfoLine10, 226},
      {"UsersSys228", rec.UsersSys228, 228228},
      {"UsersSys236", rec.UsersSys236, 236},
      {"UsersSys250", rec.UsersSys250, 250250},
      {"MessagesLeft", rec.MessagesLeft, 17},
  };
  for (const auto& n : numbers) EXPECT_EQ(n.actual, n.expected) << n.name;
}

TEST_F(UsersSysTest, ReturnToTheBbsWritesAllThreeRecords) {
  CallerRecord rec = Read();
  rec.MinutesUsed = 12;
  rec.MinutesLeftNow = 48;
  Write(rec);

  std::string users_sys = UsersSysOf(1500);
  users_sys = Patched(users_sys, 39, "\x01");
  users_sys = Patched(users_sys, 134, "14:40 ");
  // The expiration date 251231 from the user record, as a day number.
  users_sys = Patched(users_sys, 222, Day(46021));
  EXPECT_EQ(TempDir::Read("PCB/USERS.SYS"), users_sys);

  std::string sys = UsersCallPcboardSys();
  sys = Patched(sys, 54, IntToTwoBytes(12));
  sys = Patched(sys, 109, IntToTwoBytes(48));
  EXPECT_EQ(TempDir::Read("PCB/PCBOARD.SYS"), sys) << "language left as read";

  // Only the caller's own record, the second, may change. It takes over the USERS.SYS values:
  // city, security level 110 (0x6e), times on, page length 24 (0x18), uploads, downloads and
  // comment.
  std::string user = UserRecordBytes(2);
  user = Patched(user, 25, "CHAMPAIGN, IL" + std::string(11, ' '));
  user = Patched(user, 107, "\x6e");
  user = Patched(user, 108, IntToTwoBytes(58));
  user = Patched(user, 110, "\x18");
  user = Patched(user, 111, IntToTwoBytes(11));
  user = Patched(user, 113, IntToTwoBytes(21));
  user = Patched(user, 123, "Plays dice" + std::string(20, ' '));
  EXPECT_EQ(TempDir::Read("PCB/USERS"), UserRecordBytes(1) + user + UserRecordBytes(3));
}

// The fixture starts with 20 minutes used today. A logoff adds the call's 15, making 35, and the
// host's adjustment counts either way: 20 + 15 + 5 = 40 at a logoff, 20 - 5 = 15 on a return. The
// caller log needs a logoff that is not local.
TEST_F(UsersSysTest, MinutesUsedTodayAndTheLastCall) {
  const struct {
    const char* name;
    int16_t logoff, local, time_adjust;
    int32_t used_today;
    bool last_call_day_written, caller_logged;
  } cases[] = {
      {"return", 0, 0, 0, 20, false, false},
      {"logoff", 1, 0, 0, 35, true, true},
      {"logoff with time taken away", 1, 0, 5, 40, true, true},
      {"return with time given", 0, 0, -5, 15, false, false},
      {"local logoff", 1, 1, 0, 35, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // SetUp leaves an earlier case's log in place, which would make the next existence check
    // meaningless.
    std::filesystem::remove("PCB/CALLER3");
    CallerRecord rec = Read();
    rec.LogoffRequested = c.logoff;
    rec.LocalMode = c.local;
    rec.MinutesUsed = 15;
    host.time_adjust = c.time_adjust;
    Write(rec);
    const std::string users_sys = TempDir::Read("PCB/USERS.SYS");
    EXPECT_EQ(GetInt16(users_sys, 220), c.used_today);
    // 35079 is the host's January 15, 1996; 30000 is the day already in the fixture.
    EXPECT_EQ(DayAt(users_sys, 132), c.last_call_day_written ? 35079 : 30000);
    EXPECT_EQ(TempDir::Exists("PCB/CALLER3"), c.caller_logged);
    if (c.logoff) {
      // A logoff replaces the whole 128-byte record: 9 characters of flags, then 119 blanks.
      EXPECT_EQ(TempDir::Read("PCB/PCBOARD.SYS"), "-1 0-1 0 " + std::string(119, ' '));
    }
  }
}

// The expected numbers equal the years since 1900 times 365.25, rounded down, plus the day of a
// common year. For 991231 that is 36159 + 365 = 36524; for 960301 it is 35064 + 59 + 1 = 35124,
// with February 29 not counted. The year 2079 passes 65535, so only 65744 - 65536 = 208 is stored.
TEST_F(UsersSysTest, DayNumbers) {
  const struct {
    const char* expiration;
    int32_t day;
  } cases[] = {
      {"991231", 36524},
      {"960301", 35124},
      {"800101", 29221},
      // Two-digit years before 80 are this century's.
      {"000101", 36526},
      {"051231", 38716},
      {"791231", 65744 - 65536},
      // No expiration.
      {"000000", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expiration);
    SetUp();
    std::string users = UserFileBytes();
    // Skips the first 400-byte record to reach the expiration date at offset 185 of the second,
    // the caller's.
    users.replace(400 + 185, 6, c.expiration);
    TempDir::Write("PCB/USERS", users);
    CallerRecord rec = Read();
    Write(rec);
    EXPECT_EQ(TempDir::Read("PCB/USERS.SYS").substr(222, 2), Day(c.day));
  }
  const struct {
    int month, day;
    int32_t number;
  } today[] = {{1, 15, 35079}, {3, 1, 35124}, {12, 31, 35064 + 334 + 31}};
  for (const auto& t : today) {
    SetUp();
    host.now.month = t.month;
    host.now.day = t.day;
    CallerRecord rec = Read();
    rec.LogoffRequested = 1;
    Write(rec);
    EXPECT_EQ(DayAt(TempDir::Read("PCB/USERS.SYS"), 132), t.number) << t.month << "-" << t.day;
  }
}

// Version 1500 is the first whose record carries an alias: a flag at 258 and 26 bytes from 259.
// Only the character 0 in the flag means no alias; a zero byte still lets it be read. Below 1500
// the preset alias survives.
TEST_F(UsersSysTest, RecordFormByVersion) {
  const struct {
    const char* name;
    std::string bytes;
    const char* alias;
  } cases[] = {
      {"1499: short form", UsersSysOf(1499), "PRESET"},
      {"1500: long form", UsersSysOf(1500), "DICEMAN"},
      {"alias flag character 0", Patched(UsersSysOf(1500), 258, "0"), ""},
      {"alias flag byte 0", Patched(UsersSysOf(1500), 258, std::string(1, '\0')), "DICEMAN"},
      {"alias padded with NULs", Patched(UsersSysOf(1500), 259, "ACE" + std::string(23, '\0')), "ACE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only USERS.SYS is renewed for each case; the other files stay as the previous case wrote
    // them.
    TempDir::Write("PCB/USERS.SYS", c.bytes + "TAIL");
    CallerRecord rec = Read();
    EXPECT_EQ(rec.Alias, c.alias);
    Write(rec);
    const std::string written = TempDir::Read("PCB/USERS.SYS");
    // Has to stop the test on a mismatch, since the substr calls below rely on this size.
    ASSERT_EQ(written.size(), c.bytes.size() + 4);
    EXPECT_EQ(written.substr(c.bytes.size()), "TAIL") << "bytes past the record kept";
    EXPECT_EQ(written.substr(240, 18), c.bytes.substr(240, 18));
  }
}

TEST_F(UsersSysTest, AliasIsWrittenBackSpacePadded) {
  CallerRecord rec = Read();
  rec.Alias = "ACE";
  Write(rec);
  const std::string written = TempDir::Read("PCB/USERS.SYS");
  EXPECT_EQ(written.substr(258), "1ACE" + std::string(23, ' '));
}

TEST_F(UsersSysTest, NamesPaddedWithNulsReadClean) {
  std::string bytes = UsersSysOf(1500);
  bytes = Patched(bytes, 40, "JOHN DOE" + std::string(18, '\0'));
  // The explicit length keeps the text after the embedded NUL, which a plain literal would lose.
  // That NUL reads as a space, while the trailing ones are dropped.
  bytes = Patched(bytes, 66, std::string("OAK\0PARK", 8) + std::string(17, '\0'));
  TempDir::Write("PCB/USERS.SYS", bytes);
  CallerRecord rec = Read();
  EXPECT_EQ(rec.FullName, "JOHN DOE");
  EXPECT_EQ(rec.City, "OAK PARK");
  rec.LogoffRequested = 0;
  Write(rec);
  // 51 bytes span both fields, 26 of name and 25 of city, so the NULs must return as NULs and not
  // as the spaces seen in the record.
  EXPECT_EQ(TempDir::Read("PCB/USERS.SYS").substr(40, 51), bytes.substr(40, 51)) << "names go back as read";
}

TEST_F(UsersSysTest, ShortOrMissingPcboardSysIsRefused) {
  const std::pair<const char*, bool> cases[] = {{"short", true}, {"missing", false}};
  for (const auto& [name, exists] : cases) {
    SCOPED_TRACE(name);
    host.refused_short = false;
    std::filesystem::remove("PCB/PCBOARD.SYS");
    // One byte short of the full 128.
    if (exists) TempDir::Write("PCB/PCBOARD.SYS", UsersCallPcboardSys().substr(0, 127));
    CallerRecord rec = RecordFor("PCB\\USERS.SYS");
    // Calls the reader directly, as the refusal ends the program by an exception. The host's flag
    // is cleared for each case so that the second cannot pass on the first one's refusal.
    EXPECT_THROW(ReadUsersSys(rec, host), ProgramEnd);
    EXPECT_TRUE(host.refused_short);
  }
}

// A version of 0 counts as the short form, which is why the alias keeps its preset value.
TEST_F(UsersSysTest, MissingUsersSysReadsAsZeros) {
  std::filesystem::remove("PCB/USERS.SYS");
  const CallerRecord rec = Read();
  EXPECT_EQ(rec.UsersSysVersion, 0);
  EXPECT_EQ(rec.FullName, "");
  EXPECT_EQ(rec.Alias, "PRESET");
}

// PCBOARD.DAT is what leads to the user file and the caller log. Without it the path stays empty,
// even a logoff creates neither file, and the expiration day in USERS.SYS keeps its old bytes.
TEST_F(UsersSysTest, WithoutPcboardDatTheCallGoesOnFromPcboardSysAndUsersSys) {
  std::filesystem::remove("PCB/PCBOARD.DAT");
  std::filesystem::remove("PCB/USERS");
  CallerRecord rec = Read();
  EXPECT_EQ(rec.FullName, "JOHN DOE");
  EXPECT_EQ(rec.UsersFilePath, "");
  rec.LogoffRequested = 1;
  Write(rec);
  EXPECT_FALSE(TempDir::Exists("PCB/USERS"));
  EXPECT_FALSE(TempDir::Exists("PCB/CALLER3"));
  EXPECT_EQ(TempDir::Read("PCB/USERS.SYS").substr(222, 2), UsersSysOf(1500).substr(222, 2))
      << "no expiration date known";
}

// Each value is one past what its field holds: 32767 for the two-byte upload count, 255 for the
// single byte of page length. The write has to fail with the overflow code instead of storing a
// wrapped number.
TEST_F(UsersSysTest, ValuesTooLargeForTheirFieldsFailTheWrite) {
  const struct {
    const char* name;
    void (*change)(CallerRecord&);
  } cases[] = {
      {"uploads", [](CallerRecord& r) { r.Uploads = 32768; }},
      {"page length", [](CallerRecord& r) { r.PageLength = 256; }},
  };
  for (const auto& c : cases) {
    CallerRecord rec = Read();
    c.change(rec);
    EXPECT_EQ(FailureCode([&] { WriteDropFile(rec, host); }), kOverflow) << c.name;
  }
}

}  // namespace
}  // namespace knbox::testing
