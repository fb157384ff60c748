/*
 * Drives the two ways a call finishes, EndCall with a mode and CarrierLost, and checks what the
 * caller, the sysop and the BBS are left with. Most tests set up a remote caller through Caller,
 * run the ending inside ExitCodeOf, and then compare the exit code, the bytes sent, the line
 * calls, the slept time and the files written. The mode, the drop file type and the log-off mark
 * decide the exit code. The save registered with AtEndOfCall has to run before the drop file is
 * written back, and once per call even if the ending is entered again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "services/dos.h"
#include "services/failure.h"
#include "tests/support/door_fixture.h"
#include "tests/support/text_search.h"

namespace knbox {
namespace {

using testing::Contains;
using testing::TempDir;

// A remote caller on row 5 with a DOOR.SYS to write back.
void Caller(testing::DoorFixture& f, int16_t ansi) {
  // RemoteAnsiCaller comes first because the lines after it override parts of the caller it sets
  // up.
  f.RemoteAnsiCaller();
  f.door.caller.AnsiDetected = ansi;
  f.door.caller.DropFilePath = "DOOR.SYS";
  f.door.caller.BbsName = "Test BBS";
  // Taken after the ANSI flag, the path and the BBS name are set, so the shown caller is built
  // from these values. MinutesUsed changes after it.
  f.door.shown = ShownCallerOf(f.door.caller);
  f.door.caller.MinutesUsed = 12;
  f.door.state.Title = kGameTitle;
  f.door.state.CommandLine = "DOOR.CFG";
  f.door.state.Row = 5;
  f.door.state.Column = 1;
  // Drops the line calls made during the setup, so that tests can compare the list with exactly
  // what the end of the call did.
  f.line.calls.clear();
}

// Without ANSI there is no cursor positioning, so the centring is done with spaces. The expected
// indents fit (60 - title length) / 2, where 60 is 80 columns less the 20 of "Thank you for using
// ". Ten characters give 25, eleven give 24.5 and so 24, nine give 25.5 and so 26: halves go to
// the even number. The 70-character title gets an indent of 1 but is still sent in full.
TEST(EndCall, PlainCallersGetTheFarewellIndentedByHand) {
  const struct {
    const char* name;
    std::string title;
    size_t indent;
  } cases[] = {
      {"ten characters", "KNUCKLEBOX", 25},
      {"a half rounds down to even", "KNUCKLEBOX2", 24},
      {"a half rounds up to even", "KNUCKLEBO", 26},
      {"too long is cut for the indent", std::string(70, 'K'), 1},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    Caller(f, 0);
    f.door.state.Title = c.title;
    EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall("Y"); }), 0) << "case " << c.name;
    EXPECT_EQ(f.line.sent, "\r\n" + std::string(c.indent, ' ') + "Thank you for using " + c.title + "\r\n\r\n" +
                               std::string(22, ' ') + "Please wait while Test BBS reloads. \r\n")
        << "case " << c.name;
  }
}

// The caller starts on row 5, so the farewell lands on row 6 and the reload line on row 8. Column
// 25 counts from 1. Each change of colour is closed by a reset before the next one opens, which is
// why the expected strings hold pairs of sequences.
TEST(EndCall, AnsiCallersGetTheFarewellCentredInColour) {
  testing::DoorFixture f;
  Caller(f, -1);
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall("Y"); }), 0);
  EXPECT_TRUE(Contains(f.line.sent,
                       "\x1b[6;25f\x1b[1;33;40mThank you for using \x1b[0m\x1b[1;31;40mKNUCKLEBOX"
                       "\x1b[0m\x1b[1;33;40m\x1b[0m"))
      << f.line.sent;
  EXPECT_TRUE(Contains(f.line.sent,
                       "\x1b[8;22f\x1b[1;36;40mPlease wait while \x1b[0m\x1b[1;35;40mTest BBS"
                       "\x1b[0m\x1b[1;36;40m reloads.\x1b[0m"))
      << f.line.sent;
}

// The mode is taken in either case, and an empty one behaves as N. Y adds the farewell, G adds the
// log-off text, sets LogoffRequested and changes the exit code to 62. The drop file and the
// closing of the line do not depend on the mode.
TEST(EndCall, EachModeWritesTheDropFileBack) {
  const struct {
    const char* mode;
    bool farewell;
    bool logoff;
    int exit_code;
  } cases[] = {
      {"Y", true, false, 0}, {"y", true, false, 0},  {"N", false, false, 0},
      {"", false, false, 0}, {"G", false, true, 62}, {"g", false, true, 62},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    Caller(f, -1);
    EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall(c.mode); }), c.exit_code) << "mode " << c.mode;
    EXPECT_EQ(Contains(f.line.sent, "Thank you for using"), c.farewell) << "mode " << c.mode;
    EXPECT_EQ(Contains(f.line.sent, "Thanks for calling, JOHN!"), c.logoff) << "mode " << c.mode;
    EXPECT_EQ(f.door.caller.LogoffRequested, c.logoff ? 1 : 0) << "mode " << c.mode;
    EXPECT_TRUE(TempDir::Exists("DOOR.SYS")) << "mode " << c.mode;
    EXPECT_FALSE(f.line.open) << "mode " << c.mode;
  }
}

// A drop file whose reading was cut short holds what the BBS wrote; the
// end of the call leaves it so.
TEST(EndCall, ADropFileNotReadWholeIsNotWrittenBack) {
  testing::DoorFixture f;
  Caller(f, -1);
  // The file starts empty, so any write-back would show up as content.
  TempDir::Write("DOOR.SYS", "");
  f.door.state.DropFileUnread = true;
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall("Y"); }), 0);
  EXPECT_EQ(TempDir::Read("DOOR.SYS"), "");
}

// Types 4 and 8 end a log-off with 1, the others here with 62. The exit code does not tell whether
// a file was written: types 5 and 9 give 62 as type 3 does, yet leave no file.
TEST(EndCall, LogOffExitCodeFollowsTheDropFile) {
  const struct {
    const char* name;
    int16_t type;
    const char* path;
    int exit_code;
    bool written;
  } cases[] = {
      {"DOOR.SYS", 3, "DOOR.SYS", 62, true},        {"CALLINFO.BBS", 4, "CALLINFO.BBS", 1, true},
      {"USERINFO.DAT", 8, "USERINFO.DAT", 1, true}, {"no drop file", 5, "NONE.SYS", 62, false},
      {"GTUSER.BBS", 9, "GTUSER.BBS", 62, false},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    Caller(f, -1);
    f.door.caller.DropFileType = c.type;
    f.door.caller.DropFilePath = c.path;
    EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall("G"); }), c.exit_code) << "case " << c.name;
    EXPECT_EQ(TempDir::Exists(c.path), c.written) << "case " << c.name;
  }
}

TEST(EndCall, LogOffShowsTheMinutesAndHangsUp) {
  testing::DoorFixture f;
  Caller(f, -1);
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall("G"); }), 62);
  const std::string& sent = f.line.sent;
  EXPECT_TRUE(Contains(sent, "\x1b[1;36;40mMinutes Used: 12\x1b[0m")) << sent;
  EXPECT_TRUE(Contains(sent, "\x1b[1;32;40mThanks for calling, JOHN!\x1b[0m")) << sent;
  EXPECT_GT(sent.find("ATH1\r\n"), sent.find("Thanks for calling")) << sent;
  // DTR is dropped and raised again before the close, so the hang-up happens while the line is
  // still open.
  EXPECT_EQ(f.line.calls, (std::vector<std::string>{"dtr 0", "dtr 1", "close"}));
  EXPECT_EQ(f.line.drains, 1) << "what was sent last left before the line was closed";
  // The log-off sleeps for four two-second pauses in all.
  EXPECT_EQ(f.clock.slept_ms, 4 * DelayMs(2));
  EXPECT_FALSE(f.door.state.CarrierEventEnabled);
}

// A local caller who came through a drop file still has it written back, and G still gives 62.
// Nothing may be sent to the line or called on it, not even a close.
TEST(EndCall, ALocalCallerFromADropFileIsWrittenBackWithoutTheLine) {
  testing::DoorFixture f;
  Caller(f, -1);
  f.door.caller.BaudRate = "LOCAL";
  f.door.caller.LocalMode = 1;
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall("G"); }), 62);
  EXPECT_TRUE(TempDir::Exists("DOOR.SYS"));
  EXPECT_TRUE(f.line.calls.empty());
  EXPECT_EQ(f.line.sent, "");
}

TEST(EndCall, ALocalTestCallReturnsToDosInEveryMode) {
  for (const char* mode : {"Y", "G", "N"}) {
    testing::DoorFixture f;
    // The command line is LOCAL here and not a configuration file as in the test above. The call
    // then ends with 0 even for G, and the drop file is not written although its type and path are
    // set.
    f.door.state.CommandLine = "LOCAL";
    f.door.caller.BaudRate = "LOCAL";
    f.door.caller.LocalMode = 1;
    f.door.caller.ScreenDisplay = -1;
    f.door.caller.DropFileType = 3;
    f.door.caller.DropFilePath = "DOOR.SYS";
    f.door.state.Row = 5;
    // The screen's own cursor is set to agree with state.Row, so the message is expected on the
    // following row, 6.
    f.console.Screen().SetCursor(5, 1);
    EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall(mode); }), 0) << "mode " << mode;
    EXPECT_EQ(f.console.Screen().RowText(6).substr(0, 20), "Returning you to DOS") << "mode " << mode;
    EXPECT_FALSE(TempDir::Exists("DOOR.SYS")) << "mode " << mode;
    EXPECT_EQ(f.line.sent, "") << "mode " << mode;
    EXPECT_TRUE(f.line.calls.empty()) << "mode " << mode;
  }
}

// A type that cannot be written does not stop the ending: the sysop sees the notice for four
// seconds, then the line is closed and the exit code stays 0.
TEST(EndCall, AnUnknownDropFileTypeShowsTheNoticeAndStillEnds) {
  testing::DoorFixture f;
  Caller(f, -1);
  f.door.caller.DropFileType = 0;
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall("N"); }), 0);
  EXPECT_EQ(f.console.Screen().RowText(20).substr(19, 27), "Error writing System File!!");
  EXPECT_EQ(f.clock.slept_ms, DelayMs(4));
  EXPECT_FALSE(f.line.open);
}

// An error left pending is appended after what the log already holds. This form says AT LINE with
// the pending line number, unlike the "in Line" form of ReportError. Mode N has not waited by
// then, so the stamp is still the starting time.
TEST(EndCall, APendingErrorIsLogged) {
  testing::DoorFixture f;
  Caller(f, -1);
  f.door.caller.DropFileType = kUnusedDropFile;
  f.door.state.PendingErrorCode = 57;
  f.door.state.PendingErrorLine = 3;
  TempDir::Write("PORTICO.ERR", "earlier line\r\n");
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall("N"); }), 0);
  EXPECT_EQ(TempDir::Read("PORTICO.ERR"),
            "earlier line\r\nPortico: ERROR #  57  AT LINE  3  ON 12-22-2026 AT 10:00:00\r\n");
}

TEST(CarrierLost, WritesTheDropFileBackAndShowsTheSysopOnly) {
  const struct {
    const char* name;
    int16_t screen_display;
    int16_t logoff;
    int exit_code;
  } cases[] = {
      {"display on", -1, 0, 0},
      {"display off", 0, 0, 0},
      {"marked for log-off", -1, 1, 62},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    Caller(f, -1);
    f.door.caller.ScreenDisplay = c.screen_display;
    // A call already marked for log-off keeps the exit code 62 when the carrier drops.
    f.door.caller.LogoffRequested = c.logoff;
    f.line.DropCarrier();
    EXPECT_EQ(f.ExitCodeOf([&] { f.door.CarrierLost(); }), c.exit_code) << "case " << c.name;
    EXPECT_TRUE(TempDir::Exists("DOOR.SYS")) << "case " << c.name;
    EXPECT_FALSE(f.door.state.CarrierEventEnabled) << "case " << c.name;
    const ScreenModel& screen = f.console.Screen();
    const bool shown = c.screen_display == -1;
    // Comparing with shown checks both directions: with the display off the text must not be
    // there. The text starts in column 20, and "Carrier lost ... " takes 17 columns, so column 37
    // is the L of Loading, in its second colour.
    EXPECT_EQ(screen.RowText(10).substr(19, 33) == "Carrier lost ... Loading Test BBS", shown)
        << "case " << c.name << ": " << screen.RowText(10);
    if (shown) {
      EXPECT_EQ(screen.Cell(10, 20).attr, 12) << "case " << c.name;
      EXPECT_EQ(screen.Cell(10, 37).attr, 11) << "case " << c.name;
    }
    EXPECT_FALSE(Contains(f.line.sent, "Carrier lost")) << "case " << c.name;
  }
}

// The game's save at the end of the call runs once, before the drop file
// is written back, also when the end of call is reached again from inside
// it; a failure in it is logged and the call ends as usual.
TEST(EndCall, RunsTheGamesSaveOnceAndLogsItsFailure) {
  const struct {
    const char* name;
    bool fails;
  } cases[] = {{"a save that ends the call again", false}, {"a save that fails", true}};
  for (const auto& c : cases) {
    testing::DoorFixture f;
    Caller(f, -1);
    int runs = 0;
    // Starts as true so that a save that never ran would fail the check below.
    bool written_before = true;
    f.door.AtEndOfCall([&](const std::string&) {
      ++runs;
      written_before = TempDir::Exists("DOOR.SYS");
      if (c.fails) Fail(kDiskFull);
      // Enters the ending again from inside the save. Without a guard the save would call itself
      // without end; runs must stay 1.
      f.door.CarrierLost();
    });
    EXPECT_EQ(f.ExitCodeOf([&] { f.door.EndCall("Y"); }), 0) << "case " << c.name;
    EXPECT_EQ(runs, 1) << "case " << c.name;
    EXPECT_FALSE(written_before) << "case " << c.name;
    EXPECT_EQ(Contains(TempDir::Read("PORTICO.ERR"), "Portico: ERROR #  61  AT LINE  0  ON 12-22-2026"), c.fails)
        << "case " << c.name;
    EXPECT_FALSE(f.line.open) << "case " << c.name;
  }
}

}  // namespace
}  // namespace knbox
