/*
 * Tests the door's clock arithmetic and CheckTime, which decides from the last activity and the
 * minutes left whether a call goes on. Time comes from a settable clock, and what the door does is
 * read from the fake line, the local screen, the drop file and the exit code. A call that
 * CheckTime ends exits with 0 and leaves DOOR.SYS behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "services/dos.h"
#include "tests/support/door_fixture.h"
#include "tests/support/text_search.h"

namespace knbox {
namespace {

using testing::Contains;
using testing::TempDir;

// From 50 hundredths on, the time rounds up to the next second.
TEST(SecondsNow, RoundsTheHundredths) {
  const struct {
    int hour, minute, second, hundredths;
    int32_t seconds;
  } cases[] = {{0, 0, 0, 0, 0}, {10, 0, 0, 49, 36000}, {10, 0, 0, 50, 36001}, {23, 59, 59, 0, 86399}};
  for (const auto& c : cases) {
    testing::DoorFixture f;
    f.clock.Set(2026, 12, 22, c.hour, c.minute, c.second, c.hundredths);
    EXPECT_EQ(f.door.SecondsNow(), c.seconds) << c.hour << ":" << c.minute << ":" << c.second;
  }
}

// After midnight a day's 1440 minutes are added, so 00:01 counts as 1441. Less the start at 1438
// that makes 3 elapsed, and less the logon at 1430 it makes 11 used.
TEST(TimeAccounting, ADoorStartedBeforeMidnightCountsOn) {
  testing::DoorFixture f;
  f.clock.Set(2026, 12, 22, 23, 58, 0);
  f.door.state.DoorStartMinute = 23 * 60 + 58;
  f.door.caller.LogonMinute = 23 * 60 + 50;
  f.door.caller.MinutesLeft = 60;
  f.clock.AdvanceSeconds(3 * 60);
  f.door.TimeAccounting();
  EXPECT_EQ(f.door.state.NowMinute, 1441);
  EXPECT_EQ(f.door.state.ElapsedMinutes, 3);
  EXPECT_EQ(f.door.caller.MinutesUsed, 11);
  EXPECT_EQ(f.door.caller.MinutesLeftNow, 57);
}

// A remote caller in the middle of a call, with a DOOR.SYS to write back.
void MidCall(testing::DoorFixture& f) {
  f.RemoteAnsiCaller();
  f.door.caller.DropFilePath = "DOOR.SYS";
  f.door.caller.BbsName = "Test BBS";
  f.door.shown = ShownCallerOf(f.door.caller);
  f.door.state.Title = kGameTitle;
  f.door.state.Row = 5;
  f.door.state.Column = 1;
  // Cleared last, so that the log holds only what CheckTime does to the line.
  f.line.calls.clear();
}

// The exit code of CheckTime for a caller idle that long, or -1 when the
// call goes on.
int CheckAfterIdle(testing::DoorFixture& f, int32_t idle) {
  int32_t last = f.door.SecondsNow() - idle;
  return f.ExitCodeOf([&] { f.door.CheckTime(last); });
}

// The limit is 300 seconds, and exactly 300 still passes.
TEST(CheckTime, KeyboardTimeoutAfterMoreThanFiveMinutes) {
  const struct {
    int32_t idle;
    bool ends;
  } cases[] = {{299, false}, {300, false}, {301, true}, {1000, true}};
  for (const auto& c : cases) {
    testing::DoorFixture f;
    MidCall(f);
    EXPECT_EQ(CheckAfterIdle(f, c.idle), c.ends ? 0 : -1) << "idle " << c.idle;
    EXPECT_EQ(Contains(f.line.sent, "Keyboard timeout after 5.0 minutes . . .\x1b[0m\a"), c.ends)
        << "idle " << c.idle << ": " << f.line.sent;
    EXPECT_EQ(Contains(f.line.sent, "Thank you for using "), c.ends) << "farewell, idle " << c.idle;
    EXPECT_EQ(TempDir::Exists("DOOR.SYS"), c.ends) << "idle " << c.idle;
  }
}

// 23:59:50 is second 86390 and 00:05:00 is second 300. Without the day's 86400 seconds the
// difference would be negative; with them it is 310, just over the limit.
TEST(CheckTime, ACallerIdleAcrossMidnightIsStillCutOff) {
  testing::DoorFixture f;
  MidCall(f);
  f.clock.Set(2026, 12, 22, 0, 5, 0);
  int32_t last = 23 * 3600 + 59 * 60 + 50;
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.CheckTime(last); }), 0);
  EXPECT_TRUE(Contains(f.line.sent, "Keyboard timeout after")) << f.line.sent;
}

// Zero stands for no activity yet. It is replaced by the present time, 36000 at 10:00, and not
// taken as ten hours of silence.
TEST(CheckTime, AnUnsetLastActivityStartsTheCount) {
  testing::DoorFixture f;
  MidCall(f);
  int32_t last = 0;
  f.door.CheckTime(last);
  EXPECT_EQ(last, 36000);
}

TEST(CheckTime, TimeExpiresAtOneMinuteLeft) {
  const struct {
    int16_t left;
    bool ends;
  } cases[] = {{3, false}, {2, false}, {1, true}, {0, true}};
  for (const auto& c : cases) {
    testing::DoorFixture f;
    MidCall(f);
    f.door.caller.MinutesLeftNow = c.left;
    // No idle time at all, so only the minutes left can end the call.
    int32_t last = f.door.SecondsNow();
    const int code = f.ExitCodeOf([&] { f.door.CheckTime(last); });
    EXPECT_EQ(code, c.ends ? 0 : -1) << "minutes left " << c.left;
    EXPECT_EQ(Contains(f.line.sent, "Sorry, but your time has expired!\x1b[0m\a"), c.ends)
        << "minutes left " << c.left << ": " << f.line.sent;
    EXPECT_EQ(TempDir::Exists("DOOR.SYS"), c.ends) << "minutes left " << c.left;
  }
}

// A silent remote line is closed and reopened when the idle time is 50 to 55 or 110 to 115
// seconds. The call goes on, the carrier event is enabled afterwards, and LocalMode keeps its
// value. Local calls have no line to reset, whether they come from the command line or a drop
// file.
TEST(CheckTime, ResetsTheLineOfASilentRemoteCallOnly) {
  enum class Kind { kRemote, kLocalTestCall, kLocalFromDropFile };
  const struct {
    const char* name;
    Kind kind;
    int32_t idle;
    bool resets;
  } cases[] = {
      {"remote 49", Kind::kRemote, 49, false},
      {"remote 50", Kind::kRemote, 50, true},
      {"remote 52", Kind::kRemote, 52, true},
      {"remote 55", Kind::kRemote, 55, true},
      {"remote 56", Kind::kRemote, 56, false},
      {"remote 110", Kind::kRemote, 110, true},
      {"remote 115", Kind::kRemote, 115, true},
      {"remote 116", Kind::kRemote, 116, false},
      {"LOCAL test call 52", Kind::kLocalTestCall, 52, false},
      {"local drop file 52", Kind::kLocalFromDropFile, 52, false},
  };
  for (const auto& c : cases) {
    testing::DoorFixture f;
    MidCall(f);
    if (c.kind != Kind::kRemote) {
      f.door.caller.BaudRate = "LOCAL";
      f.door.caller.LocalMode = 1;
    }
    if (c.kind == Kind::kLocalTestCall) f.door.state.CommandLine = "LOCAL";
    EXPECT_EQ(CheckAfterIdle(f, c.idle), -1) << "case " << c.name;
    const std::vector<std::string> reset = {"close", "open 2"};
    EXPECT_EQ(f.line.calls, c.resets ? reset : std::vector<std::string>{}) << "case " << c.name;
    EXPECT_EQ(f.clock.slept_ms, c.resets ? DelayMs(2) : 0) << "case " << c.name;
    EXPECT_TRUE(f.door.state.CarrierEventEnabled) << "case " << c.name;
    EXPECT_EQ(f.door.caller.LocalMode, c.kind == Kind::kRemote ? 0 : 1) << "case " << c.name;
  }
}

// 52 seconds lies inside the first reset window and far below the timeout, so the reset alone can
// end this call.
TEST(CheckTime, ALineResetThatFindsTheCarrierGoneEndsTheCall) {
  testing::DoorFixture f;
  MidCall(f);
  f.line.DropCarrier();
  EXPECT_EQ(CheckAfterIdle(f, 52), 0);
  EXPECT_TRUE(TempDir::Exists("DOOR.SYS"));
  EXPECT_TRUE(Contains(f.console.Screen().RowText(10), "Carrier lost ... Loading Test BBS"));
}

TEST(CheckTime, ALineResetWithoutTheFossilDriverEndsTheCall) {
  testing::DoorFixture f;
  MidCall(f);
  f.door.state.FossilMode = 1;
  // With FossilMode set, a status of 0 stands for a driver that does not answer when the line is
  // reopened.
  f.line.fossil_status = 0;
  EXPECT_EQ(CheckAfterIdle(f, 52), 0);
  EXPECT_TRUE(Contains(f.console.Screen().RowText(10), "Fossil driver not initialized!"));
  EXPECT_TRUE(TempDir::Exists("DOOR.SYS"));
}

}  // namespace
}  // namespace knbox
