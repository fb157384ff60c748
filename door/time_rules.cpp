/*
 * Does a call's clock arithmetic on values passed in, keeping no state. IdleSeconds is the common
 * base: the time-out tests and both wait calculations measure through it, so they treat midnight
 * alike. SecondsToNextCheck finds the next second that needs action, and MsUntilSecondAfter turns
 * such a second into a wait.
 */
#include "door/time_rules.h"

#include <cstdlib>

#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

TimeFigures AccountTime(const TimeInputs& in) {
  int now_minute = in.minute_of_day;
  // A door started at minute 1430 and read at minute 10 gives 1450, so 20 minutes have elapsed.
  if (now_minute < in.door_start_minute) now_minute += kMinutesPerDay;
  const int elapsed = now_minute - in.door_start_minute;
  int used = now_minute - in.logon_minute;
  if (used < 0) used += kMinutesPerDay;
  int left = in.minutes_left - in.time_adjust - elapsed;
  if (left <= 0) left = 0;
  return {ToInt16(now_minute), ToInt16(elapsed), ToInt16(used), ToInt16(left)};
}

int32_t IdleSeconds(int32_t now, int32_t last_activity) {
  const int32_t idle = now - last_activity;
  if (idle >= 0) return idle;
  const int32_t across_midnight = idle + kSecondsPerDay;
  // From 86390 to 10 the difference becomes 20 seconds. A clock set back an hour gives 82800, over
  // half a day, and counts as 0.
  return across_midnight < kSecondsPerDay / 2 ? across_midnight : 0;
}

bool InputTimedOut(int32_t now, int32_t started, int32_t timeout) {
  // Widened to 64 bits because the lowest int32_t has no positive counterpart.
  return timeout != 0 && IdleSeconds(now, started) > std::llabs(static_cast<int64_t>(timeout));
}

bool InLineResetWindow(int32_t idle_seconds) {
  return (idle_seconds >= 50 && idle_seconds <= 55) || (idle_seconds >= 110 && idle_seconds <= 115);
}

std::string KeyboardTimeoutMessage(int32_t timeout_seconds) {
  return "Keyboard timeout after" + NumberText(timeout_seconds / 60) + "." +
         std::to_string(timeout_seconds % 60 * 100 / 60) + " minutes . . .";
}

int ChatMinutes(int start_minute, int end_minute) {
  int length = end_minute - start_minute;
  return length < 0 ? length + kMinutesPerDay : length;
}

int64_t MsToNextSecond(const ClockReading& now) {
  // The second changes at hundredth 50: from 30 that is 200 ms away, from 70 it is 800.
  const int hundredths_left = now.hundredths < 50 ? 50 - now.hundredths : 150 - now.hundredths;
  return hundredths_left * 10;
}

namespace {

bool ChecksAct(const CheckTimes& at, int32_t second) {
  if (second % kStatusRefreshSeconds == 0) return true;
  const int32_t idle = IdleSeconds(second, at.last_activity);
  if (idle > kKeyboardTimeout) return true;
  if (at.line_resets && InLineResetWindow(idle)) return true;
  return InputTimedOut(second, at.input_started, at.input_timeout);
}

}  // namespace

int32_t SecondsToNextCheck(const CheckTimes& at, int32_t most) {
  if (at.time_used_up || IdleSeconds(at.now, at.last_activity) > kKeyboardTimeout) return 0;
  // Tries each coming second in turn, wrapped at midnight, so the earliest cause wins.
  for (int32_t later = 1; later < most; ++later) {
    if (ChecksAct(at, (at.now + later) % kSecondsPerDay)) return later;
  }
  return most;
}

int64_t MsUntilSecondAfter(const ClockReading& reading, int32_t from, int32_t seconds) {
  const int32_t passed = IdleSeconds(SecondsOfDay(reading), from);
  if (passed >= seconds) return 0;
  // The rest of the current second, then whole ones: with 2 of 5 seconds passed, 2000 ms are
  // added.
  return MsToNextSecond(reading) + static_cast<int64_t>(seconds - 1 - passed) * 1000;
}

}  // namespace knbox
