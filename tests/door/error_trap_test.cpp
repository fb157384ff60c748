/*
 * Checks what happens when the door fails: the sysop gets a banner with the error text,
 * PORTICO.ERR gets a line, the line is closed and the program ends with code 0. ReportError first
 * runs the save registered for the end of the call, then shows the notice for two seconds or until
 * a local key, and then writes the log. A door reports once, so tests that need several full
 * reports build a new Door on the same line, console and clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/dos.h"
#include "services/failure.h"
#include "tests/support/door_fixture.h"

namespace knbox {
namespace {

using testing::DoorFixture;
using testing::TempDir;

class ErrorTrapTest : public ::testing::Test {
 protected:
  void SetUp() override { f.RemoteAnsiCaller(); }

  int Report(Door& door, int16_t location, int16_t code) {
    // Gives back the exit code, since a report ends the program instead of returning.
    return f.ExitCodeOf([&] { door.ReportError(location, code); });
  }

  DoorFixture f;
};

struct ErrorTextCase {
  int code;
  const char* text;
};

// Codes outside the table share one text. 0, 77 and -53 lie outside the listed range, while 8 and
// 27 are gaps within it.
TEST(ErrorText, NamesTheListedCodesOnly) {
  const ErrorTextCase cases[] = {
      {1, "NEXT without FOR"},
      {5, "Illegal Function Call"},
      {6, "Overflow"},
      {9, "Subscript out of range"},
      {24, "Device Timeout"},
      {53, "File not found"},
      {61, "Disk Full"},
      {62, "Input Past End"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {0, "Undefined error"},
      {8, "Undefined error"},
      {27, "Undefined error"},
      {77, "Undefined error"},
      {-53, "Undefined error"},
  };
  for (const ErrorTextCase& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << "code " << c.code;
}

TEST_F(ErrorTrapTest, LogsTheFailureAndEndsWithExitCodeZero) {
  EXPECT_EQ(Report(f.door, 0, 53), 0);
  // Written after the two-second notice.
  EXPECT_EQ(TempDir::Read("PORTICO.ERR"), "Portico: ERROR #  53  in Line 0  ON 12-22-2026 AT 10:00:02\r\n");
  EXPECT_FALSE(f.line.IsOpen());
  // The caller is sent nothing; the failure is shown to the sysop alone.
  EXPECT_EQ(f.TakeSent(), "");
}

TEST_F(ErrorTrapTest, ShowsTheFailureOnTheLocalScreen) {
  Report(f.door, 0, 62);
  ScreenModel& screen = f.door.Screen();
  // "Input Past End" fills columns 20 to 33, so column 35 already belongs to the second part and
  // has its colour.
  EXPECT_EQ(screen.RowText(20).substr(19, 31), "Input Past End  Aborting.......");
  EXPECT_EQ(screen.Cell(20, 20).attr, MakeAttr(28, 0));
  EXPECT_EQ(screen.Cell(20, 35).attr, MakeAttr(15, 0));
  // The big letters are drawn with # in rows 8 to 15. Counting them keeps the colour check from
  // passing on an empty banner.
  int lit = 0;
  for (int row = 8; row <= 15; ++row) {
    for (int column = 20; column <= 67; ++column) {
      ScreenCell cell = screen.Cell(row, column);
      if (cell.ch != '#') continue;
      ++lit;
      EXPECT_EQ(cell.attr, MakeAttr(31, 4)) << "row " << row << " column " << column;
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(f.console.bells, 1);
  EXPECT_EQ(f.clock.MonotonicMs(), DelayMs(2));
}

// The two-second notice can be cut short: with a key already waiting the clock does not move at
// all.
TEST_F(ErrorTrapTest, LocalKeyEndsTheWaitEarly) {
  f.console.Press("x");
  Report(f.door, 0, 62);
  EXPECT_EQ(f.clock.MonotonicMs(), 0);
}

TEST_F(ErrorTrapTest, TwoFailuresLogTwoLinesOldestFirst) {
  f.console.Press("x");  // no waiting
  EXPECT_EQ(Report(f.door, 0, 53), 0);
  f.clock.AdvanceSeconds(90);
  // A fresh Door is needed because the first one has already reported. The single key press serves
  // both reports, as the second stamp is exactly 90 seconds after the first.
  Door next{f.line, f.console, f.clock};
  EXPECT_EQ(Report(next, 30, 62), 0);
  EXPECT_EQ(TempDir::Read("PORTICO.ERR"),
            "Portico: ERROR #  53  in Line 0  ON 12-22-2026 AT 10:00:00\r\n"
            "Portico: ERROR #  62  in Line 30  ON 12-22-2026 AT 10:01:30\r\n");
}

// The 0x1A that DOS programs put at the end of a text file is removed before the new line is
// added. Left in place, it would hide the new line from readers that stop at the mark.
TEST_F(ErrorTrapTest, AppendsAfterAnEndOfFileMark) {
  TempDir::Write("PORTICO.ERR", "old line\r\n\x1a");
  f.console.Press("x");  // no waiting
  Report(f.door, 0, 61);
  EXPECT_EQ(TempDir::Read("PORTICO.ERR"), "old line\r\nPortico: ERROR #  61  in Line 0  ON 12-22-2026 AT 10:00:00\r\n");
}

// The tens from 10 to 70 turn local mode and the local display on, with 1 and -1 as their values
// for on. Other locations leave both as they were, including 80, -10 and numbers between the tens.
TEST_F(ErrorTrapTest, SomeLocationsSwitchToLocalMode) {
  struct LocationCase {
    int16_t location;
    bool local;
  };
  const LocationCase cases[] = {{10, true},  {20, true},   {30, true},  {40, true},  {50, true},
                                {60, true},  {70, true},   {0, false},  {45, false}, {73, false},
                                {75, false}, {120, false}, {80, false}, {-10, false}};
  for (const LocationCase& c : cases) {
    Door door{f.line, f.console, f.clock};
    door.caller.LocalMode = 0;
    door.caller.ScreenDisplay = 0;
    Report(door, c.location, 53);
    EXPECT_EQ(door.caller.LocalMode, c.local ? 1 : 0) << "location " << c.location;
    EXPECT_EQ(door.caller.ScreenDisplay, c.local ? -1 : 0) << "location " << c.location;
  }
}

TEST_F(ErrorTrapTest, FailureWhileReportingEndsAtOnce) {
  // A directory with the log's name makes writing the log fail, so the report itself runs into an
  // error. It must still end with 0 and let no exception out.
  std::filesystem::create_directory("PORTICO.ERR");
  int code = -1;
  EXPECT_NO_THROW(code = Report(f.door, 0, 53));
  EXPECT_EQ(code, 0);
  // A second report from the same run does not start over.
  f.console.bells = 0;
  EXPECT_EQ(Report(f.door, 0, 62), 0);
  // No bell means that the banner was not drawn a second time.
  EXPECT_EQ(f.console.bells, 0);
}

// The end of call's save runs before the report, once, told the file that
// failed; a save that fails too is named to the sysop beside the first
// failure, and the report goes on.
TEST(ErrorTrap, RunsTheCallsSaveFirstAndNamesItsFailure) {
  // The same report runs with a save that works and one that fails. KNBOX.LOG names the file and
  // the reason for each failure, whereas PORTICO.ERR carries the first failure's code, 70, in both
  // cases.
  for (const bool save_fails : {false, true}) {
    DoorFixture g;
    g.RemoteAnsiCaller();
    g.door.state.ShortName = "KNBOX";
    int runs = 0;
    std::string told;
    bool reported_before = false;
    g.door.AtEndOfCall([&](const std::string& failed_file) {
      ++runs;
      told = failed_file;
      // The log must not exist yet at this point, which proves that the save comes before the
      // report.
      reported_before = TempDir::Exists("PORTICO.ERR");
      if (save_fails) Fail(kDiskFull, 0, "KNBOX.BUL");
    });
    EXPECT_EQ(g.ExitCodeOf([&] { g.door.ReportError(0, kPermissionDenied, "JACKPOT.DAT", "locked"); }), 0);
    EXPECT_EQ(runs, 1) << save_fails;
    EXPECT_EQ(told, "JACKPOT.DAT") << save_fails;
    EXPECT_FALSE(reported_before) << save_fails;
    const std::string log = TempDir::Read("KNBOX.LOG");
    EXPECT_NE(log.find("JACKPOT.DAT: locked (error 70)"), std::string::npos) << log;
    EXPECT_EQ(log.find("KNBOX.BUL: disk full (error 61)") != std::string::npos, save_fails) << log;
    EXPECT_NE(TempDir::Read("PORTICO.ERR").find("Portico: ERROR #  70  in Line 0"), std::string::npos) << save_fails;
  }
}

TEST_F(ErrorTrapTest, ErrorBannerWritesItsLineUnderTheLetters) {
  // Called outside ExitCodeOf, as the banner alone returns to its caller and does not end the
  // program.
  f.door.ErrorBanner("No Configuration file has been specified!");
  ScreenModel& screen = f.door.Screen();
  EXPECT_EQ(screen.RowText(20).substr(19, 41), "No Configuration file has been specified!");
  EXPECT_EQ(f.console.bells, 1);
  bool lit = false;
  for (int column = 20; column <= 67; ++column) lit = lit || screen.Cell(8, column).ch == '#';
  EXPECT_TRUE(lit);
}

}  // namespace
}  // namespace knbox
