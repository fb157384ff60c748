// Time keeping: the seconds of the day, the minutes used and left, and the
// checks every input pass runs (keyboard time-out, end of the caller's time,
// and the serial line reset after a silence).
#include "door/door.h"
#include "door/time_rules.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr unsigned kTimeoutNoticeDelay = 3;
constexpr unsigned kLineResetDelay = 2;

// The line is closed and opened again as start-up opened it, with the
// carrier event held back while it is down.
void ResetLine(Door& door) {
  door.state.CarrierEventEnabled = false;
  door.Line().CommClose();
  door.Delay(kLineResetDelay);
  door.OpenLine();
  if (door.Line().CommCarrierLost()) door.CarrierLost();
  door.state.CarrierEventEnabled = true;
  door.caller.LocalMode = 0;
}

}  // namespace

int32_t Door::SecondsNow() { return SecondsOfDay(clock_.Now()); }

bool Door::LineResetsWhenIdle() const {
  return caller.LocalMode == 0 && caller.BaudRate != "LOCAL" && caller.MinutesLeftNow > 1;
}

bool Door::TimeUsedUp() const { return caller.MinutesLeftNow <= 1; }

void Door::TimeAccounting() {
  const ClockReading now = clock_.Now();
  const TimeFigures figures = AccountTime({.minute_of_day = now.MinuteOfDay(),
                                           .door_start_minute = state.DoorStartMinute,
                                           .logon_minute = caller.LogonMinute,
                                           .minutes_left = caller.MinutesLeft,
                                           .time_adjust = state.TimeAdjust});
  state.NowMinute = figures.NowMinute;
  state.ElapsedMinutes = figures.ElapsedMinutes;
  caller.MinutesUsed = figures.MinutesUsed;
  caller.MinutesLeftNow = figures.MinutesLeftNow;
}

void Door::CheckTime(int32_t& last_activity) {
  if (last_activity < 1) last_activity = SecondsNow();
  const int32_t idle = IdleSeconds(SecondsNow(), last_activity);
  if (idle > kKeyboardTimeout) {
    NewLines(2);
    Display(KeyboardTimeoutMessage(kKeyboardTimeout), kLightRed, 0, {.bell = true, .new_line = true, .centre = true});
    Delay(kTimeoutNoticeDelay);
    state.EndReason = CallEnd::kKeyboardTimeout;
    EndCall("Y");
  }
  if (!TimeUsedUp()) {
    Screen().SetCursor(state.Row, state.Column);
    if (InLineResetWindow(idle) && LineResetsWhenIdle()) ResetLine(*this);
    return;
  }
  NewLines(1);
  Display("Sorry, but your time has expired!", kLightRed, 0, {.bell = true, .new_line = true, .centre = true});
  state.EndReason = CallEnd::kTimeExpired;
  EndCall("Y");
}

}  // namespace knbox
