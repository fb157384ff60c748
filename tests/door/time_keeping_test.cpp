#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/time_rules.h"
#include "services/dos.h"
#include "tests/fakes/door_fixture.h"

namespace knbox {
namespace {

using testing::TempDir;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(AccountTime, MinutesElapsedUsedAndLeft) {
  const struct {
    const char* name;
    TimeInputs in;
    TimeFigures out;
  } cases[] = {
      {"same minute", {600, 600, 590, 60, 0}, {600, 0, 10, 60}},
      {"half an hour in", {630, 600, 590, 60, 0}, {630, 30, 40, 30}},
      {"sysop took five", {630, 600, 590, 60, 5}, {630, 30, 40, 25}},
      {"sysop gave ten", {630, 600, 590, 60, -10}, {630, 30, 40, 40}},
      {"past midnight", {1, 1438, 1430, 60, 0}, {1441, 3, 11, 57}},
      {"logged on before midnight, door after", {5, 2, 1430, 60, 0}, {5, 3, 15, 57}},
      {"time used up", {700, 600, 590, 60, 0}, {700, 100, 110, 0}},
      {"exactly used up", {660, 600, 590, 60, 0}, {660, 60, 70, 0}},
  };
  for (const auto& c : cases) {
    const TimeFigures f = AccountTime(c.in);
    EXPECT_EQ(f.NowMinute, c.out.NowMinute) << "case " << c.name;
    EXPECT_EQ(f.ElapsedMinutes, c.out.ElapsedMinutes) << "case " << c.name;
    EXPECT_EQ(f.MinutesUsed, c.out.MinutesUsed) << "case " << c.name;
    EXPECT_EQ(f.MinutesLeftNow, c.out.MinutesLeftNow) << "case " << c.name;
  }
}

TEST(IdleSeconds, CountsAcrossMidnightButNotBackwards) {
  const struct {
    const char* name;
    int32_t now, last, idle;
  } cases[] = {
      {"plain", 36010, 36000, 10},
      {"none", 36000, 36000, 0},
      {"across midnight", 20, 86390, 30},
      {"clock set back an hour", 7200, 10800, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IdleSeconds(c.now, c.last), c.idle) << "case " << c.name;
}

TEST(InLineResetWindow, BoundsIncluded) {
  const struct {
    int32_t idle;
    bool in;
  } cases[] = {{49, false},  {50, true},  {52, true},  {55, true},   {56, false},
               {109, false}, {110, true}, {115, true}, {116, false}, {0, false}};
  for (const auto& c : cases) EXPECT_EQ(InLineResetWindow(c.idle), c.in) << "idle " << c.idle;
}

TEST(KeyboardTimeoutMessage, MinutesAndHundredths) {
  EXPECT_EQ(KeyboardTimeoutMessage(300), "Keyboard timeout after 5.0 minutes . . .");
  EXPECT_EQ(KeyboardTimeoutMessage(90), "Keyboard timeout after 1.50 minutes . . .");
  EXPECT_EQ(KeyboardTimeoutMessage(100), "Keyboard timeout after 1.66 minutes . . .");
}

TEST(MsToNextSecond, WhereTheRoundedSecondChanges) {
  const struct {
    int hundredths;
    int64_t ms;
  } cases[] = {{0, 500}, {49, 10}, {50, 1000}, {99, 510}};
  for (const auto& c : cases) {
    ClockReading now;
    now.hundredths = c.hundredths;
    EXPECT_EQ(MsToNextSecond(now), c.ms) << "hundredths " << c.hundredths;
  }
}

// Seconds of the day: 36001 is 10:00:01. Status refreshes at 36030 and
// 36060; a caller silent since 36001 reaches the line-reset window (idle
// 50) at 36051 and the keyboard time-out (idle 301) at 36302.
TEST(SecondsToNextCheck, TheFirstSecondAtWhichACheckActs) {
  const struct {
    const char* name;
    CheckTimes at;
    int32_t most, seconds;
  } cases[] = {
      {"status refresh", {36010, 36010, 36010, 0, true}, 400, 20},
      {"a refresh just done waits for the next", {36030, 36030, 36030, 0, true}, 400, 30},
      {"line-reset window opens", {36050, 36001, 36001, 0, true}, 400, 1},
      {"every second inside the window", {36053, 36001, 36001, 0, true}, 400, 1},
      {"last second of the window", {36055, 36001, 36001, 0, true}, 400, 1},
      {"after the window", {36057, 36001, 36001, 0, true}, 400, 3},
      {"second window", {36110, 36001, 36001, 0, true}, 400, 1},
      {"no reset without one", {36050, 36001, 36001, 0, false}, 400, 10},
      {"keyboard time-out after 300 seconds", {36301, 36001, 36001, 0, false}, 400, 1},
      {"input time-out after its seconds", {36031, 36031, 36001, 30, false}, 400, 1},
      {"negative input time-out", {36031, 36031, 36001, -30, false}, 400, 1},
      {"status refresh at midnight", {86399, 86390, 86390, 0, false}, 400, 1},
      {"nothing due within most", {36001, 36001, 36001, 0, true}, 2, 2},
      {"due exactly at most", {36028, 36028, 36028, 0, true}, 2, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsToNextCheck(c.at, c.most), c.seconds) << "case " << c.name;
}

TEST(MsUntilSecondAfter, CountsFromTheReadingToTheRoundedSecond) {
  const struct {
    const char* name;
    int second, hundredths;  // the reading: 10:00:second.hundredths
    int32_t from, seconds;
    int64_t ms;
  } cases[] = {
      {"next second", 0, 0, 36000, 1, 500},
      {"two seconds on", 0, 0, 36000, 2, 1500},
      {"read late in the second", 1, 20, 36000, 2, 300},
      {"already there", 2, 0, 36000, 2, 0},
      {"already past", 5, 0, 36000, 2, 0},
      {"clock set back", 0, 0, 36100, 2, 1500},
  };
  for (const auto& c : cases) {
    const ClockReading reading{2026, 12, 22, 10, 0, c.second, c.hundredths};
    EXPECT_EQ(MsUntilSecondAfter(reading, c.from, c.seconds), c.ms) << "case " << c.name;
  }
}

TEST(ChatMinutes, LengthOfAChat) {
  const struct {
    int start, end, minutes;
  } cases[] = {
      {10 * 60 + 58, 11 * 60 + 3, 5},
      {600, 600, 0},
      {23 * 60 + 58, 3, 5},  // across midnight
      {0, 23 * 60 + 59, 1439},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChatMinutes(c.start, c.end), c.minutes) << "from " << c.start << " to " << c.end;
}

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
  f.door.state.Title = "KNUCKLEBOX";
  f.door.state.Row = 5;
  f.door.state.Column = 1;
  f.line.calls.clear();
}

// The exit code of CheckTime for a caller idle that long, or -1 when the
// call goes on.
int CheckAfterIdle(testing::DoorFixture& f, int32_t idle) {
  int32_t last = f.door.SecondsNow() - idle;
  return f.ExitCodeOf([&] { f.door.CheckTime(last); });
}

TEST(CheckTime, KeyboardTimeoutAfterMoreThanFiveMinutes) {
  const struct {
    int32_t idle;
    bool ends;
  } cases[] = {{299, false}, {300, false}, {301, true}, {1000, true}};
  for (const auto& c : cases) {
    testing::DoorFixture f;
    MidCall(f);
    EXPECT_EQ(CheckAfterIdle(f, c.idle), c.ends ? 0 : -1) << "idle " << c.idle;
    EXPECT_EQ(Has(f.line.sent, "Keyboard timeout after 5.0 minutes . . .\x1b[0m\a"), c.ends)
        << "idle " << c.idle << ": " << f.line.sent;
    EXPECT_EQ(Has(f.line.sent, "Thank you for using "), c.ends) << "farewell, idle " << c.idle;
    EXPECT_EQ(TempDir::Exists("DOOR.SYS"), c.ends) << "idle " << c.idle;
  }
}

TEST(CheckTime, ACallerIdleAcrossMidnightIsStillCutOff) {
  testing::DoorFixture f;
  MidCall(f);
  f.clock.Set(2026, 12, 22, 0, 5, 0);
  int32_t last = 23 * 3600 + 59 * 60 + 50;
  EXPECT_EQ(f.ExitCodeOf([&] { f.door.CheckTime(last); }), 0);
  EXPECT_TRUE(Has(f.line.sent, "Keyboard timeout after")) << f.line.sent;
}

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
    int32_t last = f.door.SecondsNow();
    const int code = f.ExitCodeOf([&] { f.door.CheckTime(last); });
    EXPECT_EQ(code, c.ends ? 0 : -1) << "minutes left " << c.left;
    EXPECT_EQ(Has(f.line.sent, "Sorry, but your time has expired!\x1b[0m\a"), c.ends)
        << "minutes left " << c.left << ": " << f.line.sent;
    EXPECT_EQ(TempDir::Exists("DOOR.SYS"), c.ends) << "minutes left " << c.left;
  }
}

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

TEST(CheckTime, ALineResetThatFindsTheCarrierGoneEndsTheCall) {
  testing::DoorFixture f;
  MidCall(f);
  f.line.DropCarrier();
  EXPECT_EQ(CheckAfterIdle(f, 52), 0);
  EXPECT_TRUE(TempDir::Exists("DOOR.SYS"));
  EXPECT_TRUE(Has(f.console.Screen().RowText(10), "Carrier lost ... Loading Test BBS"));
}

TEST(CheckTime, ALineResetWithoutTheFossilDriverEndsTheCall) {
  testing::DoorFixture f;
  MidCall(f);
  f.door.state.FossilMode = 1;
  f.line.fossil_status = 0;
  EXPECT_EQ(CheckAfterIdle(f, 52), 0);
  EXPECT_TRUE(Has(f.console.Screen().RowText(10), "Fossil driver not initialized!"));
  EXPECT_TRUE(TempDir::Exists("DOOR.SYS"));
}

}  // namespace
}  // namespace knbox
