// The clock arithmetic of a call, as pure functions of the values it uses:
// the minutes used and left, the caller's idle time, the idle windows in
// which the serial line is reset, the keyboard time-out's message, and the
// length of a sysop chat.
#pragma once

#include <cstdint>
#include <string>

#include "services/clock.h"

namespace knbox {

// A caller idle for more than this many seconds is cut off.
constexpr int32_t kKeyboardTimeout = 300;
// A waiting input draws the status rows again at every multiple of this
// second of the day.
constexpr int32_t kStatusRefreshSeconds = 30;

struct TimeFigures {
  int16_t NowMinute;
  int16_t ElapsedMinutes;
  int16_t MinutesUsed;
  int16_t MinutesLeftNow;
};

struct TimeInputs {
  int minute_of_day;  // hours x 60 + minutes of the clock now
  int16_t door_start_minute;
  int16_t logon_minute;
  int16_t minutes_left;
  int16_t time_adjust;
};

// Minutes past midnight since the door started count on from 1440. A
// figure too large for its field is error 6.
TimeFigures AccountTime(const TimeInputs& in);

// Seconds from last_activity to now. A clock that passed midnight since then
// adds the day, so an idle caller is still cut off after midnight; a clock
// set back (an hour at the end of summer time) counts as no idle time.
int32_t IdleSeconds(int32_t now, int32_t last_activity);

// An input with a time-out (seconds, sign ignored; 0: none) started at
// `started` has run out at `now`: more than that many seconds have passed.
bool InputTimedOut(int32_t now, int32_t started, int32_t timeout);

// 50 to 55 and 110 to 115 seconds of silence, bounds included.
bool InLineResetWindow(int32_t idle_seconds);

// "Keyboard timeout after 5.0 minutes . . ." for 300 seconds.
std::string KeyboardTimeoutMessage(int32_t timeout_seconds);

// How many minutes a sysop chat took, from the minutes of the day at which
// it began and ended; a chat that runs past midnight is counted across the
// day boundary.
int ChatMinutes(int start_minute, int end_minute);

// Milliseconds until SecondsOfDay next changes (it rounds the hundredths).
int64_t MsToNextSecond(const ClockReading& now);

// What a waiting input's checks act on, as seconds of the day.
struct CheckTimes {
  int32_t now;            // the second whose checks have just run
  int32_t last_activity;  // base of the keyboard time-out
  int32_t input_started;  // base of the input's own time-out
  int32_t input_timeout;  // seconds, sign ignored; 0: none
  bool line_resets;       // a silence resets the line (a remote call with time left)
  bool time_used_up;      // the minutes left are at their end: the next pass ends the call
};

// How many seconds after now the checks next act: a status refresh, the
// keyboard time-out, a second in a line-reset window, the input's own
// time-out. most when none of them falls in the seconds up to most; 0 when
// the next pass ends the call already (the time used up, also by the
// refresh of this very pass, or a keyboard time-out due now).
int32_t SecondsToNextCheck(const CheckTimes& at, int32_t most);

// Milliseconds from the reading until SecondsOfDay reaches the second
// `seconds` after `from`; 0 once it has.
int64_t MsUntilSecondAfter(const ClockReading& reading, int32_t from, int32_t seconds);

}  // namespace knbox
