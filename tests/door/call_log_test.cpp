/*
 * Checks the wording of the call log and when its lines are written. The first tests call the text
 * functions directly with plain values. The CallLogTest ones drive a door through start, failure
 * and end, then read KNBOX.LOG back from the working folder. A call's end is logged only after its
 * start, and once; failures are logged without a start as well. The fixture's clock stands at
 * 2026-12-22 10:00:00 until a test moves it, which makes whole lines comparable.
 */
#include "door/call_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "services/failure.h"
#include "tests/support/door_fixture.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox {
namespace {

using testing::DoorFixture;
using testing::TempDir;

// Node 0 leaves out the "node" prefix, and only a count of 1 gives "minute". Seconds are cut to
// whole minutes: 12 * 60 + 59 gives 12, 61 gives 1 and 6 gives 0. A negative length counts as 0.
TEST(CallLogWords, LinesOfACall) {
  EXPECT_EQ(CallLogName(" KNBOX "), "KNBOX.LOG");
  EXPECT_EQ(CallStartText(1, ShownText("John Doe"), "DOOR.SYS", 60),
            "node 1: call from John Doe, DOOR.SYS, 60 minutes left");
  EXPECT_EQ(CallStartText(12, ShownText(" SysOp "), "local test call", 1),
            "node 12: call from SysOp, local test call, 1 minute left");
  // Each control character becomes a blank, so a caller's name cannot send escape sequences to
  // whoever displays the log.
  EXPECT_EQ(CallStartText(2, ShownText("Evil\x1b[2J\x07Name"), "DOOR32.SYS", 5),
            "node 2: call from Evil [2J Name, DOOR32.SYS, 5 minutes left");
  EXPECT_EQ(CallEndText(3, ShownText("John Doe"), "carrier lost", 12 * 60 + 59),
            "node 3: call from John Doe ended after 12 minutes: carrier lost");
  EXPECT_EQ(CallEndText(0, ShownText("John Doe"), "quit", 6), "call from John Doe ended after 0 minutes: quit");
  EXPECT_EQ(CallEndText(0, ShownText("John Doe"), "quit", 61), "call from John Doe ended after 1 minute: quit");
  EXPECT_EQ(CallEndText(0, ShownText("John Doe"), "quit", -300), "call from John Doe ended after 0 minutes: quit")
      << "a clock set back";
}

// Stamps sort by date: year, month, day, then the time.
TEST(CallLogWords, StampsAreIsoDatesAndTimes) {
  EXPECT_EQ(LogStamp({2027, 1, 1, 0, 31, 48, 0}), "2027-01-01 00:31:48");
  EXPECT_EQ(LogStamp({2026, 12, 22, 9, 5, 7, 0}), "2026-12-22 09:05:07");
  // Holds because the parts run from year to second and are padded with zeros to a fixed width, so
  // comparing text compares times.
  EXPECT_LT(LogStamp({2026, 12, 31, 23, 59, 59, 0}), LogStamp({2027, 1, 1, 0, 0, 0, 0}));
}

TEST(CallLogWords, HowACallEnded) {
  // The file argument carries the signal's name for kSignal. For kError an empty file also drops
  // the comma before it.
  const struct {
    CallEnd end;
    int code;
    const char* file;
    const char* words;
  } cases[] = {
      {CallEnd::kQuit, 0, "", "quit"},
      {CallEnd::kLogOff, 0, "", "log-off"},
      {CallEnd::kCarrierLost, 0, "", "carrier lost"},
      {CallEnd::kSignal, 0, "SIGTERM", "signal SIGTERM"},
      {CallEnd::kAlreadyPlaying, 0, "", "refused: already playing on another node"},
      {CallEnd::kNoGamesToday, 0, "", "refused: no games left today"},
      {CallEnd::kBrokeToday, 0, "", "refused: no cash left today"},
      {CallEnd::kNoConnection, 0, "", "no caller's connection on standard input and output (/FD)"},
      {CallEnd::kTimeExpired, 0, "", "time expired"},
      {CallEnd::kKeyboardTimeout, 0, "", "keyboard time-out"},
      {CallEnd::kSysop, 0, "", "ended by the sysop"},
      {CallEnd::kNoAnsi, 0, "", "no ANSI terminal"},
      {CallEnd::kError, 61, "/srv/knbox/USER.DAT", "error 61, /srv/knbox/USER.DAT"},
      {CallEnd::kError, 57, "", "error 57"},
  };
  for (const auto& c : cases) EXPECT_EQ(HowCallEnded(c.end, c.code, c.file), c.words) << c.words;
}

TEST(CallLogWords, AFailureNamesWhatFailedAndItsFile) {
  EXPECT_EQ(FailureText(1, "drop file", "/srv/bbs/node1/DOOR.SYS", ReasonOfCode(53), 53),
            "node 1: drop file /srv/bbs/node1/DOOR.SYS: not found (error 53)");
  // An empty file and a code of 0 drop their parts of the line, just as node 0 does.
  EXPECT_EQ(FailureText(0, "command line", "", "no configuration file named", 0),
            "command line: no configuration file named");
  const struct {
    int code;
    const char* reason;
  } reasons[] = {
      {53, "not found"},         {76, "its folder does not exist"},
      {70, "permission denied"}, {75, "cannot be written (read-only or in use)"},
      {61, "disk full"},         {62, "ends too early"},
      {13, "not of its format"}, {6, "Overflow"},
      {27, "Undefined error"},
  };
  for (const auto& r : reasons) EXPECT_EQ(ReasonOfCode(r.code), r.reason) << r.code;
}

// Inherits the fixture instead of holding one, so tests use door and clock directly.
class CallLogTest : public ::testing::Test, public DoorFixture {
 protected:
  void SetUp() override {
    door.state.ShortName = kGameShortName;
    RemoteAnsiCaller();
    door.caller.FullName = "John Doe";
    // shown is a separate copy made from the caller, so it must be made again after the name
    // changes.
    door.shown = ShownCallerOf(door.caller);
    // The length of the call is counted from here, so it has to be the clock's present time.
    door.state.StartReading = door.Now();
  }
  // Reads the file anew at each call, so take the lines after the last action to be checked.
  std::vector<std::string> Logged() const { return testing::LinesOfFile(TempDir::Read("KNBOX.LOG"), "\n"); }
};

TEST_F(CallLogTest, AStartLineAndOneEndLine) {
  door.caller.DropFilePath = "DOOR.SYS";
  door.LogCallStart();
  // 7 minutes 30 seconds after the start: the stamp shows the full time, the length is cut to 7.
  clock.Set(2026, 12, 22, 10, 7, 30);
  door.LogCallEnd("quit");
  door.LogCallEnd("carrier lost");  // a second end of the same call writes nothing
  const std::vector<std::string> lines = Logged();
  // Stops the test here on a wrong count, since the lines are indexed next.
  ASSERT_EQ(lines.size(), 2u) << TempDir::Read("KNBOX.LOG");
  EXPECT_EQ(lines[0], "2026-12-22 10:00:00 node 1: call from John Doe, DOOR.SYS, 60 minutes left");
  EXPECT_EQ(lines[1], "2026-12-22 10:07:30 node 1: call from John Doe ended after 7 minutes: quit");
}

TEST_F(CallLogTest, NoEndLineWithoutAStart) {
  door.LogCallEnd("quit");
  EXPECT_FALSE(TempDir::Exists("KNBOX.LOG"));
}

// The subject is compared with the known paths to choose between "drop file", "configuration file"
// and plain "file". A backslash matches a slash and letter case is ignored: KNBOX.CFG is logged as
// knbox.cfg, the way ConfigPath spells it. A detail takes the place of the code's usual reason,
// and an empty subject makes it a run-time failure.
TEST_F(CallLogTest, AFailureIsNamedByWhatItsFileIs) {
  // Asked for at run time, because the log names files by their full path.
  const std::string here = std::filesystem::current_path().string();
  door.caller.DropFilePath = "NODE1\\DOOR.SYS";
  door.state.ConfigPath = "knbox.cfg";
  const struct {
    int code;
    std::string subject, detail, line;
  } cases[] = {
      {53, "NODE1/DOOR.SYS", "", "node 1: drop file " + here + "/NODE1/DOOR.SYS: not found (error 53)"},
      {62, "KNBOX.CFG", "",
       "node 1: configuration file " + here +
           "/knbox.cfg: ends too early: it needs the drop file, the BBS's "
           "name and the sysop's two names, then the game's six settings (error 62)"},
      {61, "USER.DAT", "", "node 1: file " + here + "/USER.DAT: disk full (error 61)"},
      {13, "NODE1/DOOR.SYS", "line 4 holds text",
       "node 1: drop file " + here + "/NODE1/DOOR.SYS: line 4 holds text (error 13)"},
      {6, "", "", "node 1: run-time failure: Overflow (error 6)"},
  };
  for (const auto& c : cases) door.TellFailure(c.code, c.subject, c.detail);
  const std::vector<std::string> lines = Logged();
  // One line per failure and no others; the loop below relies on it to index cases.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k], "2026-12-22 10:00:00 " + cases[k].line);
    ASSERT_LT(k, door.SysopLines().size());
    // The sysop is shown the same words, with the program's name in place of the stamp.
    EXPECT_EQ(door.SysopLines()[k], "knbox: " + cases[k].line);
  }
}

// The error trap tells the sysop before PORTICO.ERR gets its line, and
// ends the call's log with the error.
TEST_F(CallLogTest, AReportedErrorEndsTheCallInTheLog) {
  door.LogCallStart();
  // ReportError ends the program, so it runs inside ExitCodeOf, which hands back the exit code.
  // The test makes no LogCallEnd of its own: the end line comes from ReportError.
  EXPECT_EQ(ExitCodeOf([&] { door.ReportError(0, kDiskFull, "JACKPOT.DAT"); }), 0);
  const std::vector<std::string> lines = Logged();
  ASSERT_EQ(lines.size(), 3u) << TempDir::Read("KNBOX.LOG");
  const std::string file = std::filesystem::current_path().string() + "/JACKPOT.DAT";
  EXPECT_EQ(lines[1], "2026-12-22 10:00:00 node 1: file " + file + ": disk full (error 61)");
  EXPECT_EQ(lines[2], "2026-12-22 10:00:00 node 1: call from John Doe ended after 0 minutes: error 61, " + file);
  // Compares just the first 33 characters, which is the length of the expected text.
  EXPECT_EQ(TempDir::Read("PORTICO.ERR").substr(0, 33), "Portico: ERROR #  61  in Line 0  ");
}

// The BBS never sees a read-only drop file again, so the sysop's change to
// the caller's time is said in the log before the call's end.
TEST_F(CallLogTest, TheSysopsTimeChangeIsLoggedWhereNothingIsWrittenBack) {
  // A negative time_adjust is time given and a positive one is time taken: -10 reads "gave 10
  // minutes", 5 reads "took 5 minutes". DOOR.SYS is written back and a local call has type 0, so
  // neither needs the line.
  const struct {
    const char* name;
    int16_t type;
    int16_t time_adjust;
    const char* line;  // empty: none
  } cases[] = {
      {"given, BBSDEV.DRP", kBbsDevDrp, -10,
       "node 1: the sysop gave 10 minutes to the caller; BBSDEV.DRP is not written back, so the BBS does not see it"},
      {"taken, DOOR32.SYS", kDoor32Sys, 5,
       "node 1: the sysop took 5 minutes from the caller; DOOR32.SYS is not written back, so the BBS does not see it"},
      {"no change", kBbsDevDrp, 0, ""},
      {"written back", kDoorSys, -10, ""},
      {"a local test call", 0, -10, ""},
  };
  for (const auto& c : cases) {
    // Starts each case with no log, or the lines of earlier cases would be counted too.
    std::filesystem::remove("KNBOX.LOG");
    door.caller.DropFileType = c.type;
    door.state.TimeAdjust = c.time_adjust;
    // A new start opens the log for another end, so one door can serve all cases.
    door.LogCallStart();
    door.LogCallEnd("quit");
    const std::vector<std::string> lines = Logged();
    // Start and end, with the sysop's change between them where there is one to tell.
    const size_t expected = *c.line ? 3u : 2u;
    ASSERT_EQ(lines.size(), expected) << c.name << ": " << TempDir::Read("KNBOX.LOG");
    if (*c.line) {
      EXPECT_EQ(lines[1], std::string("2026-12-22 10:00:00 ") + c.line) << c.name;
    }
    EXPECT_NE(lines.back().find(" ended after 0 minutes: quit"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace knbox
