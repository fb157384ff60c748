// The time rules the door's time keeping applies: pure functions of the
// minutes and seconds they are given.
#include "door/time_rules.h"

#include <gtest/gtest.h>

namespace knbox {
namespace {

// Each case gives five inputs and expects four figures, all in minutes; the clock minutes count
// from midnight. When the present minute is smaller than the door's start, a day is added: minute
// 1 against 1438 becomes 1441, which leaves 3 elapsed. Minutes used get their own correction: with
// 5 against a logon at 1430 the present minute stays 5, yet the use is 5 + 1440 - 1430 = 15.
TEST(AccountTime, MinutesElapsedUsedAndLeft) {
  const struct {
    const char* name;
    TimeInputs in;
    // The last figure is the allowance less the elapsed minutes less the sysop's adjustment, so a
    // negative adjustment gives time: 60 - 30 + 10 = 40. It stops at 0: 100 minutes elapsed of 60
    // leave 0, not -40.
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

// Both a passed midnight and a clock set back make the plain difference negative. 20 - 86390 is
// nearly a whole day below zero and gains 86400 to give 30, while 7200 - 10800 is only an hour
// below and counts as no idle time.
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

// The windows are 50 to 55 and 110 to 115 seconds, with both ends inside; the cases sit on each
// bound and one second beyond it.
TEST(InLineResetWindow, BoundsIncluded) {
  const struct {
    int32_t idle;
    bool in;
  } cases[] = {{49, false},  {50, true},  {52, true},  {55, true},   {56, false},
               {109, false}, {110, true}, {115, true}, {116, false}, {0, false}};
  for (const auto& c : cases) EXPECT_EQ(InLineResetWindow(c.idle), c.in) << "idle " << c.idle;
}

// Whole minutes print with one decimal, others with two. The hundredths are cut, not rounded: 100
// seconds are 1.666 minutes and print as 1.66.
TEST(KeyboardTimeoutMessage, MinutesAndHundredths) {
  EXPECT_EQ(KeyboardTimeoutMessage(300), "Keyboard timeout after 5.0 minutes . . .");
  EXPECT_EQ(KeyboardTimeoutMessage(90), "Keyboard timeout after 1.50 minutes . . .");
  EXPECT_EQ(KeyboardTimeoutMessage(100), "Keyboard timeout after 1.66 minutes . . .");
}

// A reading rounds to the nearest second, so the rounded second changes at hundredth 50. From 49
// that is 10 ms away; at 50 the change has just happened and the next is a full 1000 ms off.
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
  // A result of 0 means a check acts at once, and no result exceeds most. The sign of the input
  // time-out does not matter: -30 acts like 30, at idle 31. A refresh falls on multiples of 30
  // seconds, so one made at 36030 is next due at 36060.
  const struct {
    const char* name;
    CheckTimes at;
    int32_t most, seconds;
  } cases[] = {
      {"status refresh", {36010, 36010, 36010, 0, true, false}, 400, 20},
      {"a refresh just done waits for the next", {36030, 36030, 36030, 0, true, false}, 400, 30},
      {"line-reset window opens", {36050, 36001, 36001, 0, true, false}, 400, 1},
      {"every second inside the window", {36053, 36001, 36001, 0, true, false}, 400, 1},
      {"last second of the window", {36055, 36001, 36001, 0, true, false}, 400, 1},
      {"after the window", {36057, 36001, 36001, 0, true, false}, 400, 3},
      {"second window", {36110, 36001, 36001, 0, true, false}, 400, 1},
      {"no reset without one", {36050, 36001, 36001, 0, false, false}, 400, 10},
      {"keyboard time-out after 300 seconds", {36301, 36001, 36001, 0, false, false}, 400, 1},
      {"input time-out after its seconds", {36031, 36031, 36001, 30, false, false}, 400, 1},
      {"negative input time-out", {36031, 36031, 36001, -30, false, false}, 400, 1},
      {"status refresh at midnight", {86399, 86390, 86390, 0, false, false}, 400, 1},
      {"nothing due within most", {36001, 36001, 36001, 0, true, false}, 2, 2},
      {"due exactly at most", {36028, 36028, 36028, 0, true, false}, 2, 2},
      {"time used up: the next pass ends the call", {36001, 36001, 36001, 0, true, true}, 2, 0},
      {"time used up by the refresh just done", {36030, 36030, 36030, 0, false, true}, 400, 0},
      {"keyboard time-out due now", {36302, 36001, 36001, 0, false, false}, 400, 0},
      {"keyboard time-out due now, across midnight", {101, 86200, 86200, 0, false, false}, 400, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsToNextCheck(c.at, c.most), c.seconds) << "case " << c.name;
}

// The rounded second N begins at N - 0.5, so 36002 is reached at 10:00:01.50: 300 ms after a
// reading of 10:00:01.20. With the clock set back behind from, the count starts at the reading
// instead, which keeps the wait at 1500 ms rather than over a minute and a half.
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

// An end before the start means midnight was passed, so a day is added: 3 + 1440 - 1438 = 5. Equal
// minutes give 0, not a whole day.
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

}  // namespace
}  // namespace knbox
